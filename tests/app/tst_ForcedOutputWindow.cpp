// The whole window against onx-sim: a 4-20 mA test started with the Settings page's test button shows
// the "OUTPUT FORCED" strip on every tab; a logout and closing the window release it in the device and
// put the button back to its stopped state.
#include "AnalogCalib.h"
#include "ConnectionFrame.h"
#include "DropDownLabel.h"
#include "ForcedOutputBanner.h"
#include "ForcedOutputGuard.h"
#include "IsolatedSettings.h"
#include "Language.h"
#include "LineLabel.h"
#include "MemoryCredentialStore.h"
#include "Menu.h"
#include "MyQComboBox.h"
#include "OnxGUI.h"
#include "SetupFrame.h"
#include "SimProcess.h"
#include "WindowLogin.h"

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
            QCOMPARE(banner->text(), Language::instance().translate("OutputForced"));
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
};

QTEST_MAIN(tst_ForcedOutputWindow)
#include "tst_ForcedOutputWindow.moc"
