/*
 * Runs the simulator over TCP loopback with a plain libmodbus client. One simulator, started with
 * --late-ms 450 on port 0, serves the whole case, and init turns faults off and connects a new
 * client before each test. Register state the simulator keeps carries from test to test, such as a
 * taken correlative model or an added unit address. The tests check values through the client's
 * answers, the simulator's control commands and its write log. startErrors and cleanShutdown start
 * other processes of the same program and check that the shared one keeps its control socket.
 */
#include "registers/RegisterMap.h"
#include "tests/support/ModbusTestClient.h"
#include "tests/support/SimProcess.h"

#include <QFileInfo>
#include <QtTest>
#include <cmath>
#include <memory>

using Words = ModbusTestClient::Words;

namespace {

// Copies the fixed array from passwordWords into the Words vector that client writes take.
Words wordsOf(const QString &password)
{
    const auto w = Reg::passwordWords(password);
    return Words(w.begin(), w.end());
}

// The relock words, built once and shared by every test that closes an unlock bracket.
const Words Relock(Reg::RelockWords.begin(), Reg::RelockWords.end());

} // namespace

// onx-sim over TCP loopback, driven by a plain libmodbus client.
class tst_SimTcp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void readsBothBlocks();
    void foreignUnitIsSilent();
    void loginVerdicts_data();
    void loginVerdicts();
    void protectedWritesNeedTheBracket();
    void addressChangeAddsUnit();
    void faults_data();
    void faults();
    void droppedClientIsReplaced();
    void startErrors_data();
    void startErrors();
    void cleanShutdown();

private:
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<ModbusTestClient> client;
};

void tst_SimTcp::initTestCase()
{
    // Port 0 leaves the choice of port to the system, and port() returns the port that was
    // actually bound.
    sim = std::make_unique<SimProcess>(QStringList{"--tcp", "127.0.0.1:0", "--late-ms", "450"});
    QVERIFY2(sim->waitReady(), qPrintable(sim->errorOutput()));
    QVERIFY(sim->port() > 0);
}

void tst_SimTcp::cleanupTestCase()
{
    client.reset();
    sim.reset();
}

void tst_SimTcp::init()
{
    QCOMPARE(sim->control("fault off"), QString("ok"));
    // A new connection for each test, because droppedClientIsReplaced drops the shared client and
    // the fault rows may leave unread bytes on it.
    client = std::make_unique<ModbusTestClient>(ModbusTestClient::tcp(sim->port()));
    QVERIFY(client->isOpen());
}

void tst_SimTcp::readsBothBlocks()
{
    const auto first = client->readInputs(Reg::blockStart(0), Reg::BlockSize);
    const auto second = client->readInputs(Reg::blockStart(1), Reg::BlockSize);
    QVERIFY(first && second);
    // The two blocks are joined so that register indices from Reg::Input address one array across
    // both blocks.
    Words all = *first;
    all.insert(all.end(), second->begin(), second->end());
    QCOMPARE(int(all[Reg::Input::FirmwareNumber]), 404);
    QCOMPARE(Reg::firmwareBuild(all[Reg::Input::FirmwareBuild]), 7);
    QCOMPARE(int(all[Reg::Input::ModbusAddress]), 18);
    QCOMPARE(Reg::inputReal(all.data(), Reg::Input::SerialNumber), 1234567.0);
    const double wis = Reg::inputReal(all.data(), Reg::Input::WIs);
    // WIs is checked against a range rather than an exact value.
    QVERIFY2(wis > 13.5 && wis < 15.5, qPrintable(QString::number(wis)));
    QVERIFY(Reg::inputReal(all.data(), Reg::rawFields[15].reg) != 0.0); // normTau
    QCOMPARE(Reg::inputUnsigned(all.data(), Reg::Input::BoardSerial), 305419896u);
    // The address probe.
    QVERIFY(client->readHolding(Reg::ProbeRegister, Reg::ProbeCount));
}

void tst_SimTcp::foreignUnitIsSilent()
{
    // The simulator ignores unit 17, so the read can only time out, and 150 ms keeps that short.
    client->setTimeoutMs(150);
    client->setUnit(17);
    QVERIFY(!client->readHolding(Reg::ProbeRegister, Reg::ProbeCount));
    QCOMPARE(client->lastError(), ETIMEDOUT);
    client->setUnit(18);
    QVERIFY(client->readHolding(Reg::ProbeRegister, Reg::ProbeCount));
}

void tst_SimTcp::loginVerdicts_data()
{
    QTest::addColumn<QString>("gui");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("verdict");
    for (int l = 0; l <= 5; ++l)
        QTest::addRow("level %d", l) << "ONXGUI" << QString("LEVEL%1").arg(l) << 100 + l;
    QTest::newRow("wrong gui password") << "ONXGUY"
                                        << "LEVEL1" << 222;
    QTest::newRow("wrong level password") << "ONXGUI"
                                          << "LEVEL7" << 111;
}

void tst_SimTcp::loginVerdicts()
{
    QFETCH(QString, gui);
    QFETCH(QString, level);
    QFETCH(int, verdict);
    // The log length before the writes, so only this row's writes are compared.
    const int logged = sim->writeLog().size();
    QVERIFY(client->write(Reg::Holding::LevelPassword, wordsOf(level)));
    QVERIFY(client->write(Reg::Holding::GuiPassword, wordsOf(gui)));
    const auto r = client->readInputs(Reg::Input::PasswordResult, 1);
    QVERIFY(r);
    QCOMPARE(int((*r)[0]), verdict);
    const Words zeros(Reg::ClearPasswordWords.begin(), Reg::ClearPasswordWords.end());
    // Zeros are written from ClearPasswordsStart. The third log entry shows this as six zero words
    // at start 106.
    QVERIFY(client->write(Reg::ClearPasswordsStart, zeros));

    const QStringList log = sim->writeLog().mid(logged);
    QCOMPARE(log.size(), 3);
    const auto w = Reg::passwordWords(level);
    // The first write is the level password at 109: three words in hex, each padded to four
    // digits. The GUI write in the second entry is not compared.
    QCOMPARE(log[0], QString("W fc=16 unit=18 start=109 words=0x%1,0x%2,0x%3")
                         .arg(w[0], 4, 16, QChar('0'))
                         .arg(w[1], 4, 16, QChar('0'))
                         .arg(w[2], 4, 16, QChar('0')));
    QCOMPARE(log[2], QString("W fc=16 unit=18 start=106 words=0x0000,0x0000,0x0000,0x0000,0x0000,0x0000"));
}

void tst_SimTcp::protectedWritesNeedTheBracket()
{
    QVERIFY(client->write(Reg::Holding::CorrelativeModel, {12})); // answered, but not taken
    // The refused write leaves the simulator's input 67 at 0, as read through the control socket.
    QCOMPARE(sim->control("get input 67"), QString("ok 0"));

    // Gives two words for 12.7. The write log shows them high half first, 0x414b then 0x3333,
    // while the input side returns them swapped.
    const auto span = Reg::holdingWords(12.7);
    QVERIFY(client->write(Reg::Holding::AccessLock, wordsOf("LEVEL3")));
    QVERIFY(client->write(Reg::Holding::CorrelativeModel, {12}));
    QVERIFY(client->write(Reg::Holding::Custom4mA, Words(span.begin(), span.end())));
    QVERIFY(client->write(Reg::Holding::AccessLock, Relock));
    QVERIFY(client->write(Reg::Holding::CorrelativeModel, {13})); // after the relock: not taken

    const auto r = client->readInputs(0, Reg::BlockSize);
    QVERIFY(r);
    // 12, written inside the bracket, is kept, and the 13 sent after the relock is not.
    QCOMPARE(int((*r)[Reg::Input::CorrelativeModel]), 12);
    QCOMPARE((*r)[Reg::Input::Equivalent4mA], Reg::Word(0x3333)); // low half first on the input side
    QCOMPARE((*r)[Reg::Input::Equivalent4mA + 1], Reg::Word(0x414B));
    QVERIFY(sim->writeLog().contains("W fc=16 unit=18 start=35 words=0x414b,0x3333"));
}

void tst_SimTcp::addressChangeAddsUnit()
{
    QVERIFY(client->write(Reg::Holding::AccessLock, wordsOf("LEVEL5")));
    QVERIFY(client->write(Reg::Holding::ModbusAddress, {42}));
    QVERIFY(client->write(Reg::Holding::AccessLock, Relock)); // the client keeps its unit for the relock
    // The new address answers. The read to unit 18 after it shows that the old address answers
    // too.
    client->setUnit(42);
    const auto r = client->readInputs(Reg::Input::ModbusAddress, 1);
    QVERIFY(r);
    QCOMPARE(int((*r)[0]), 42);
    client->setUnit(18);
    QVERIFY(client->readInputs(0, 1));
}

void tst_SimTcp::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("silent") << "silent";
    QTest::newRow("exception") << "exception";
    QTest::newRow("corrupt") << "corrupt";
    QTest::newRow("truncate") << "truncate";
    QTest::newRow("late") << "late";
    QTest::newRow("serial-change") << "serial-change";
    QTest::newRow("nan") << "nan";
    QTest::newRow("bad-codes") << "bad-codes";
}

void tst_SimTcp::faults()
{
    QFETCH(QString, fault);
    client->setTimeoutMs(150); // well below the late fault's 450 ms
    QCOMPARE(sim->control("fault " + fault + " on"), QString("ok"));
    const auto a = client->readInputs(0, Reg::BlockSize);
    // Faults that give no complete answer time out. recover runs before the good read that
    // follows.
    if (fault == "silent" || fault == "truncate" || fault == "late") {
        QVERIFY(!a);
        QCOMPARE(client->lastError(), ETIMEDOUT);
        client->recover();
    } else if (fault == "exception") {
        QVERIFY(!a);
        QCOMPARE(client->lastError(), int(EMBXSFAIL));
    } else if (fault == "corrupt") {
        // Over TCP a corrupted answer fails as bad data, while the RTU test expects a CRC error.
        QVERIFY(!a);
        QCOMPARE(client->lastError(), int(EMBBADDATA));
        client->recover();
    } else {
        // Data faults still answer. A second read is needed for serial-change, where the serial
        // must differ between the two answers.
        QVERIFY(a);
        const auto b = client->readInputs(0, Reg::BlockSize);
        QVERIFY(b);
        if (fault == "serial-change")
            QVERIFY(Reg::inputReal(a->data(), Reg::Input::SerialNumber) !=
                    Reg::inputReal(b->data(), Reg::Input::SerialNumber));
        if (fault == "nan")
            QVERIFY(std::isnan(Reg::inputReal(a->data(), Reg::Input::Hs)));
        if (fault == "bad-codes")
            QVERIFY(!Reg::correlativeModelKey((*a)[Reg::Input::CorrelativeModel]));
    }

    // With the fault off, Hs must be finite, the model code must have a key and the serial must
    // hold over two reads, so none of the three data faults remains.
    QCOMPARE(sim->control("fault " + fault + " off"), QString("ok"));
    const auto good = client->readInputs(0, Reg::BlockSize);
    QVERIFY2(good, modbus_strerror(client->lastError()));
    QVERIFY(std::isfinite(Reg::inputReal(good->data(), Reg::Input::Hs)));
    QVERIFY(Reg::correlativeModelKey((*good)[Reg::Input::CorrelativeModel]));
    const auto again = client->readInputs(0, Reg::BlockSize);
    QVERIFY(again);
    QCOMPARE(Reg::inputReal(again->data(), Reg::Input::SerialNumber),
             Reg::inputReal(good->data(), Reg::Input::SerialNumber));
}

void tst_SimTcp::droppedClientIsReplaced()
{
    // A client that vanished without closing is replaced by the next one to connect.
    ModbusTestClient second = ModbusTestClient::tcp(sim->port());
    QVERIFY(second.isOpen());
    QVERIFY(second.readInputs(0, Reg::BlockSize));
    // The first client goes away, and a third connection is then served for the second block.
    client.reset();
    ModbusTestClient third = ModbusTestClient::tcp(sim->port());
    QVERIFY(third.readInputs(Reg::blockStart(1), Reg::BlockSize));
}

void tst_SimTcp::startErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Exit code 3 marks a resource that cannot be used and 2 a usage error. PORT, CONTROL and FILE
    // are placeholders replaced in startErrors.
    QTest::newRow("busy port") << QStringList{"--tcp", "127.0.0.1:PORT"} << 3 << "cannot listen";
    QTest::newRow("bad address") << QStringList{"--tcp", "300.1.2.3:1502"} << 3 << "bad TCP address";
    QTest::newRow("no serial device")
        << QStringList{"--rtu", "/nonexistent/tty"} << 3 << "cannot open the serial device";
    QTest::newRow("not a serial device")
        << QStringList{"--rtu", "/dev/null"} << 3 << "cannot open the serial device";
    QTest::newRow("unknown option") << QStringList{"--tcp", "127.0.0.1:0", "--frobnicate", "1"} << 2
                                    << "unknown option";
    QTest::newRow("unknown fault") << QStringList{"--tcp", "127.0.0.1:0", "--fault", "jam"} << 2
                                   << "unknown fault";
    QTest::newRow("no transport") << QStringList{"--unit", "3"} << 2 << "--tcp";
    QTest::newRow("control socket in use") << QStringList{"--tcp", "127.0.0.1:0", "--control", "CONTROL"} << 3
                                           << "another simulator is serving it";
    QTest::newRow("control path not a socket")
        << QStringList{"--tcp", "127.0.0.1:0", "--control", "FILE"} << 3 << "is not a socket";
}

void tst_SimTcp::startErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // The running simulator's port and control path make the port busy and the control socket
    // taken.
    args.replaceInStrings("PORT", QString::number(sim->port()));
    args.replaceInStrings("CONTROL", sim->controlPath());
    // A regular file that exists for the whole row, so the control path is not a socket.
    QTemporaryFile file;
    QVERIFY(file.open());
    args.replaceInStrings("FILE", file.fileName());
    QProcess p;
    p.start(SimProcess::program(), args);
    // A failed start must end within 5 s.
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), exitCode);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
    // Whatever the second instance found, the running one keeps its control socket, and the file stays.
    QCOMPARE(sim->control("faults"), QString("ok"));
    // The second instance must not have removed the regular file it was pointed at.
    QVERIFY(file.exists());
}

void tst_SimTcp::cleanShutdown()
{
    // A separate instance, so the shared simulator keeps running. It must exit with 0 and remove
    // its control socket.
    SimProcess other({"--tcp", "127.0.0.1:0"});
    QVERIFY(other.waitReady());
    QVERIFY(QFileInfo::exists(other.controlPath()));
    QCOMPARE(other.terminate(), 0);
    QVERIFY(!QFileInfo::exists(other.controlPath()));
}

QTEST_GUILESS_MAIN(tst_SimTcp)
#include "tst_SimTcp.moc"
