/*
 * Runs the simulator over RTU: a socat pty pair links a simulator process started with --late-ms
 * 250 to a libmodbus RTU client. The pty, simulator and client are set up once in initTestCase,
 * and init turns every fault off and sets unit 18 and a 350 ms timeout before each test. The tests
 * cover reads of both input blocks, silence toward foreign units, an address change under an
 * unlock bracket, each fault mode, reopening after the pty goes away, and the paced wire timing.
 * closedPtyIsReopened replaces the shared pty and client, and pacedAnswerTakesWireTime builds a
 * pty and simulator of its own.
 */
#include "registers/RegisterMap.h"
#include "tests/support/ModbusTestClient.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SimProcess.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <memory>

using Words = ModbusTestClient::Words;

// onx-sim over a socat pty pair at 19200 8N1, driven by a plain libmodbus RTU client.
class tst_SimRtu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void readsBothBlocks();
    void foreignUnitDoesNotSwallowTheNextRequest();
    void answersAtChangedAddressWithoutLosingRequests();
    void faults_data();
    void faults();
    void closedPtyIsReopened();
    void pacedAnswerTakesWireTime();

private:
    // Passed to the simulator as --late-ms. It also serves as the late row's stray time in
    // faults_data, and faults sets its 150 ms timeout below it.
    static constexpr int LateMs = 250;
    PtyPair pty;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<ModbusTestClient> client;
};

void tst_SimRtu::initTestCase()
{
    QVERIFY(pty.start());
    sim = std::make_unique<SimProcess>(
        QStringList{"--rtu", pty.serverSide(), "--late-ms", QString::number(LateMs)});
    QVERIFY2(sim->waitReady(), qPrintable(sim->errorOutput()));
    client = std::make_unique<ModbusTestClient>(ModbusTestClient::rtu(pty.clientSide()));
    QVERIFY(client->isOpen());
}

void tst_SimRtu::cleanupTestCase()
{
    client.reset();
    sim.reset();
    pty.stop();
}

void tst_SimRtu::init()
{
    // Each test starts with no fault active, even when a faults row failed before it could turn
    // its fault off.
    QCOMPARE(sim->control("fault off"), QString("ok"));
    client->setUnit(18);
    client->setTimeoutMs(350);
}

void tst_SimRtu::readsBothBlocks()
{
    const auto first = client->readInputs(Reg::blockStart(0), Reg::BlockSize);
    QVERIFY2(first, modbus_strerror(client->lastError()));
    const auto second = client->readInputs(Reg::blockStart(1), Reg::BlockSize);
    QVERIFY2(second, modbus_strerror(client->lastError()));
    QCOMPARE(int((*first)[Reg::Input::FirmwareNumber]), 404);
    // The second block is read on its own, so a register's index within it is its map index minus
    // BlockSize.
    QCOMPARE(int((*second)[Reg::Input::SensorIdOther - Reg::BlockSize]), 0x1230);
    QVERIFY(client->readHolding(Reg::ProbeRegister, Reg::ProbeCount));
}

void tst_SimRtu::foreignUnitDoesNotSwallowTheNextRequest()
{
    // Each foreign unit costs one full timeout, so the timeout is kept short for the three of
    // them.
    client->setTimeoutMs(100);
    for (int unit : {1, 17, 200}) {
        client->setUnit(unit);
        QVERIFY(!client->readHolding(Reg::ProbeRegister, Reg::ProbeCount));
        QCOMPARE(client->lastError(), ETIMEDOUT);
        client->setUnit(18);
        // The request to unit 18 follows straight after the ignored one and must be answered, so
        // the foreign frame cannot still sit in the simulator's input when the next one arrives.
        QVERIFY2(client->readHolding(Reg::ProbeRegister, Reg::ProbeCount),
                 modbus_strerror(client->lastError()));
    }
}

void tst_SimRtu::answersAtChangedAddressWithoutLosingRequests()
{
    const auto unlock = Reg::passwordWords("LEVEL1");
    // The address write is taken only between an unlock with the LEVEL1 password and the relock.
    // The relock still goes to unit 18.
    QVERIFY(client->write(Reg::Holding::AccessLock, Words(unlock.begin(), unlock.end())));
    QVERIFY(client->write(Reg::Holding::ModbusAddress, {33}));
    QVERIFY(client->write(Reg::Holding::AccessLock, Words(Reg::RelockWords.begin(), Reg::RelockWords.end())));
    // Alternate between the two addresses with no pause: every request must be answered.
    for (int round = 0; round < 3; ++round) {
        client->setUnit(33);
        const auto r = client->readInputs(Reg::Input::ModbusAddress, 1);
        QVERIFY2(r, modbus_strerror(client->lastError()));
        QCOMPARE(int((*r)[0]), 33);
        client->setUnit(18);
        QVERIFY2(client->readInputs(0, Reg::BlockSize), modbus_strerror(client->lastError()));
    }
    // 0x0021 is 33, the new address, logged as an fc 16 write to unit 18 at start 49.
    QVERIFY(sim->writeLog().contains("W fc=16 unit=18 start=49 words=0x0021"));
}

void tst_SimRtu::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("strayMs"); // how long the rest of the answer may take after the error
    QTest::newRow("silent") << "silent" << int(ETIMEDOUT) << 0;
    QTest::newRow("exception") << "exception" << int(EMBXSFAIL) << 0;
    QTest::newRow("corrupt") << "corrupt" << int(EMBBADCRC) << 0;
    QTest::newRow("truncate") << "truncate" << int(ETIMEDOUT) << 0;
    // The late answer comes 250 ms after the request, past the 150 ms timeout. Its rest may still
    // be arriving after the error, so recover gets 250 ms for it.
    QTest::newRow("late") << "late" << int(ETIMEDOUT) << LateMs;
}

void tst_SimRtu::faults()
{
    QFETCH(QString, fault);
    QFETCH(int, error);
    QFETCH(int, strayMs);
    client->setTimeoutMs(150); // below LateMs: the late answer misses it
    QCOMPARE(sim->control("fault " + fault + " on"), QString("ok"));
    QVERIFY(!client->readInputs(0, Reg::BlockSize));
    QCOMPARE(client->lastError(), error);
    QCOMPARE(sim->control("fault " + fault + " off"), QString("ok"));
    // strayMs is 0 for every row but the late one.
    client->recover(strayMs);
    QVERIFY2(client->readInputs(0, Reg::BlockSize), modbus_strerror(client->lastError()));
}

void tst_SimRtu::closedPtyIsReopened()
{
    client.reset();
    pty.stop();
    // QTRY_VERIFY polls until the simulator reports the loss, so the pty is restarted only after
    // the loss has been seen.
    QTRY_VERIFY(sim->errorOutput().contains("lost; reopening")); // before the line is back
    QVERIFY(pty.start());
    client = std::make_unique<ModbusTestClient>(ModbusTestClient::rtu(pty.clientSide()));
    QVERIFY(client->isOpen());
    QElapsedTimer timer;
    timer.start();
    bool answered = false;
    // The simulator reopens the device on its own, so reads are retried for up to 3 s until one is
    // answered.
    while (!answered && timer.elapsed() < 3000)
        answered = client->readInputs(0, Reg::BlockSize).has_value();
    QVERIFY(answered);
    QCOMPARE(sim->process.state(), QProcess::Running);
    const QString err = sim->errorOutput();
    QVERIFY2(err.contains("lost; reopening") && err.contains("reopened"), qPrintable(err));
}

void tst_SimRtu::pacedAnswerTakesWireTime()
{
    PtyPair pacedPty;
    QVERIFY(pacedPty.start());
    // --pace runs in a separate process on a separate pty, so the shared simulator's timing is
    // left unchanged.
    SimProcess paced({"--rtu", pacedPty.serverSide(), "--pace"});
    QVERIFY(paced.waitReady());
    ModbusTestClient pacedClient = ModbusTestClient::rtu(pacedPty.clientSide());
    QElapsedTimer timer;
    timer.start();
    // 205 bytes × 10 bits = 2050 bits, and 2050 / 19200 baud ≈ 106.8 ms, so a paced answer cannot
    // arrive in under 106 ms.
    QVERIFY(pacedClient.readInputs(0, Reg::BlockSize));
    // 205 answer bytes of 10 bits at 19200 baud.
    QVERIFY2(timer.elapsed() >= 106, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(tst_SimRtu)
#include "tst_SimRtu.moc"
