// The client against onx-sim over TCP and over a socat pty pair: decoded polls, protected writes as
// the simulator logs them, no answer ever taken for another request under late, repeated, left-over,
// corrupt, truncated and other units' answers, stale data and a gap in the log under silence, and a server or
// pty that goes away in the middle of a sequence. The fault tables spend their time waiting on real
// time, so their rows run at once, each with its own simulator, pty and client.
#include "catalogue/Language.h"
#include "config/ConfigReader.h"
#include "device/Client.h"
#include "device/DataDownloader.h"
#include "registers/RegisterMap.h"
#include "tests/support/ConcurrentRows.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SimProcess.h"

#include <QtTest>

#include <csignal>
#include <thread>

namespace {

QString logLine(int start, const std::vector<int> &words)
{
    QStringList hex;
    for (int w : words)
        hex << QString("0x%1").arg(w, 4, 16, QChar('0'));
    return QString("W fc=16 unit=18 start=%1 words=%2").arg(start).arg(hex.join(','));
}

ModbusLink::Words levelPassword()
{
    const Reg::PasswordWords w = Reg::passwordWords("LEVEL3");
    return ModbusLink::Words(w.begin(), w.end());
}

const QString Unlock = logLine(100, {0x454c, 0x4556, 0x334c});
const QString Relock = logLine(100, {0, 0, 0});

// The link's waits, shorter than the program's (350 ms and 1.5 s) so that a failed RTU request does not
// cost 1.5 s, in the same order: an answer in time < Timeout < the late fault's delay (LateMs) <
// LateLimit, with 150 ms or more between them, so that a late answer comes after the drain that
// follows the time-out and well before the limit.
constexpr std::chrono::milliseconds Timeout{200};
constexpr int LateMs = 350;
constexpr std::chrono::milliseconds LateLimit{550};
// The poll period of the late-answer rows, for the program's 1 s: a late answer of one period comes
// 150 ms after their time-out.
constexpr int PollMs = 300;

// A simulator with a client connected to it.
struct Rig
{
    PtyPair pty;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<Client> client;
    bool rtu = false;
    std::chrono::milliseconds responseTimeout = Timeout;
    std::chrono::milliseconds lateAnswerLimit = LateLimit;
    std::chrono::milliseconds deadlineMargin{500};
    // For the rows of a table that run at once: the console they print to.
    std::shared_ptr<const ConsoleCapture> console;

    bool start(const QString &transport, Language &language)
    {
        return launch(transport, language) && connectClient();
    }

    // The simulator (and pty) running, the client not yet connected: what belongs to the test thread.
    bool launch(const QString &transport, Language &language)
    {
        rtu = transport == "rtu";
        if (rtu && !pty.start())
            return false;
        const QStringList where =
            rtu ? QStringList{"--rtu", pty.serverSide()} : QStringList{"--tcp", "127.0.0.1:0"};
        sim = std::make_unique<SimProcess>(where + QStringList{"--late-ms", QString::number(LateMs)});
        if (!sim->waitReady())
            return false;
        client = std::make_unique<Client>(language);
        client->responseTimeout = responseTimeout;
        client->lateAnswerLimit = lateAnswerLimit;
        client->deadlineMargin = deadlineMargin;
        client->level_password_words.set(levelPassword());
        return true;
    }

    bool connectClient()
    {
        reconnect();
        return client->connected;
    }

    void reconnect()
    {
        if (rtu)
            client->connect(Reg::DefaultUnit, pty.clientSide());
        else
            client->connect_tcp("127.0.0.1", QString::number(sim->port()));
    }

    QString input(int reg) { return sim->control(QString("get input %1").arg(reg)).section(' ', 1); }

    // The simulator's sensor id as the records show it.
    QString sensorId()
    {
        QString id = "0x";
        for (int i = 0; i < 6; ++i)
            id += QString("%1").arg(input(Reg::Input::SensorIdOther + i).toInt(), 4, 16, QChar('0'));
        return id.left(24);
    }

    // Fields from both blocks that never change on the simulator, as the latest records hold them:
    // what differs, or an empty text. A block answered with another request's registers cannot pass.
    QString recordsMismatch(const QString &id) const
    {
        const Records r = client->latestRecords();
        if (r.ParamDict->isEmpty())
            return "no parameters in the records";
        const std::pair<const char *, QString> fields[] = {{"VeldrinOnxSerialNumber", "1234567"},
                                                           {"FirmwareVersion", "v4.0.4b7"},
                                                           {"OnxBoardSerial", "305419896"},
                                                           {"VeldrinOnxModbusAddress", "18"},
                                                           {"TCDSensorID", id}};
        for (const auto &[key, expected] : fields)
            if (r.ParamDict->text(key) != expected)
                return QString("%1 is %2, not %3").arg(key, r.ParamDict->text(key), expected);
        return {};
    }

    // For a row's thread: the simulator takes `command`.
    void order(const QString &command)
    {
        const QString answer = sim->control(command);
        rowCheck(answer == "ok", QString("'%1' answered '%2'").arg(command, answer));
    }
};

// For a row's thread.
void rowCompare(int actual, int expected, const QString &what)
{
    rowCheck(actual == expected, QString("%1: %2, not %3").arg(what).arg(actual).arg(expected));
}

void rowCompare(const QStringList &actual, const QStringList &expected, const QString &what)
{
    for (int i = 0; i < std::max(actual.size(), expected.size()); ++i)
        rowCheck(
            actual.value(i) == expected.value(i),
            QString("%1, line %2: '%3', not '%4'").arg(what).arg(i).arg(actual.value(i), expected.value(i)));
}

void rowRecordsMatch(const Rig &rig, const QString &sensorId)
{
    const QString mismatch = rig.recordsMismatch(sensorId);
    rowCheck(mismatch.isEmpty(), mismatch);
}

void sleepMs(qint64 ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max<qint64>(0, ms)));
}

// A row of a table whose rows run at once: the transport and waits of its rig, and its fault.
struct RigCase
{
    QString transport;
    std::chrono::milliseconds responseTimeout = Timeout;
    std::chrono::milliseconds lateAnswerLimit = LateLimit;
    std::chrono::milliseconds deadlineMargin{500};
};

template <typename Case> using Table = std::vector<std::pair<QByteArray, Case>>;

struct FaultCase : RigCase
{
    QString fault;
};

struct StrayCase : RigCase
{
    QString fault; // control command
    int lateMs;
    int faultMs;    // how long polls go on under the fault
    bool reconnect; // a new connection right after the first failed poll
};

struct LateRtuCase : RigCase
{
    QString fault; // control command
    int lateMs;
};

Table<FaultCase> noAnswerCases()
{
    Table<FaultCase> table;
    for (const char *t : {"tcp", "rtu"})
        for (const char *f : {"late", "corrupt", "truncate", "wrong-unit"})
            table.push_back({QString("%1 %2").arg(t, f).toLatin1(), {{t}, f}});
    return table;
}

void noAnswerScenario(Rig &rig, const FaultCase &c)
{
    const QString sensorId = rig.sensorId();
    for (int round = 0; round < 2; ++round) {
        rig.order("fault " + c.fault + " on");
        rowCheck(rig.client->getData() > 0, QString("round %1: a poll under the fault was fresh").arg(round));
        rig.order("fault " + c.fault + " off");
        int stale = -1;
        for (int poll = 0; poll < 5 && stale != 0; ++poll) {
            stale = rig.client->getData();
            if (stale == 0)
                rowRecordsMatch(rig, sensorId);
        }
        rowCompare(stale, 0, QString("round %1: stale count five polls after the fault").arg(round));
    }
    rowCompare(rig.client->getData(), 0, "stale count of the last poll");
    rowRecordsMatch(rig, sensorId);
    rowCheck(!rig.client->take_link_lost(), "the link was reported lost");
}

// Late, repeated and left-over answers, once or for a while: every poll either fails or decodes
// into records whose fields from both blocks are the device's, and two polls after the fault the
// link works again. Faster than the program: a 150 ms time-out, a 650 ms late limit, a poll every
// 250 ms; every late answer comes 150 ms or more after the time-out and before the limit.
Table<StrayCase> strayCases()
{
    Table<StrayCase> table;
    for (const char *t : {"tcp", "rtu"}) {
        const auto row = [&table, t](const char *name, const char *fault, int lateMs, int faultMs,
                                     bool reconnect) {
            const RigCase rig{t, std::chrono::milliseconds(150), std::chrono::milliseconds(650)};
            table.push_back(
                {QString("%1 %2").arg(t, name).toLatin1(), {rig, fault, lateMs, faultMs, reconnect}});
        };
        row("late 300 ms once", "fault late once", 300, 750, false);
        row("late 400 ms once", "fault late once", 400, 750, false);
        row("late 500 ms once", "fault late once", 500, 1000, false);
        row("late 350 ms for 0.75 s", "fault late on 0.75", 350, 1250, false);
        row("late 500 ms for 0.75 s", "fault late on 0.75", 500, 1500, false);
        row("duplicated answers for 0.5 s", "fault duplicate on 0.5", 0, 750, false);
        row("answer left over from before connect", "fault late once", 400, 0, true);
    }
    return table;
}

void strayScenario(Rig &rig, const StrayCase &c)
{
    const QString sensorId = rig.sensorId();
    rig.order(QString("late-ms %1").arg(c.lateMs));
    rig.order(c.fault);
    const auto poll = [&] {
        const int stale = rig.client->getData();
        if (stale == 0)
            rowRecordsMatch(rig, sensorId);
        return stale;
    };
    QElapsedTimer t;
    t.start();
    if (c.reconnect) {
        rowCheck(poll() > 0, "the poll under the fault was fresh");
        rig.client->disconnect();
        sleepMs(c.lateMs + 200); // the late answer lands while nobody listens
        rig.reconnect();
        rowCompare(poll(), 0, "stale count of the poll on the new connection");
        return;
    }
    for (int n = 0; t.elapsed() < c.faultMs; ++n) {
        poll();
        sleepMs(250 * (n + 1) - t.elapsed());
    }
    poll();
    rowCompare(poll(), 0, "stale count of the second poll after the fault");
    rowCompare(poll(), 0, "stale count of the third poll after the fault");
}

// RTU answers that come late (up to the late limit) or twice, at a poll every PollMs, against a
// device that stamps each answer with the time its request came in: a record only ever holds
// answers to requests of its own poll (both blocks stamped after the poll began, the second not
// before the first), and once the fault ends the polls are fresh again. The program's 1 s poll,
// 350 ms time-out and 1.5 s late limit, scaled down to keep the six polls short.
Table<LateRtuCase> lateRtuCases()
{
    const RigCase rig{"rtu", std::chrono::milliseconds(PollMs / 2), std::chrono::milliseconds(PollMs * 2)};
    return {{"late 1.0 polls on every request", {rig, "fault late on", PollMs}},
            {"late 1.35 polls on every request", {rig, "fault late on", PollMs * 135 / 100}},
            {"late 1.2 polls once", {rig, "fault late once", PollMs * 6 / 5}},
            {"late 0.2 polls on every request", {rig, "fault late on", PollMs / 5}},
            {"every answer twice", {rig, "fault duplicate on", 0}}};
}

void lateRtuScenario(Rig &rig, const LateRtuCase &c)
{
    rig.order("fault request-time on");
    rig.order(QString("late-ms %1").arg(c.lateMs));
    rig.order(c.fault);
    int fresh = 0;
    constexpr qint64 Span = 1 << 24; // the stamps' range
    const auto since = [](qint64 from, qint64 to) { return ((to - from) % Span + Span) % Span; };
    const auto poll = [&] {
        const qint64 began = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count() %
                             Span;
        const int stale = rig.client->getData();
        if (stale == 0) {
            const Records r = rig.client->latestRecords();
            const auto first = qint64(r.DataDict->number("Hs"));
            const auto second = qint64(r.VELRawDict->number("baselineAll"));
            rowCheck(since(began, first) <= 5000 && since(first, second) <= 5000,
                     QString("stamps %1 and %2 for a poll at %3").arg(first).arg(second).arg(began));
            ++fresh;
        }
        return stale;
    };
    QElapsedTimer t;
    t.start();
    for (int n = 1; n <= 6; ++n) {
        poll();
        sleepMs(PollMs * n - t.elapsed());
    }
    const bool everyRequestLate = c.fault == "fault late on" && c.lateMs >= PollMs;
    rowCheck((fresh == 0) == everyRequestLate, QString("%1 fresh polls of six under the fault").arg(fresh));
    rig.order("fault off");
    rig.order("fault request-time on");
    poll(); // may still meet the answer of a request made under the fault
    rowCompare(poll(), 0, "stale count of the second poll after the fault");
    rowCompare(poll(), 0, "stale count of the third poll after the fault");
}

Table<RigCase> transportCases()
{
    return {{"tcp", {"tcp"}}, {"rtu", {"rtu"}}};
}

void protectedWritesScenario(Rig &rig, const RigCase &)
{
    Client &c = *rig.client;
    c.spanWait = std::chrono::milliseconds(50);
    c.setTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
    c.span_CO2_sensor(12.7);
    c.zero_CH4_sensor();
    c.set_DAC_calibration(800, 4000);
    c.set_DAC_test_code(1234, false);
    c.setCustomAnalogBounds(true);
    c.setCustomAnalogMin("0.1");
    c.setCustomAnalogMax("30");
    c.apply_config(ConfigReader::held);
    c.boost();
    const QStringList expected{
        Unlock, logLine(10, {2024, 3, 7, 9, 5, 3}), Relock, Unlock, logLine(52, {0x414b, 0x3333}),
        logLine(52, {0x414b, 0x3333}), logLine(41, {28002}), Relock, Unlock, logLine(41, {28003}), Relock,
        Unlock, logLine(30, {800, 4000}), Relock, Unlock, logLine(32, {0}), logLine(33, {1234}), Relock,
        Unlock,
        // Only the bounds were chosen; the rest as the device holds it.
        logLine(0, {2, 1}), logLine(2, {0, 10, 0, 10}), logLine(18, {0}), logLine(19, {1}), logLine(34, {1}),
        logLine(39, {0x41f0, 0}), logLine(112, {0x0012, 0xd687}), logLine(49, {18}),
        logLine(35, {0x3dcc, 0xcccd}), logLine(37, {0x41f0, 0}), Relock, Unlock, logLine(16, {1}), Relock};
    rowCompare(rig.sim->writeLog(), expected, "write log");

    rig.order("fault exception on");
    c.setTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
    rowCompare(rig.sim->writeLog().mid(expected.size()), {Unlock}, "refused time write"); // no relock
    const Language &language = Language::instance();
    rowCheck(rig.console->printedHere(language.translate("ErrWriteTimeDate")),
             "the refused time write was not reported");
    // A device whose configuration cannot be read gets no configuration write at all.
    c.apply_config(ConfigReader::held);
    rowCompare(rig.sim->writeLog().mid(expected.size() + 1), {}, "configuration write");
    rowCheck(rig.console->printedHere(language.translate("ErrConfigNotWritten")),
             "the configuration not written was not reported");
}

// An outage (a silent device, a cut TCP link) leaves a gap in the log: no row repeats the last
// values, and the rows before and after are whole.
Table<FaultCase> outageCases()
{
    return {{"tcp silent", {{"tcp"}, "silent"}},
            {"rtu silent", {{"rtu"}, "silent"}},
            {"tcp cut", {{"tcp"}, "tcp-cut"}}};
}

void outageScenario(Rig &rig, const FaultCase &c)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("gap.csv");
    Client &client = *rig.client;
    client.set_log_file_name(file);
    client.set_is_logging(true);
    client.set_password_OK(true);
    const QStringList plan{"ok", "ok", "out", "out", "out", "ok", "ok"};
    for (int i = 0; i < plan.size(); ++i) {
        if (i > 0 && plan[i] != plan[i - 1])
            rig.order(QString("fault %1 %2").arg(c.fault, plan[i] == "out" ? "on" : "off"));
        client.getData();
        client.provideData("2024:03:07", QString("10:00:%1").arg(i, 2, 10, QChar('0')));
        // A refused connection is a lost link, yet one the session waits for.
        rowCheck(client.link_down() == (c.fault == "tcp-cut" && plan[i] == "out"),
                 QString("poll %1: link down %2").arg(i).arg(client.link_down()));
        rowCheck(!client.take_link_lost(), QString("poll %1: the link was reported lost").arg(i));
    }
    QFile f(file);
    rowCheck(f.open(QIODevice::ReadOnly | QIODevice::Text), "no log file");
    const QStringList rows = QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts).mid(1);
    QStringList times;
    for (const QString &row : rows) {
        rowCompare(row.count(','), rows[0].count(','), "fields of log row " + row.section(',', 1, 1));
        times << row.section(',', 1, 1);
    }
    rowCheck(times == QStringList{"10:00:00", "10:00:01", "10:00:05", "10:00:06"},
             "log rows at " + times.join(' '));
    rowCheck(rows[2].section(',', 18) == rows[0].section(',', 18),
             "the device and its parameters differ after the gap"); // same device, same parameters
    rowCheck(rig.console->printedHere(
                 "No new measurement at 10:00:02: log rows stop until the device answers again."),
             "the gap was not reported");
    rowCheck(rig.console->printedHere("New measurements at 10:00:05: log rows resume."),
             "the end of the gap was not reported");
}

// A device that trickles its answer just under the byte time-out fails the transaction by its
// deadline (the trickle would take half a minute), so a device operation pressed meanwhile waits
// for one deadline and its own; once the device answers properly again, so do the polls. The
// deadline's margin is a third of the program's, to keep the deadlines short.
Table<RigCase> tricklingCases()
{
    Table<RigCase> table;
    for (const char *t : {"tcp", "rtu"})
        table.push_back({t, {t, std::chrono::milliseconds(200), LateLimit, std::chrono::milliseconds(150)}});
    return table;
}

void tricklingScenario(Rig &rig, const RigCase &)
{
    Client &client = *rig.client;
    rowCompare(client.getData(), 0, "stale count before the fault");
    rig.order("trickle-ms 150");
    rig.order("fault trickle on");
    QElapsedTimer t;
    t.start();
    rowCompare(client.getData(), 1, "stale count under the trickle");
    rowCheck(t.elapsed() < 2500, QString("the poll under the trickle took %1 ms").arg(t.elapsed()));

    std::thread poller([&] { client.getData(); });
    sleepMs(100); // the poll holds the bus
    t.restart();
    client.boost();
    const qint64 pressed = t.elapsed();
    poller.join();
    rowCheck(pressed < 6000, QString("the boost took %1 ms").arg(pressed));
    rowCheck(rig.console->printedHere(Language::instance().translate("ErrWriteBoost")),
             "the failed boost was not reported");

    rig.order("fault trickle off");
    int stale = -1;
    for (int poll = 0; poll < 5 && stale != 0; ++poll)
        stale = client.getData();
    rowCompare(stale, 0, "stale count five polls after the fault");
    rowRecordsMatch(rig, rig.sensorId());
}

} // namespace

class TestClientSim : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();

    // What the rows of a table print while they run.
    std::shared_ptr<ConsoleCapture> rowConsole;
    ConcurrentRows<Rig> protectedWriteRows, noAnswerRows, strayRows, lateRtuRows, outageRows, tricklingRows;

    void verifyRecordsMatch(Rig &rig)
    {
        const QString mismatch = rig.recordsMismatch(rig.sensorId());
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    template <typename Case> static void rowsOf(const Table<Case> &table)
    {
        QTest::addColumn<int>("row"); // the case's place in its table
        for (std::size_t i = 0; i < table.size(); ++i)
            QTest::newRow(table[i].first.constData()) << int(i);
    }

    // At the table's first row, starts a rig for each row and runs every row's scenario at once; then
    // reports the current row, by its name.
    template <typename Case>
    void verifyConcurrentRow(ConcurrentRows<Rig> &rows, const Table<Case> &table,
                             void (*scenario)(Rig &, const Case &))
    {
        if (!rows.started()) {
            // Dropped before the next one starts, since a capture's end stops the capture in place. Rows a
            // partial run left behind hold theirs until the end.
            rowConsole.reset();
            rowConsole = std::make_shared<ConsoleCapture>();
            for (const auto &entry : table) {
                const Case c = entry.second;
                auto rig = std::make_unique<Rig>();
                rig->responseTimeout = c.responseTimeout;
                rig->lateAnswerLimit = c.lateAnswerLimit;
                rig->deadlineMargin = c.deadlineMargin;
                rig->console = rowConsole;
                QString failure;
                if (!rig->launch(c.transport, language)) {
                    failure = "no rig: " + (rig->sim ? rig->sim->errorOutput() : QString("no pty"));
                    rig.reset();
                }
                const auto run = [scenario, c](Rig &r) {
                    rowCheck(r.connectClient(), "no connection to the simulator");
                    scenario(r, c);
                };
                rows.add(std::move(rig), run, failure);
            }
        }
        QFETCH(int, row);
        const QString failure = rows.outcome(row);
        if (row + 1 == int(table.size()))
            rowConsole.reset();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void transports()
    {
        QTest::addColumn<QString>("transport");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("rtu") << "rtu";
    }

private slots:
    void pollDecodesTheSimulator_data() { transports(); }
    void pollDecodesTheSimulator()
    {
        QFETCH(QString, transport);
        Rig rig;
        QVERIFY2(rig.start(transport, language), qPrintable(rig.sim ? rig.sim->errorOutput() : "no pty"));
        QCOMPARE(rig.client->getData(), 0);
        verifyRecordsMatch(rig);
        QCOMPARE(rig.client->latestRecords().DataDict->size(), 16);
    }

    void protectedWritesOnTheWire_data() { rowsOf(transportCases()); }
    void protectedWritesOnTheWire()
    {
        verifyConcurrentRow(protectedWriteRows, transportCases(), &protectedWritesScenario);
    }

    void noAnswerTakenForAnotherRequest_data() { rowsOf(noAnswerCases()); }
    void noAnswerTakenForAnotherRequest()
    {
        verifyConcurrentRow(noAnswerRows, noAnswerCases(), &noAnswerScenario);
    }

    void staleSignalUnderSilence()
    {
        Rig rig;
        QVERIFY(rig.start("tcp", language));
        ConsoleCapture console;
        QCOMPARE(rig.sim->control("fault silent on"), QString("ok"));
        DataDownloader downloader(*rig.client, {std::chrono::milliseconds(50), 2, false});
        int staleSignals = 0;
        QObject::connect(
            &downloader, &DataDownloader::stale_data_signal, &downloader, [&] { ++staleSignals; },
            Qt::QueuedConnection);
        downloader.start();
        QTRY_VERIFY_WITH_TIMEOUT(staleSignals >= 1, 15000);
        QVERIFY(rig.client->staleCount() >= 3);
        QCOMPARE(rig.sim->control("fault silent off"), QString("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.client->staleCount(), 0, 10000);
        downloader.stop();
        verifyRecordsMatch(rig);
    }

    void serverKilledMidSequence()
    {
        Rig rig;
        QVERIFY(rig.start("tcp", language));
        QCOMPARE(rig.client->getData(), 0);
        ConsoleCapture console;
        rig.client->spanWait = std::chrono::milliseconds(300);
        const qint64 pid = rig.sim->process.processId();
        std::thread killer([pid] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        });
        QElapsedTimer t;
        t.start();
        rig.client->span_CO2_sensor(5.0);
        killer.join();
        QVERIFY(rig.client->busFree());
        QCOMPARE(rig.client->getData(), 1);
        // TCP gets the stale allowance to come back: down, but not yet reported lost.
        QVERIFY(rig.client->link_down());
        QVERIFY(!rig.client->take_link_lost());
        rig.client->apply_config(ConfigReader::held);
        QCOMPARE(rig.client->getData(), 2);
        QVERIFY(t.elapsed() < 5000);
        rig.client->disconnect();
        QVERIFY(!rig.client->connected);
    }

    void ptyClosedUnderTheClient()
    {
        Rig rig;
        QVERIFY(rig.start("rtu", language));
        QCOMPARE(rig.client->getData(), 0);
        ConsoleCapture console;
        rig.sim.reset();
        rig.pty.stop();
        QElapsedTimer t;
        t.start();
        QCOMPARE(rig.client->getData(), 1);
        QVERIFY(rig.client->take_link_lost());
        rig.client->boost();
        QCOMPARE(rig.client->getData(), 2);
        QVERIFY(t.elapsed() < 5000);
        verifyRecordsMatchAfterLoss(rig);
    }

    void strayAnswersNeverSwapBlocks_data() { rowsOf(strayCases()); }
    void strayAnswersNeverSwapBlocks() { verifyConcurrentRow(strayRows, strayCases(), &strayScenario); }

    void lateRtuAnswersStayWithTheirRequests_data() { rowsOf(lateRtuCases()); }
    void lateRtuAnswersStayWithTheirRequests()
    {
        verifyConcurrentRow(lateRtuRows, lateRtuCases(), &lateRtuScenario);
    }

    // An RTU device whose every answer is late (past the time-out, within the late limit) gives stale
    // polls only, up to the stale report (the limit and the period are lowered to keep the test short).
    void constantlyLateRtuDeviceEndsInTheStaleReport()
    {
        Rig rig;
        QVERIFY(rig.start("rtu", language));
        ConsoleCapture console;
        QCOMPARE(rig.sim->control("fault late on"), QString("ok"));
        DataDownloader downloader(*rig.client, {std::chrono::milliseconds(300), 2, false});
        int staleSignals = 0;
        QObject::connect(
            &downloader, &DataDownloader::stale_data_signal, &downloader, [&] { ++staleSignals; },
            Qt::QueuedConnection);
        downloader.start();
        QTRY_VERIFY_WITH_TIMEOUT(staleSignals >= 1, 20000);
        downloader.stop();
        QVERIFY(rig.client->staleCount() >= 3);
        QVERIFY(rig.client->latestRecords().DataDict->isEmpty()); // not one poll was taken as fresh
    }

    void outageLeavesAGapInTheLog_data() { rowsOf(outageCases()); }
    void outageLeavesAGapInTheLog() { verifyConcurrentRow(outageRows, outageCases(), &outageScenario); }

    // A TCP outage within the stale allowance (21 polls) passes: the link is made again and the
    // session goes on; a longer one is reported as a lost link. Polls run twenty times faster than in
    // the program, so 0.3 s and 1.5 s stand for 6 s and 30 s.
    void tcpOutageAndTheStaleAllowance_data()
    {
        QTest::addColumn<double>("cutSeconds");
        QTest::addColumn<bool>("reportedLost");
        QTest::newRow("short cut") << 0.3 << false;
        QTest::newRow("long cut") << 1.5 << true;
    }
    void tcpOutageAndTheStaleAllowance()
    {
        QFETCH(double, cutSeconds);
        QFETCH(bool, reportedLost);
        Rig rig;
        QVERIFY(rig.start("tcp", language));
        ConsoleCapture console;
        DataDownloader downloader(*rig.client, {std::chrono::milliseconds(50), 20, false});
        int lost = 0, stale = 0;
        QObject::connect(
            &downloader, &DataDownloader::USB_signal, &downloader, [&] { ++lost; }, Qt::QueuedConnection);
        QObject::connect(
            &downloader, &DataDownloader::stale_data_signal, &downloader, [&] { ++stale; },
            Qt::QueuedConnection);
        downloader.start();
        QTRY_COMPARE_WITH_TIMEOUT(rig.client->latestRecords().ParamDict->isEmpty(), false, 5000);
        QCOMPARE(rig.sim->control(QString("fault tcp-cut on %1").arg(cutSeconds)), QString("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.client->link_down(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.sim->control("faults").contains("tcp-cut"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.client->staleCount(), 0, 5000);
        downloader.stop(); // its last report is posted by now
        QCoreApplication::processEvents();
        QCOMPARE(lost > 0, reportedLost);
        QCOMPARE(stale, 0);
        QVERIFY(rig.client->connected);
        QVERIFY(!rig.client->link_down());
        QVERIFY(console.printed("Link open again"));
        verifyRecordsMatch(rig);
    }

    void tricklingDeviceHoldsTheBusForADeadlineOnly_data() { rowsOf(tricklingCases()); }
    void tricklingDeviceHoldsTheBusForADeadlineOnly()
    {
        verifyConcurrentRow(tricklingRows, tricklingCases(), &tricklingScenario);
    }

private:
    // The last good records stay in the buffer after the link is gone.
    void verifyRecordsMatchAfterLoss(Rig &rig)
    {
        QCOMPARE(rig.client->latestRecords().ParamDict->text("OnxBoardSerial"), QString("305419896"));
    }
};

QTEST_GUILESS_MAIN(TestClientSim)
#include "tst_ClientSim.moc"
