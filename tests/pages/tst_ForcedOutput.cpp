// The 4-20 mA output test is released when asked, stays owed while the device cannot take it, ends by
// itself after its time-out (warned first), and the guided calibration's straight line.
#include "catalogue/Language.h"
#include "device/Client.h"
#include "pages/settings/CalibrationLine.h"
#include "pages/settings/ForcedOutputBanner.h"
#include "pages/settings/ForcedOutputGuard.h"
#include "tests/support/FakeLink.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const ModbusLink::Words Password{0x3231, 0x3433, 0x3635};

// The writes of the test flag register, as the values written.
QList<int> flagWrites(FakeDevice &device)
{
    QList<int> out;
    for (const auto &w : device.takeWrites())
        if (w.address == Reg::Holding::DACTestEnable)
            out << w.words.at(0);
    return out;
}

} // namespace

class TestForcedOutput : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();
    std::shared_ptr<FakeDevice> device;
    std::unique_ptr<Client> client;

private slots:
    void init()
    {
        device = std::make_shared<FakeDevice>();
        client = std::make_unique<Client>(language);
        client->level_password_words.set(Password);
        client->connectLink(std::make_unique<FakeLink>(device));
    }

    void releaseWritesTheFlagOff()
    {
        ForcedOutputGuard guard(*client);
        QSignalSpy forced(&guard, &ForcedOutputGuard::forcedChanged);
        QSignalSpy released(&guard, &ForcedOutputGuard::releasedSignal);
        QVERIFY(guard.release()); // nothing owed: nothing written
        QVERIFY(flagWrites(*device).isEmpty());

        guard.testStarted(1200);
        guard.testCodeChanged(1500);
        QVERIFY(guard.isForced());
        QVERIFY(guard.release());
        QVERIFY(!guard.isForced());
        QCOMPARE(flagWrites(*device), QList<int>{0});
        QCOMPARE(forced.size(), 2);
        QCOMPARE(forced.at(1).at(0).toBool(), false);
        QCOMPARE(released.size(), 1);
    }

    // A release the device did not take stays owed until the link is back.
    void releaseStaysOwedWhileTheLinkIsDown()
    {
        ForcedOutputGuard guard(*client);
        guard.testStarted(800);
        device->linkLost = true;
        QVERIFY(!guard.release());
        QVERIFY(guard.isForced());
        device->takeWrites();

        device->linkLost = false;
        QVERIFY(guard.release());
        QVERIFY(!guard.isForced());
        QCOMPARE(flagWrites(*device), QList<int>{0});

        guard.testStarted(800);
        client->disconnect();
        QVERIFY(!guard.release());
        QVERIFY(guard.isForced());
    }

    void userStopEndsTheGuard()
    {
        ForcedOutputGuard guard(*client, 200ms);
        guard.testStarted(800);
        guard.testStopped();
        QVERIFY(!guard.isForced());
        QTest::qWait(350); // past the time-out: the stopped test is not written again
        QVERIFY(flagWrites(*device).isEmpty());
    }

    void timeoutWarnsThenReleases()
    {
        ForcedOutputGuard guard(*client, 300ms);
        QSignalSpy warned(&guard, &ForcedOutputGuard::timeoutWarning);
        QSignalSpy released(&guard, &ForcedOutputGuard::releasedSignal);
        guard.testStarted(2000);
        QTRY_COMPARE_WITH_TIMEOUT(released.size(), 1, 20000);
        QCOMPARE(warned.size(), 1); // a time-out under a minute warns at once
        QVERIFY(!guard.isForced());
        QCOMPARE(flagWrites(*device), QList<int>{0});
        QCOMPARE(ForcedOutputGuard::DefaultTimeout, std::chrono::milliseconds(15min));
    }

    // The strip counts the seconds down to the release, a second begun as a whole one (1.2 s shows 2),
    // then goes.
    void bannerCountsDown()
    {
        ForcedOutputGuard guard(*client, 1200ms);
        ForcedOutputBanner banner(guard);
        const QString ends = language.translate("OutputForcedEnds");
        guard.testStarted(2000);
        // A time-out under a minute warns at once.
        QTRY_COMPARE_WITH_TIMEOUT(banner.message->text(), ends.arg(2), 400);
        QTRY_COMPARE_WITH_TIMEOUT(banner.message->text(), ends.arg(1), 1500);
        QTRY_VERIFY_WITH_TIMEOUT(!guard.isForced(), 3000);
        QVERIFY(banner.isHidden());
    }

    void line_data()
    {
        QTest::addColumn<int>("codeA");
        QTest::addColumn<double>("mA_A");
        QTest::addColumn<int>("codeB");
        QTest::addColumn<double>("mA_B");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("code4");
        QTest::addColumn<int>("code20");
        using E = CalibrationLine::Error;
        // 3200 codes over 16.07 mA: 4 mA at 800 + 0.02 * 199.13 = 803.98, 20 mA at 800 + 16.02 * 199.13 =
        // 3990.03
        QTest::newRow("meter slightly off") << 800 << 3.98 << 4000 << 20.05 << int(E::None) << 804 << 3990;
        QTest::newRow("points swapped") << 4000 << 20.05 << 800 << 3.98 << int(E::None) << 804 << 3990;
        QTest::newRow("exact") << 800 << 4.0 << 4000 << 20.0 << int(E::None) << 800 << 4000;
        QTest::newRow("reading above 25 mA")
            << 800 << 3.98 << 4000 << 25.01 << int(E::ReadingOutOfRange) << 0 << 0;
        QTest::newRow("negative reading")
            << 800 << -0.1 << 4000 << 20.0 << int(E::ReadingOutOfRange) << 0 << 0;
        QTest::newRow("NaN reading") << 800 << qQNaN() << 4000 << 20.0 << int(E::ReadingOutOfRange) << 0 << 0;
        QTest::newRow("same reading") << 800 << 12.0 << 4000 << 12.0 << int(E::SamePoint) << 0 << 0;
        QTest::newRow("same code") << 800 << 4.0 << 800 << 20.0 << int(E::SamePoint) << 0 << 0;
        QTest::newRow("20 mA beyond 4096") << 800 << 4.0 << 1100 << 5.0 << int(E::CodeOutOfRange) << 0 << 0;
        QTest::newRow("4 mA below 0") << 100 << 10.0 << 4000 << 20.0 << int(E::CodeOutOfRange) << 0 << 0;
    }

    void line()
    {
        QFETCH(int, codeA);
        QFETCH(double, mA_A);
        QFETCH(int, codeB);
        QFETCH(double, mA_B);
        QFETCH(int, error);
        const CalibrationLine::Result r = CalibrationLine::solve(codeA, mA_A, codeB, mA_B);
        QCOMPARE(int(r.error), error);
        if (r.error == CalibrationLine::Error::None) {
            QTEST(r.code4mA, "code4");
            QTEST(r.code20mA, "code20");
        }
    }
};

QTEST_MAIN(TestForcedOutput)
#include "tst_ForcedOutput.moc"
