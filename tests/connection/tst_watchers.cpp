// The address scan, the serial-port watcher, the identity counting and the identity watcher, each over a
// fake of what it watches.
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "connection/COMPortThread.h"
#include "connection/CheckID.h"
#include "connection/IdentityCounter.h"
#include "connection/ModbusAddressThread.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/FakePorts.h"

#include <QSignalSpy>
#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A bus on which one unit answers; records every probe. Optionally blocks in the probe of one unit
// until released, so a test can act while that probe is in progress.
class FakeBus
{
public:
    // The default -2 for the lost-link unit equals no unit the scan ever probes, so by default the
    // link never drops.
    explicit FakeBus(int answeringUnit, int lostAtUnit = -2)
        : answering(answeringUnit), linkGoneAt(lostAtUnit)
    {
    }

    // Records the unit under the lock, then answers. Pending failFirst errors come first, whatever
    // the unit. Holding and the lost link apply only after more than two probes, so the opening
    // probes of the given unit are never held or dropped: FakeBus(200, 3) sees 18, 18, 0, 1, 2 and
    // answers NoLink at 3.
    ProbeAnswer probe(int unit)
    {
        std::unique_lock<std::mutex> hold(lock);
        probes.push_back(unit);
        if (failFirst > 0) {
            --failFirst;
            return {ProbeAnswer::Error, "Connection timed out"};
        }
        if (unit == holdAt && probes.size() > 2) {
            holding = true;
            changed.notify_all();
            // The wait releases the mutex, so waitUntilHolding and release can take it while this
            // probe stays blocked until holding is cleared.
            changed.wait(hold, [this] { return !holding; });
        }
        if (probes.size() > 2 && unit == linkGoneAt)
            return {ProbeAnswer::NoLink, "Broken pipe"};
        if (unit == answering)
            return {ProbeAnswer::Good, {}};
        return {ProbeAnswer::Error, "Connection timed out"};
    }

    void waitUntilHolding()
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [this] { return holding; });
    }
    void release()
    {
        std::lock_guard<std::mutex> hold(lock);
        holding = false;
        changed.notify_all();
    }
    // Returns a copy taken under the lock, because the scan thread may still be appending.
    std::vector<int> seen()
    {
        std::lock_guard<std::mutex> hold(lock);
        return probes;
    }

    int answering;
    int linkGoneAt;
    int failFirst = 0;
    int holdAt = -1;

private:
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false;
    std::vector<int> probes;
};

class FakeIdentity : public IdentityFlagSource
{
public:
    // The flag is atomic because the watcher reads it from its own thread while the test writes
    // it.
    bool get_password_OK_for_VEL_ID() override { return flag.load(); }
    std::atomic<bool> flag{true};
};

// Both ends are included: range(0, 21) yields 22 units.
std::vector<int> range(int from, int to)
{
    std::vector<int> units;
    for (int unit = from; unit <= to; ++unit)
        units.push_back(unit);
    return units;
}

} // namespace

class TstWatchers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Language::instance(); }

    void scanFindsTheDevice_data();
    void scanFindsTheDevice();
    void cancelStopsBeforeTheNextStep();
    void closedLinkEndsTheScan();

    void portWatcherReportsChangesOnly();
    void portWatcherReportsChangeMadeWhileStopped();

    void identityCounting_data();
    void identityCounting();
    void identityWatcherReportsOnceAfterGrace();
    void identityTripDuringGraceGoesUnreported();
    void restartWhileAliveKeepsTheSameWorker();
    void startAtTheReportWatchesTheNewLogin();
};

void TstWatchers::scanFindsTheDevice_data()
{
    QTest::addColumn<int>("answering");
    QTest::addColumn<int>("failFirst");
    QTest::addColumn<int>("expected");
    QTest::addColumn<std::vector<int>>("probes");
    QTest::addColumn<int>("warnings");

    // The rows expect the given unit 18 to be probed, once more after a failure, and only then a
    // scan from 0 upward that warns once per scanned unit. An answer at 21 costs 22 warnings; if
    // nobody answers, all 256 units from 0 to 255 are probed and the result is -1.
    QTest::newRow("at the given unit") << 18 << 0 << 18 << std::vector<int>{18} << 0;
    QTest::newRow("second probe answers") << 18 << 1 << 18 << std::vector<int>{18, 18} << 0;
    std::vector<int> toTwentyOne{18, 18};
    for (int unit : range(0, 21))
        toTwentyOne.push_back(unit);
    QTest::newRow("found by the scan") << 21 << 0 << 21 << toTwentyOne << 22;
    std::vector<int> all{18, 18};
    for (int unit : range(0, 255))
        all.push_back(unit);
    QTest::newRow("nobody answers") << 999 << 0 << -1 << all << 256;
}

void TstWatchers::scanFindsTheDevice()
{
    QFETCH(int, answering);
    QFETCH(int, failFirst);
    QFETCH(int, expected);
    QFETCH(std::vector<int>, probes);
    QFETCH(int, warnings);

    ConsoleCapture console;
    FakeBus bus(answering);
    bus.failFirst = failFirst;
    ModbusAddressThread scan(18, [&bus](int unit) { return bus.probe(unit); });
    QList<int> results;
    QStringList progress;
    connect(&scan, &ModbusAddressThread::modbus_address_signal, this,
            [&results](int unit) { results << unit; });
    connect(&scan, &ModbusAddressThread::modbus_text_signal, this,
            [&progress](const QString &text) { progress << text; });
    scan.start();
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(results.first(), expected);
    QCOMPARE(bus.seen(), probes);
    QTRY_COMPARE(progress.size(), warnings);
    // The first 20 characters of the unit-0 warning serve as the part shared by every scan
    // warning, so each one is counted whatever its unit.
    QCOMPARE(console.count(keyText("WarnModbus", {"18", "0"}).left(20)), warnings);
    if (warnings > 0)
        QCOMPARE(progress.last(), keyText("WarnModbus", {"18", QString::number(probes.back())}));
    if (expected >= 0)
        QVERIFY(console.mentions(keyText("InfoModbus", {QString::number(expected)})));
    else
        QVERIFY(!console.mentions(keyText("InfoModbus", {"1"}).left(10)));
}

// Holds the probe of unit 5 and stops the scan while that probe is running. The scan still reports
// once, with -1, and never reaches unit 6, although unit 200 would have answered.
void TstWatchers::cancelStopsBeforeTheNextStep()
{
    FakeBus bus(200);
    bus.holdAt = 5;
    ModbusAddressThread scan(18, [&bus](int unit) { return bus.probe(unit); });
    QList<int> results;
    connect(&scan, &ModbusAddressThread::modbus_address_signal, this,
            [&results](int unit) { results << unit; });
    scan.start();
    bus.waitUntilHolding();
    scan.stop();
    bus.release();
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(results.first(), -1);
    QCOMPARE(bus.seen().back(), 5);
    QVERIFY(scan.isCancelled());
}

// A lost link at unit 3 ends the scan there with -1, and unit 4 is never probed.
void TstWatchers::closedLinkEndsTheScan()
{
    FakeBus bus(200, 3);
    ModbusAddressThread scan(18, [&bus](int unit) { return bus.probe(unit); });
    QList<int> results;
    connect(&scan, &ModbusAddressThread::modbus_address_signal, this,
            [&results](int unit) { results << unit; });
    scan.start();
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(results.first(), -1);
    QCOMPARE(bus.seen(), (std::vector<int>{18, 18, 0, 1, 2, 3}));
}

// Polling every 20 ms, the watcher stays silent about the first list and about the same ports in
// another order. It reports a new port once, passing the list in the order the ports gave it.
void TstWatchers::portWatcherReportsChangesOnly()
{
    FakePorts ports;
    ports.set({{"/dev/ttyS0", ""}, {"/dev/ttyUSB0", "RS485"}});
    COMPortThread watcher(ports, 20ms);
    QList<SerialPortList> reports;
    connect(&watcher, &COMPortThread::COM_signal, this,
            [&reports](const SerialPortList &list) { reports << list; });
    watcher.start();
    QTest::qWait(100);
    QVERIFY(reports.isEmpty());

    // Same ports in another order: no change.
    ports.set({{"/dev/ttyUSB0", "RS485"}, {"/dev/ttyS0", ""}});
    QTest::qWait(100);
    QVERIFY(reports.isEmpty());

    const SerialPortList plugged{{"/dev/ttyUSB1", "FT232R"}, {"/dev/ttyS0", ""}, {"/dev/ttyUSB0", "RS485"}};
    ports.set(plugged);
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports.first(), plugged);
    QTest::qWait(100);
    QCOMPARE(reports.size(), 1);
    watcher.stop();
    QVERIFY(!watcher.isRunning());
}

// A change made while stopped is compared against the list seen before the stop, so the restart
// reports the now empty list.
void TstWatchers::portWatcherReportsChangeMadeWhileStopped()
{
    FakePorts ports;
    ports.set({{"/dev/ttyS0", ""}});
    COMPortThread watcher(ports, 20ms);
    QList<SerialPortList> reports;
    connect(&watcher, &COMPortThread::COM_signal, this,
            [&reports](const SerialPortList &list) { reports << list; });
    watcher.start();
    watcher.stop();
    ports.set({});
    QTest::qWait(100);
    QVERIFY(reports.isEmpty());
    watcher.start();
    QTRY_COMPARE(reports.size(), 1);
    QVERIFY(reports.first().isEmpty());
}

void TstWatchers::identityCounting_data()
{
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QList<bool>>("flags");
    // next returns false when it trips. A repeated serial ends the run of changes, and the first
    // serial already counts as one: A, B, C, D trips at D. After a trip counting starts over: E,
    // F, G, H trips again at H.
    QTest::newRow("one change stays")
        << QStringList{"A", "A", "B", "B"} << QList<bool>{true, true, true, true};
    QTest::newRow("fourth change in a row trips") << QStringList{"A", "A", "B", "C", "D", "E", "E"}
                                                  << QList<bool>{true, true, true, true, true, false, true};
    QTest::newRow("first record counts as a change")
        << QStringList{"A", "B", "C", "D", "D"} << QList<bool>{true, true, true, false, true};
    QTest::newRow("counter restarts after a trip")
        << QStringList{"A", "B", "C", "D", "E", "F", "G", "H"}
        << QList<bool>{true, true, true, false, true, true, true, false};
}

void TstWatchers::identityCounting()
{
    QFETCH(QStringList, serials);
    QFETCH(QList<bool>, flags);
    IdentityCounter counter;
    QList<bool> seen;
    for (const QString &serial : serials)
        seen << counter.next(serial);
    QCOMPARE(seen, flags);
}

// With a 60 ms grace, the flag turning false after 100 ms is reported once, as false. The worker
// then ends by itself and sends nothing more.
void TstWatchers::identityWatcherReportsOnceAfterGrace()
{
    FakeIdentity identity;
    CheckID watcher(identity, 60ms, 10ms);
    QList<bool> reports;
    connect(&watcher, &CheckID::my_signal, this, [&reports](bool flag) { reports << flag; });
    watcher.start();
    QTest::qWait(100);
    QVERIFY(reports.isEmpty());
    identity.flag = false;
    QTRY_COMPARE(reports, QList<bool>{false});
    QTRY_VERIFY(!watcher.isAlive());
    QVERIFY(!watcher.isRunning());
    QTest::qWait(50);
    QCOMPARE(reports.size(), 1);
}

// The flag is false only inside the 400 ms grace and true again well before it ends, so nothing is
// reported. The worker then has to be stopped explicitly.
void TstWatchers::identityTripDuringGraceGoesUnreported()
{
    FakeIdentity identity;
    identity.flag = false;
    // A grace far longer than the trip, so a slow machine cannot stretch the trip past it.
    CheckID watcher(identity, 400ms, 10ms);
    QList<bool> reports;
    connect(&watcher, &CheckID::my_signal, this, [&reports](bool flag) { reports << flag; });
    watcher.start();
    QTest::qWait(50);
    identity.flag = true;
    QTest::qWait(550); // past the grace, by a few checks
    QVERIFY(reports.isEmpty());
    watcher.stop();
    QTRY_VERIFY(!watcher.isAlive());
}

// A stop followed at once by a start leaves the worker alive. After the 100 ms grace it still
// reports the flag turning false.
void TstWatchers::restartWhileAliveKeepsTheSameWorker()
{
    FakeIdentity identity;
    CheckID watcher(identity, 100ms, 10ms);
    QList<bool> reports;
    connect(&watcher, &CheckID::my_signal, this, [&reports](bool flag) { reports << flag; });
    watcher.start();
    watcher.stop();
    watcher.start(); // a new login within the grace time: the same worker watches it
    QVERIFY(watcher.isAlive());
    QTest::qWait(150);
    identity.flag = false;
    QTRY_COMPARE(reports, QList<bool>{false});
}

// The report is handled while the worker may still be leaving: a login made then must stay watched.
void TstWatchers::startAtTheReportWatchesTheNewLogin()
{
    FakeIdentity identity;
    CheckID watcher(identity, 20ms, 10ms);
    QList<bool> reports;
    // The slot reacts to the report by making the flag good again and starting the watcher,
    // possibly while the old worker is still leaving.
    connect(&watcher, &CheckID::my_signal, this, [&](bool flag) {
        reports << flag;
        identity.flag = true;
        watcher.start();
    });
    watcher.start();
    identity.flag = false;
    QTRY_COMPARE(reports.size(), 1);
    // The restart must leave a running worker that goes on to report the next false flag, which
    // makes the second entry.
    QVERIFY(watcher.isRunning());
    identity.flag = false;
    QTRY_COMPARE(reports, (QList<bool>{false, false}));
}

QTEST_GUILESS_MAIN(TstWatchers)
#include "tst_watchers.moc"
