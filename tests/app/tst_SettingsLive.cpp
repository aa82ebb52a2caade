// The whole window against onx-sim over TCP: a login lands on the Settings tab, logging started there
// writes the header and one row a second to the chosen file until it is stopped, rows waiting for a
// vanished folder reach a fallback file at close, and a logout brings the logging block back to idle.
#include "app/OnxGUI.h"
#include "catalogue/Language.h"
#include "connection/ConnectionFrame.h"
#include "connection/MemoryCredentialStore.h"
#include "device/Client.h"
#include "logbook/Logbook.h"
#include "pages/common/PageHeader.h"
#include "pages/configfile/ConfigFileBlock.h"
#include "pages/configfile/LogbookModel.h"
#include "pages/configfile/LogbookView.h"
#include "pages/login/LoginPage.h"
#include "pages/settings/Logging.h"
#include "pages/settings/Menu.h"
#include "pages/settings/SetupFrame.h"
#include "pages/validation/Validation.h"
#include "tests/support/IsolatedSettings.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WindowLogin.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

QString text(const char *key)
{
    return Language::instance().translate(QString::fromLatin1(key));
}

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Until the window's next distribution pass, at the middle of a second, is over.
void waitPastTheNextPass()
{
    const int intoSecond = QTime::currentTime().msec();
    QTest::qWait((intoSecond < 500 ? 500 - intoSecond : 1500 - intoSecond) + 300);
}

} // namespace

class tst_SettingsLive : public QObject
{
    Q_OBJECT
    IsolatedSettings settings;

private slots:
    void loggingFromTheSettingsTab();
    void closingWritesTheWaitingRows();
    void applyAndLoginGoIntoTheLogbook();
    void aChangedDeviceSendsTheUserBackToLogin();
};

void tst_SettingsLive::loggingFromTheSettingsTab()
{
    const auto sim = SimProcess::onLowTcpPort();
    QVERIFY(sim);
    OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
    shortenLoginWaits(*window.connection(), Client::instance());
    ConnectionFrame &frame = *window.connection();
    startTcpLogin(frame, sim->port(), QStringLiteral("LEVEL1"));
    Menu *menu = window.settingsPage();
    QTRY_COMPARE_WITH_TIMEOUT(window.tabWidget()->currentWidget(), static_cast<QWidget *>(menu), 15000);
    QCOMPARE(menu->loginInfoLabel->text(), window.loginPage()->loginInfoLabel->text());
    QVERIFY(menu->loginInfoLabel->text() != text("InfoNotLogin"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plant.csv"));
    menu->logging->set_save_dialog([&](QWidget *, const QString &, const QString &) { return path; });
    menu->logging->startLoggingButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(fileLines(path).size() >= 4, 15000);
    menu->logging->startLoggingButton->click();
    QVERIFY(!Client::instance().get_is_logging());
    waitPastTheNextPass(); // it adds nothing
    const QStringList lines = fileLines(path);

    const QString header = text("LogTimeFormatComma") + ", " + text("OutputValueStringComma") + ", " +
                           text("OutputParamStringComma") + ", ";
    QCOMPARE(lines.first(), header);
    const QStringList rows = lines.mid(1);
    QVERIFY(rows.size() >= 3);
    QTime previous;
    for (const QString &row : rows) {
        const QStringList cells = row.split(',');
        QCOMPARE(cells.size(), 2 + 16 + 11);
        QVERIFY(QDate::fromString(cells.at(0), "yyyy:MM:dd").isValid());
        const QTime time = QTime::fromString(cells.at(1), "HH:mm:ss");
        QVERIFY(time.isValid());
        if (previous.isValid()) // one row a second; a late pass may shift one row by a second
            QVERIFY(previous.secsTo(time) >= 0 && previous.secsTo(time) <= 2);
        previous = time;
        bool number = false;
        QVERIFY(cells.at(2).toDouble(&number) > 0.0 && number);    // Hs
        QCOMPARE(cells.at(2 + 16 + 1), QStringLiteral("1234567")); // the device's serial number
    }

    frame.loginButton->click(); // log out
    QTRY_COMPARE(menu->loginInfoLabel->text(), text("InfoNotLogin"));
    QCOMPARE(menu->logging->startLoggingButton->text(), text("StartLogging"));
    QCOMPARE(menu->logging->saveFileDialog->text(), path);
}

// Rows waiting for a log folder that is gone are not lost when the window closes: they go to the
// fallback file in the user's data folder, and a dialog says where.
void tst_SettingsLive::closingWritesTheWaitingRows()
{
    const auto sim = SimProcess::onLowTcpPort();
    QVERIFY(sim);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/plant.csv");
    const QString fallback = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                 .filePath(QStringLiteral("plant.fallback.csv"));
    QString told;
    {
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        shortenLoginWaits(*window.connection(), Client::instance());
        startTcpLogin(*window.connection(), sim->port(), QStringLiteral("LEVEL1"));
        Menu *menu = window.settingsPage();
        QTRY_COMPARE_WITH_TIMEOUT(window.tabWidget()->currentWidget(), static_cast<QWidget *>(menu), 15000);
        menu->logging->set_save_dialog([&](QWidget *, const QString &, const QString &) { return path; });
        menu->logging->startLoggingButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(fileLines(path).size() >= 2, 15000);
        QVERIFY(QDir(folder).removeRecursively());
        // The next pass cannot write its row, says so, and keeps the row in memory.
        QTRY_VERIFY_WITH_TIMEOUT(menu->console()->toPlainText().contains(text("WarnCSVOpen")), 5000);
        QVERIFY(!QFileInfo::exists(fallback));

        QTimer answer; // the close's dialog, answered as the user would
        connect(&answer, &QTimer::timeout, [&told] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                told = box->text();
                box->accept();
            }
        });
        answer.start(50);
        QVERIFY(window.close());
        Client::instance().set_is_logging(false);
    }
    QVERIFY2(told.contains(fallback), qPrintable(told));
    const QStringList lines = fileLines(fallback);
    QVERIFY(lines.size() >= 2);
    QVERIFY(lines.first().startsWith(text("LogTimeFormatComma")));
    for (const QString &row : lines.mid(1))
        QCOMPARE(row.split(',').size(), 2 + 16 + 11);
}

// The window's own wiring: a login and a form Apply reach the logbook, the Apply with the value the
// device held before (read after the login) and the value written.
void tst_SettingsLive::applyAndLoginGoIntoTheLogbook()
{
    const auto sim = SimProcess::onLowTcpPort();
    QVERIFY(sim);
    QTemporaryDir data; // the window's logbook, this session's entries only
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
    shortenLoginWaits(*window.connection(), Client::instance());
    Menu *menu = window.settingsPage();
    QSignalSpy learned(menu->configFile, &ConfigFileBlock::deviceRead);
    ConnectionFrame &frame = *window.connection();
    startTcpLogin(frame, sim->port(), QStringLiteral("LEVEL3"));
    QTRY_COMPARE_WITH_TIMEOUT(learned.count(), 1, 15000);

    SetupFrame *form = menu->setupFrame;
    QCOMPARE(form->unitDropDownLabel->dropDown->currentIndex(), 1); // the simulator's unit code 2
    form->unitDropDownLabel->dropDown->setCurrentIndex(2);
    form->setAbleButton(true);
    form->applyButton->click();

    Language &language = Language::instance();
    const Logbook logbook(Logbook::defaultPath(language.name_distributor.value(language.current_distributor),
                                               language.device_name.value(language.current_distributor)));
    QVERIFY2(logbook.isOpen(), qPrintable(logbook.lastError()));
    QStringList seen;
    for (const LogbookEntry &e : logbook.entries(QStringLiteral("1234567")))
        if (e.kind != LogbookEntry::Clock)
            seen << e.kind + "|" + e.what + "|" + e.oldValue + "|" + e.newValue;
    QCOMPARE(seen, (QStringList{"write|Unit|2|3", "login|Access level||3"}));
    menu->logbookButton->click();
    QCOMPARE(menu->logbookView->model->rowCount(), 3); // the clock write of the Apply too
    frame.loginButton->click();                        // log out
}

// The identity watch's reaction ends the login without the signals of a logout: the other pages keep
// their login text.
void tst_SettingsLive::aChangedDeviceSendsTheUserBackToLogin()
{
    const auto sim = SimProcess::onLowTcpPort();
    QVERIFY(sim);
    OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
    shortenLoginWaits(*window.connection(), Client::instance());
    startTcpLogin(*window.connection(), sim->port(), QStringLiteral("LEVEL5"));
    QTRY_COMPARE_WITH_TIMEOUT(window.tabWidget()->currentIndex(), 1, 15000);
    ConnectionFrame &frame = *window.connection();
    QVERIFY(frame.login.login_OK());
    QVERIFY(!frame.GUIPasswordBox->isEnabled());
    const QString loggedIn = window.loginPage()->loginInfoLabel->text();
    QVERIFY(loggedIn != text("InfoNotLogin"));

    window.checking_ID(true);
    QCOMPARE(window.tabWidget()->currentIndex(), 1);
    window.checking_ID(false);
    QCOMPARE(window.tabWidget()->currentIndex(), 0);
    QVERIFY(!window.tabWidget()->isTabEnabled(2));
    QVERIFY(!frame.login.login_OK());
    QVERIFY(!Client::instance().connected);
    QVERIFY(frame.GUIPasswordBox->isEnabled());
    QCOMPARE(frame.loginButton->text(), text("Login"));
    QCOMPARE(frame.OnxErrorMessageField->text(), text("ErrWrongOnx"));
    QCOMPARE(window.loginPage()->loginInfoLabel->text(), text("InfoNotLogin"));
    QCOMPARE(window.findChild<Validation *>()->header->loginInfoLabel->text(), loggedIn);
}

QTEST_MAIN(tst_SettingsLive)
#include "tst_SettingsLive.moc"
