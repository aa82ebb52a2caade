// Against onx-sim: the 4-20 mA test started with the calibration block's button is released (test flag
// off, button back to its stopped state) after a logout, after the simulator was killed and started
// again (the release is the first write of the next login) and after a shortened time-out; the block
// and the guard follow what the device took; the guided calibration's codes reach the device through
// the calibration Apply.
#include "SimWrites.h"
#include "pages/settings/AnalogCalib.h"
#include "pages/settings/ForcedOutputGuard.h"
#include "pages/settings/GuidedCalibration.h"
#include "tests/support/FrameHarness.h"
#include "tests/support/SimProcess.h"

#include <QDialog>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

QString testFlag(SimProcess &sim)
{
    return sim.control("get holding 32");
}

// A logged-in frame over `sim` with a guard that follows it and the calibration block reporting to it.
struct ForcedLogin
{
    explicit ForcedLogin(SimProcess &sim,
                         std::chrono::milliseconds timeout = ForcedOutputGuard::DefaultTimeout)
        : guard(h.client, timeout), calib(h.client)
    {
        calib.buttonBlockMs = 50;
        calib.attachGuard(guard);
        guard.followLogin(h.frame);
        h.useTcp(QString::number(sim.port()));
        h.passwords(QStringLiteral("ONXGUI"), QStringLiteral("LEVEL3"));
        h.click();
    }
    bool loggedIn() const { return h.tabs.count() > 0 && h.lastTabs().second; }
    void pressTestButton(const QString &code = QStringLiteral("1500"))
    {
        calib.test_DAC->lineEdit->setText(code);
        calib.overrideDACButton->click();
    }
    bool testing() const
    {
        return !calib.override_DAC && calib.applyDACButton->isEnabled() &&
               calib.overrideDACButton->text() == Language::instance().translate("AnalogStopButton");
    }
    bool stopped() const
    {
        return calib.override_DAC && !calib.applyDACButton->isEnabled() && !calib.test_DAC->isEnabled() &&
               calib.overrideDACButton->text() == Language::instance().translate("AnalogStartButton");
    }

    FrameHarness h;
    ForcedOutputGuard guard;
    AnalogCalib calib;
};

} // namespace

class tst_ForcedOutputSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Language::instance().current_language = 1;
        Language::instance().current_connection_type = 2;
    }

    void logoutReleases()
    {
        const auto sim = SimProcess::onLowTcpPort();
        QVERIFY(sim);
        ForcedLogin login(*sim);
        QTRY_VERIFY_WITH_TIMEOUT(login.loggedIn(), 10000);
        login.pressTestButton();
        QCOMPARE(testFlag(*sim), QString("ok 1"));
        QVERIFY(login.testing());
        QVERIFY(login.guard.isForced());

        login.h.click(); // logout
        QTRY_VERIFY_WITH_TIMEOUT(login.h.idleLoggedOut(), 10000);
        QCOMPARE(testFlag(*sim), QString("ok 0"));
        QVERIFY(!login.guard.isForced());
        QVERIFY(login.stopped());
    }

    // The device stays forced while nobody can reach it; the next login releases it before its own writes.
    void lostLinkReleasesFirstWhenBack()
    {
        auto sim = SimProcess::onLowTcpPort();
        QVERIFY(sim);
        const int port = sim->port();
        ForcedLogin login(*sim);
        QTRY_VERIFY_WITH_TIMEOUT(login.loggedIn(), 10000);
        login.pressTestButton();
        QCOMPARE(testFlag(*sim), QString("ok 1"));

        sim->terminate();
        sim.reset();
        login.h.frame.logout(Language::instance().translate("ErrLostTCPPort"));
        QTRY_VERIFY_WITH_TIMEOUT(login.h.idleLoggedOut(), 10000);
        QVERIFY(login.guard.isForced());

        sim = std::make_unique<SimProcess>(QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(port)});
        QVERIFY(sim->waitReady());
        const int loginsBefore = login.h.tabs.count();
        login.h.click();
        QTRY_VERIFY_WITH_TIMEOUT(login.h.tabs.count() > loginsBefore && login.loggedIn(), 10000);
        QVERIFY(!login.guard.isForced());
        QVERIFY(login.stopped());

        const QStringList log = sim->writeLog();
        QVERIFY2(log.size() >= 4, qPrintable(log.join('\n')));
        QVERIFY2(log.at(0).contains("start=100 "), qPrintable(log.join('\n')));            // unlock
        QVERIFY2(log.at(1).contains("start=32 words=0x0000"), qPrintable(log.join('\n'))); // test flag off
        const int passwordWrite = log.indexOf(QRegularExpression(".*start=109 .*"));
        QVERIFY2(passwordWrite > 1, qPrintable(log.join('\n')));
    }

    void timeoutReleases()
    {
        const auto sim = SimProcess::onLowTcpPort();
        QVERIFY(sim);
        ForcedLogin login(*sim, 500ms);
        QTRY_VERIFY_WITH_TIMEOUT(login.loggedIn(), 10000);
        QSignalSpy warned(&login.guard, &ForcedOutputGuard::timeoutWarning);
        login.pressTestButton();
        QCOMPARE(testFlag(*sim), QString("ok 1"));
        QTRY_COMPARE_WITH_TIMEOUT(testFlag(*sim), QString("ok 0"), 20000);
        QCOMPARE(warned.size(), 1);
        QVERIFY(!login.guard.isForced());
        QVERIFY(login.stopped());
        QVERIFY(login.loggedIn());
    }

    // A start the device refused leaves nothing forced; a refused stop keeps the test, so it can be
    // stopped again.
    void blockFollowsWhatTheDeviceTook()
    {
        const auto sim = SimProcess::onLowTcpPort();
        QVERIFY(sim);
        ForcedLogin login(*sim);
        QTRY_VERIFY_WITH_TIMEOUT(login.loggedIn(), 10000);

        QCOMPARE(sim->control("fault exception on"), QString("ok"));
        login.pressTestButton();
        QVERIFY(login.calib.override_DAC);
        QVERIFY(!login.calib.applyDACButton->isEnabled());
        QCOMPARE(login.calib.overrideDACButton->text(), Language::instance().translate("Test4-20mAOutput"));
        QVERIFY(!login.guard.isForced());

        QCOMPARE(sim->control("fault off"), QString("ok"));
        login.pressTestButton();
        QVERIFY(login.testing());
        QVERIFY(login.guard.isForced());

        QCOMPARE(sim->control("fault exception on"), QString("ok"));
        login.pressTestButton();
        QVERIFY(login.testing());
        QVERIFY(login.guard.isForced());
        QCOMPARE(testFlag(*sim), QString("ok 1"));

        QCOMPARE(sim->control("fault off"), QString("ok"));
        login.pressTestButton();
        QVERIFY(login.stopped());
        QVERIFY(!login.guard.isForced());
        QCOMPARE(testFlag(*sim), QString("ok 0"));
    }

    // 3.98 mA at code 800 and 20.05 mA at code 4000: 199.13 codes per mA, so 4 mA at 803.98 and 20 mA at
    // 3990.03.
    void guidedCalibrationOffersTheLineForApply()
    {
        const auto sim = SimProcess::onLowTcpPort();
        QVERIFY(sim);
        ForcedLogin login(*sim);
        QTRY_VERIFY_WITH_TIMEOUT(login.loggedIn(), 10000);
        QVERIFY(login.calib.guidedButton->isVisibleTo(&login.calib));
        login.calib.guidedButton->click();
        QVERIFY(login.calib.guidedDialog->isVisible());
        GuidedCalibration &guided = *login.calib.guided;

        guided.driveA->click();
        QCOMPARE(testFlag(*sim), QString("ok 1"));
        QCOMPARE(sim->control("get holding 33"), QString("ok 800"));
        QVERIFY(login.guard.isForced());
        guided.driveB->click();
        QCOMPARE(sim->control("get holding 33"), QString("ok 4000"));

        guided.readingA->lineEdit->setText(QStringLiteral("3.98"));
        for (const char *outside : {"25.01", "-0.5", "20 mA"}) {
            guided.readingB->lineEdit->setText(QString::fromLatin1(outside));
            guided.computeButton->click();
            QCOMPARE(guided.message->text(), Language::instance().translate("ErrMeterReading"));
            QCOMPARE(login.calib.min_DAC->lineEdit->text(), QString("800"));
            QCOMPARE(login.calib.max_DAC->lineEdit->text(), QString("4020"));
            QVERIFY(login.guard.isForced());
        }

        guided.readingB->lineEdit->setText(QStringLiteral("20,05"));
        guided.computeButton->click();
        QCOMPARE(login.calib.min_DAC->lineEdit->text(), QString("804"));
        QCOMPARE(login.calib.max_DAC->lineEdit->text(), QString("3990"));
        QCOMPARE(testFlag(*sim), QString("ok 0")); // the meter is read: the loop is released
        QVERIFY(!login.guard.isForced());
        QVERIFY(!sim->writeLog().join('\n').contains("start=30 "));

        login.calib.applyCalibButton->click();
        QVERIFY2(sim->writeLog().contains(SimWrites::line(30, {804, 3990})),
                 qPrintable(sim->writeLog().join('\n')));
        QCOMPARE(sim->control("get holding 30"), QString("ok 804"));
        QCOMPARE(sim->control("get holding 31"), QString("ok 3990"));

        // Closing the dialog ends a drive that is still on.
        guided.driveA->click();
        QVERIFY(login.guard.isForced());
        login.calib.guidedDialog->close();
        QCOMPARE(testFlag(*sim), QString("ok 0"));
        QVERIFY(!login.guard.isForced());
    }
};

QTEST_MAIN(tst_ForcedOutputSim)
#include "tst_ForcedOutputSim.moc"
