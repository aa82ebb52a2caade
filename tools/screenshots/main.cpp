// onx-screenshots HOST PORT OUTDIR: logs in to a running onx-sim through the real window, waits for
// live values, and saves the Login, Output and Information tabs and the About box as PNGs for the README;
// then logs in again at levels 1 and 5 and saves the Settings tab each time, and at level 5 the Validation
// tab, the configuration file block after a save, a compare after a change and a verified restore, the
// logbook, and, with the 4-20 mA output test running, the Output tab under the "OUTPUT FORCED" strip.
// onx-screenshots --tabs HOST PORT OUTDIR: the window as it first opens on the screen it is shown on (a
// 1366 × 768 Xvfb screen in scripts/screenshot-tabs), logged in at level 5, every tab in German and in
// Chinese, as tab-de-1-settings.png and so on. Given the simulator's control socket after OUTDIR, the
// first form last makes the device answer late and saves the link diagnostics beside the console, and the
// traffic monitor.
#include "app/AboutDialog.h"
#include "app/OnxGUI.h"
#include "config/ConfigReader.h"
#include "config/ConfigRestore.h"
#include "connection/ConnectionFrame.h"
#include "connection/MemoryCredentialStore.h"
#include "device/Client.h"
#include "pages/configfile/ConfigFileBlock.h"
#include "pages/configfile/LogbookView.h"
#include "pages/diagnostics/LinkPanel.h"
#include "pages/diagnostics/TrafficWindow.h"
#include "pages/settings/AnalogCalib.h"
#include "pages/settings/Menu.h"
#include "pages/settings/SetupFrame.h"
#include "tools/driver/WindowDriver.h"
#include "ui/DebugWindow.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

using WindowDriver::waitMs;

void login(ConnectionFrame &frame, const QString &levelPassword)
{
    QEventLoop loggedIn;
    QObject::connect(&frame, &ConnectionFrame::loginInfoSignalTabs, &loggedIn, &QEventLoop::quit);
    QTimer::singleShot(15000, &loggedIn, &QEventLoop::quit);
    frame.levelPasswordBox->lineEdit->setText(levelPassword);
    frame.on_loginButton_clicked();
    loggedIn.exec();
    waitMs(4000); // a few records for the panels and the graph
}

// The About box over the window, as the button beside the tabs opens it.
bool saveAbout(OnxGUI &window, const QString &path)
{
    window.aboutButtonWidget()->click();
    waitMs(300);
    const bool ok = window.aboutDialog()->grab().save(path);
    window.aboutDialog()->accept();
    return ok;
}

bool save(OnxGUI &window, int tab, const QString &path)
{
    window.tabWidget()->setCurrentIndex(tab);
    waitMs(300);
    return window.grab().save(path);
}

// The Settings page is taller than the window; its picture shows the whole page, console included.
bool saveWholePage(OnxGUI &window, QWidget *page, const QString &path)
{
    window.tabWidget()->setCurrentWidget(page);
    waitMs(300);
    return page->grab().save(path);
}

// Presses a button of the configuration-file block and waits until its device read is shown.
void press(ConfigFileBlock &block, QPushButton *button)
{
    QEventLoop loop;
    QObject::connect(&block, &ConfigFileBlock::idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    button->click();
    loop.exec();
}

// Save, change two values, compare, restore with its read-back, and the logbook of all that.
bool saveConfigurationShots(Menu &menu, const QString &outDir)
{
    ConfigFileBlock &block = *menu.configFile;
    Client &client = Client::instance();
    QTemporaryDir files;
    QString saved;
    block.askSavePath = [&](const QString &suggested) { return saved = files.filePath(suggested); };
    press(block, block.saveButton);
    bool ok = block.resultWindow->grab().save(outDir + "/config-saved.png");

    const ApplyDict held =
        ConfigRestore::applyDictOf(std::get<DeviceConfiguration>(ConfigReader::read(client)));
    ApplyChoices changed;
    changed.avg_granularity = 60;
    changed.moving_avg_number_modbus = held.moving_avg_number_modbus + 10;
    client.stage(changed);
    client.apply_config(ConfigReader::held);
    block.askOpenPath = [&](const QString &) { return saved; };
    press(block, block.compareButton);
    ok = block.resultWindow->grab().save(outDir + "/config-compare.png") && ok;

    // Load into the form (the changed fields marked), the form's own Apply, then the read-back.
    press(block, block.loadButton);
    ok = menu.setupFrame->grab().save(outDir + "/config-loaded.png") && ok;
    press(block, menu.setupFrame->applyButton);
    ok = block.resultWindow->grab().save(outDir + "/config-verified.png") && ok;
    block.resultWindow->hide();
    menu.logbookButton->click();
    waitMs(300);
    return menu.logbookWindow->grab().save(outDir + "/logbook.png") && ok;
}

// One command to the simulator's control socket; true when it answers "ok".
bool simulator(const QString &controlSocket, const QString &command)
{
    QLocalSocket socket;
    socket.connectToServer(controlSocket);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write((command + '\n').toUtf8());
    while (!socket.canReadLine() && socket.waitForReadyRead(2000)) {
    }
    return socket.readLine().startsWith("ok");
}

// The device answers late: first within the response time-out (the round trip grows), then after it
// (time-outs, stale polls, fewer than the stale logout's 21).
bool saveLinkShots(Menu &menu, const QString &controlSocket, const QString &outDir)
{
    menu.linkPanel->trafficButton->click();
    bool ok = simulator(controlSocket, "late-ms 250") && simulator(controlSocket, "fault late on");
    waitMs(6000);
    ok = simulator(controlSocket, "late-ms 600") && ok;
    waitMs(6000);
    QWidget *row = menu.linkPanel->parentWidget(); // the console beside it
    const auto place = [](const QWidget *w) { return QRect(w->pos(), w->size()); };
    const QRect both = place(menu.debugWindow).united(place(menu.linkPanel));
    ok = row->grab(both).save(outDir + "/link-late.png") && ok;
    ok = menu.linkPanel->trafficWindow->grab().save(outDir + "/traffic-late.png") && ok;
    menu.linkPanel->trafficWindow->close();
    return simulator(controlSocket, "fault late off") && ok;
}

const char *const tabNames[] = {"login", "settings", "output", "validation", "information"};

bool saveEveryTabPerLanguage(OnxGUI &window, const QString &outDir)
{
    bool ok = true;
    const QList<QPair<int, QString>> languages{{2, "de"}, {3, "zh"}};
    for (const auto &language : languages) {
        window.connection()->LanguageDropDownLabel->dropDown->setCurrentIndex(language.first - 1);
        for (int tab = 0; tab < window.tabWidget()->count(); ++tab)
            ok = save(window, tab,
                      QStringLiteral("%1/tab-%2-%3-%4.png")
                          .arg(outDir, language.second)
                          .arg(tab)
                          .arg(tabNames[tab])) &&
                 ok;
    }
    return ok;
}

int tabsMain(const QString &host, const QString &port, const QString &outDir)
{
    OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
    window.show();
    ConnectionFrame &frame = *window.connection();
    WindowDriver::fillConnection(frame, host, port);
    login(frame, "LEVEL5");
    const bool ok = saveEveryTabPerLanguage(window, outDir);
    window.close();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool tabs = argc == 5 && QByteArray(argv[1]) == "--tabs";
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: onx-screenshots HOST PORT OUTDIR [SIMULATOR-CONTROL-SOCKET]\n"
                             "       onx-screenshots --tabs HOST PORT OUTDIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    WindowDriver::applyWindowLook();
    const QString outDir = QString::fromLocal8Bit(argv[tabs ? 4 : 3]);
    QDir().mkpath(outDir);
    if (tabs)
        return tabsMain(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), outDir);

    OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
    window.resize(1450, 900);
    window.show();
    ConnectionFrame &frame = *window.connection();
    WindowDriver::fillConnection(frame, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    login(frame, "LEVEL0");

    bool ok = save(window, 0, outDir + "/login.png");
    ok = saveAbout(window, outDir + "/about.png") && ok;
    ok = save(window, 2, outDir + "/output.png") && ok;
    ok = save(window, 4, outDir + "/information.png") && ok;
    for (const char *level : {"1", "5"}) {
        frame.logout();
        waitMs(500);
        login(frame, QStringLiteral("LEVEL") + level);
        ok = saveWholePage(window, window.settingsPage(), outDir + "/settings-level" + level + ".png") && ok;
    }
    if (argc == 5)
        ok = saveLinkShots(*window.settingsPage(), QString::fromLocal8Bit(argv[4]), outDir) && ok;
    ok = save(window, 3, outDir + "/validation.png") && ok; // open at level 5 only
    ok = saveConfigurationShots(*window.settingsPage(), outDir) && ok;
    window.settingsPage()->setupFrame->analogCalib->overrideDACButton->click();
    ok = save(window, 2, outDir + "/output-forced.png") && ok; // closing the window releases the test
    window.close();
    return ok ? 0 : 1;
}
