// The whole window against onx-sim: a 4-20 mA test started with the Settings page's test button shows
// the "OUTPUT FORCED" strip on every tab; a logout and closing the window release it in the device and
// put the button back to its stopped state; what an earlier session left on the device is found at login.
#include "app/OnxGUI.h"
#include "catalogue/Language.h"
#include "connection/ConnectionFrame.h"
#include "connection/MemoryCredentialStore.h"
#include "logbook/Logbook.h"
#include "pages/settings/AnalogCalib.h"
#include "pages/settings/ForcedOutputBanner.h"
#include "pages/settings/ForcedOutputGuard.h"
#include "pages/settings/Menu.h"
#include "pages/settings/SetupFrame.h"
#include "registers/RegisterMap.h"
#include "tests/support/IsolatedSettings.h"
#include "tests/support/ModbusTestClient.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WindowLogin.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

class tst_ForcedOutputWindow : public QObject
{
    Q_OBJECT
    IsolatedSettings settings;

private slots:
    void bannerOnEveryTabLogoutAndCloseRelease()
    {
        const auto sim = SimProcess::onLowTcpPort();
        QVERIFY(sim);
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        shortenLoginWaits(*window.connection(), Client::instance());
        window.show();
        ConnectionFrame &frame = *window.connection();
        const auto login = [&] {
            startTcpLogin(frame, sim->port(), QStringLiteral("LEVEL5"));
            return QTest::qWaitFor([&] { return window.tabWidget()->isTabEnabled(1); }, 15000);
        };
        QVERIFY(login());

        auto *banner = window.findChild<ForcedOutputBanner *>();
        QVERIFY(banner);
        QVERIFY(!banner->isVisible());
        AnalogCalib &calib = *window.settingsPage()->setupFrame->analogCalib;
        const auto stopped = [&] {
            return calib.override_DAC && !calib.applyDACButton->isEnabled() &&
                   calib.overrideDACButton->text() == Language::instance().translate("AnalogStartButton");
        };
        calib.overrideDACButton->click();
        QCOMPARE(sim->control("get holding 32"), QString("ok 1"));
        QVERIFY(!stopped());
        for (int tab = 0; tab < window.tabWidget()->count(); ++tab) {
            window.tabWidget()->setCurrentIndex(tab);
            QVERIFY(banner->isVisible());
            QCOMPARE(banner->message->text(), Language::instance().translate("OutputForced"));
            QVERIFY(banner->releaseButton->isHidden()); // our own test stops at its own button
        }

        frame.loginButton->click(); // logout
        QTRY_VERIFY_WITH_TIMEOUT(!window.tabWidget()->isTabEnabled(1), 15000);
        QCOMPARE(sim->control("get holding 32"), QString("ok 0"));
        QVERIFY(stopped());
        QVERIFY(!banner->isVisible());

        QVERIFY(login());
        calib.overrideDACButton->click();
        QCOMPARE(sim->control("get holding 32"), QString("ok 1"));
        QVERIFY(banner->isVisible());
        window.close();
        QCOMPARE(sim->control("get holding 32"), QString("ok 0"));
        QVERIFY(!window.outputGuard()->isForced());
        QVERIFY(!banner->isVisibleTo(&window));
        QVERIFY(stopped());
    }
    // What an earlier session left on the device (the test flag on, the lock open) is found at login:
    // the lock is closed at once, the output is taken over with its reason on the strip and released
    // like one of ours, at logout or with the strip's Release; the logbook has both.
    void leftoversFoundAtLogin()
    {
        const auto sim = SimProcess::onLowTcpPort({"--serial", "7000003"});
        QVERIFY(sim);
        QTemporaryDir data; // the window's logbook, this session's entries only
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        const auto leaveForced = [&](bool relock) {
            ModbusTestClient c = ModbusTestClient::tcp(sim->port());
            const Reg::PasswordWords unlock = Reg::passwordWords(QStringLiteral("LEVEL5"));
            return c.write(Reg::Holding::AccessLock, {unlock.begin(), unlock.end()}) &&
                   c.write(Reg::Holding::DACTestEnable, {1, 1234}) &&
                   (!relock || c.write(Reg::Holding::AccessLock, {0, 0, 0}));
        };
        QVERIFY(leaveForced(false));
        QVERIFY(sim->control("get holding 100") != QString("ok 0"));

        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        shortenLoginWaits(*window.connection(), Client::instance());
        window.show();
        ConnectionFrame &frame = *window.connection();
        auto *banner = window.findChild<ForcedOutputBanner *>();
        QVERIFY(banner);
        const auto login = [&] {
            startTcpLogin(frame, sim->port(), QStringLiteral("LEVEL3"));
            return QTest::qWaitFor([&] { return window.tabWidget()->isTabEnabled(1); }, 15000);
        };
        QVERIFY(login());
        QCOMPARE(sim->control("get holding 100"), QString("ok 0"));
        QCOMPARE(sim->control("get holding 32"), QString("ok 1"));
        QVERIFY(banner->isVisible());
        Language &language = Language::instance();
        QCOMPARE(banner->message->text(),
                 language.translate("OutputForced") + " - " + language.translate("OutputForcedFound"));
        QVERIFY(banner->releaseButton->isVisible());
        QVERIFY(window.outputGuard()->foundAtLogin());

        frame.loginButton->click(); // logout
        QTRY_VERIFY_WITH_TIMEOUT(!window.tabWidget()->isTabEnabled(1), 15000);
        QCOMPARE(sim->control("get holding 32"), QString("ok 0"));
        QVERIFY(!banner->isVisible());

        const Logbook logbook(
            Logbook::defaultPath(language.name_distributor.value(language.current_distributor),
                                 language.device_name.value(language.current_distributor)));
        QStringList seen;
        for (const LogbookEntry &e : logbook.entries(QStringLiteral("7000003")))
            seen << e.kind + "|" + e.what + "|" + e.oldValue + "|" + e.newValue;
        QCOMPARE(seen, (QStringList{"calibration|4-20 mA test||off", "write|Access lock|unlocked|relocked",
                                    "calibration|4-20 mA test found on||1234", "login|Access level||3"}));

        // Found again, released from the strip while the login goes on.
        QVERIFY(leaveForced(true));
        QVERIFY(login());
        QVERIFY(banner->isVisible());
        banner->releaseButton->click();
        QCOMPARE(sim->control("get holding 32"), QString("ok 0"));
        QVERIFY(!banner->isVisible());
        QVERIFY(window.tabWidget()->isTabEnabled(1));
        frame.loginButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.tabWidget()->isTabEnabled(1), 15000);
    }
};

QTEST_MAIN(tst_ForcedOutputWindow)
#include "tst_ForcedOutputWindow.moc"
