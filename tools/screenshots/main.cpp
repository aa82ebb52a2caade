// onx-screenshots HOST PORT OUTDIR: logs in to a running onx-sim through the real window, waits for
// live values, and saves the Login, Output and Information tabs as PNGs for the README; then logs in
// again at levels 1 and 5 and saves the Settings tab each time, and at level 5 the Validation tab.
#include "ConnectionFrame.h"
#include "LineLabel.h"
#include "MemoryCredentialStore.h"
#include "Menu.h"
#include "OnxGUI.h"
#include "Palette.h"
#include "UI_helper.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

namespace {

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void login(ConnectionFrame &frame, const QString &levelPassword)
{
    frame.levelPasswordBox->lineEdit->setText(levelPassword);
    frame.on_loginButton_clicked();
    waitMs(4000); // a few records for the panels and the graph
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

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: onx-screenshots HOST PORT OUTDIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    QApplication::setPalette(setup_color(0));
    install_font_fallbacks();
    const QString outDir = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(outDir);

    OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
    window.resize(1450, 900);
    window.show();
    ConnectionFrame &frame = *window.connection();
    frame.ipAddressTextBox->lineEdit->setText(QString::fromLocal8Bit(argv[1]));
    frame.tcpPortTextBox->lineEdit->setText(QString::fromLocal8Bit(argv[2]));
    frame.GUIPasswordBox->lineEdit->setText("ONXGUI");
    login(frame, "LEVEL0");

    bool ok = save(window, 0, outDir + "/login.png");
    ok = save(window, 2, outDir + "/output.png") && ok;
    ok = save(window, 4, outDir + "/information.png") && ok;
    for (const char *level : {"1", "5"}) {
        frame.logout();
        waitMs(500);
        login(frame, QStringLiteral("LEVEL") + level);
        ok = saveWholePage(window, window.settingsPage(), outDir + "/settings-level" + level + ".png") && ok;
    }
    ok = save(window, 3, outDir + "/validation.png") && ok; // open at level 5 only
    window.close();
    return ok ? 0 : 1;
}
