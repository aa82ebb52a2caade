// Against onx-sim: the 4-20 mA test flag is off after a logout, after the simulator was killed and
// started again (the release is the first write of the next login), and after a shortened time-out.
#include "../connection/FrameHarness.h"
#include "ForcedOutputGuard.h"
#include "SimProcess.h"

#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

QString testFlag(SimProcess &sim)
{
    return sim.control("get holding 32");
}

// A logged-in frame over `sim` with a guard that follows it and a test running at code 1500.
struct ForcedLogin
{
    explicit ForcedLogin(SimProcess &sim,
                         std::chrono::milliseconds timeout = ForcedOutputGuard::DefaultTimeout)
        : guard(h.client, timeout)
    {
        guard.followLogin(h.frame);
        h.useTcp(QString::number(sim.port()));
        h.passwords(QStringLiteral("ONXGUI"), QStringLiteral("LEVEL3"));
        h.click();
    }
    bool loggedIn() const { return h.tabs.count() > 0 && h.lastTabs().second; }
    void startTest()
    {
        guard.testStarted(1500);
        h.client.set_DAC_test_code(1500, true);
    }

    FrameHarness h;
    ForcedOutputGuard guard;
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
        login.startTest();
        QCOMPARE(testFlag(*sim), QString("ok 1"));

        login.h.click(); // logout
        QTRY_VERIFY_WITH_TIMEOUT(login.h.idleLoggedOut(), 10000);
        QCOMPARE(testFlag(*sim), QString("ok 0"));
        QVERIFY(!login.guard.isForced());
    }

    // The device stays forced while nobody can reach it; the next login releases it before its own writes.
    void lostLinkReleasesFirstWhenBack()
    {
        auto sim = SimProcess::onLowTcpPort();
        QVERIFY(sim);
        const int port = sim->port();
        ForcedLogin login(*sim);
        QTRY_VERIFY_WITH_TIMEOUT(login.loggedIn(), 10000);
        login.startTest();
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
        ForcedLogin login(*sim, 2s);
        QTRY_VERIFY_WITH_TIMEOUT(login.loggedIn(), 10000);
        QSignalSpy warned(&login.guard, &ForcedOutputGuard::timeoutWarning);
        login.startTest();
        QCOMPARE(testFlag(*sim), QString("ok 1"));
        QTRY_COMPARE_WITH_TIMEOUT(testFlag(*sim), QString("ok 0"), 20000);
        QCOMPARE(warned.size(), 1);
        QVERIFY(!login.guard.isForced());
        QVERIFY(login.loggedIn());
    }
};

QTEST_MAIN(tst_ForcedOutputSim)
#include "tst_ForcedOutputSim.moc"
