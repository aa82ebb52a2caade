// The link's counters and traffic monitor against onx-sim over TCP and a socat pty pair: each injected
// fault moves its own failure counter and marks the poll stale; a late answer inside the time-out moves
// the round trip instead; the monitor shows the requests as sent, the answers, and a repeated answer
// dropped before the next request.
#include "catalogue/Language.h"
#include "device/Client.h"
#include "registers/ModbusCrc.h"
#include "registers/RegisterMap.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SimProcess.h"

#include <QtTest>

#include <future>
#include <map>
#include <numeric>

using Failure = LinkDiagnostics::Failure;
using Direction = TrafficMonitor::Direction;
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(std::vector<Direction>)

namespace {

struct Rig
{
    PtyPair pty;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<Client> client;
    bool rtu = false;
    // Shorter than the program's 350 ms, so that the faults' time-outs come sooner; still well below
    // the late fault's 500 ms and above the trickle fault's 100 ms between bytes.
    std::chrono::milliseconds responseTimeout{200};

    // Starts the simulator (and the pty pair) without waiting for it.
    bool launch(const QString &transport)
    {
        rtu = transport == "rtu";
        if (rtu && !pty.start())
            return false;
        sim = std::make_unique<SimProcess>(rtu ? QStringList{"--rtu", pty.serverSide()}
                                               : QStringList{"--tcp", "127.0.0.1:0"});
        return true;
    }

    bool connect()
    {
        client = std::make_unique<Client>(Language::instance());
        client->responseTimeout = responseTimeout;
        client->deadlineMargin = std::chrono::milliseconds(150); // the trickle rows fail by the deadline
        if (rtu)
            client->connect(Reg::DefaultUnit, pty.clientSide());
        else
            client->connect_tcp("127.0.0.1", QString::number(sim->port()));
        return client->connected;
    }

    bool start(const QString &transport) { return launch(transport) && sim->waitReady() && connect(); }

    LinkDiagnostics::Counts counts() const { return client->linkDiagnostics.counts(); }
};

std::uint64_t allFailures(const LinkDiagnostics::Counts &c)
{
    return std::accumulate(c.failures.begin(), c.failures.end(), std::uint64_t{0});
}

// The poll's read of `block` as it goes on the wire.
QByteArray pollRequest(bool rtu, int block)
{
    QByteArray pdu;
    pdu.append(char(Reg::DefaultUnit)).append(char(Reg::FnReadInput));
    for (int w : {Reg::pollReadStart(block), Reg::pollReadCount(block)})
        pdu.append(char(w >> 8)).append(char(w & 0xFF));
    if (!rtu)
        return QByteArray("\0\0\0\0\0", 5).append(char(pdu.size())).append(pdu);
    const std::uint16_t crc =
        ModbusCrc::crc16(reinterpret_cast<const std::uint8_t *>(pdu.constData()), pdu.size());
    return pdu.append(char(crc & 0xFF)).append(char(crc >> 8));
}

struct FaultRow
{
    QString transport;
    QString fault;
    Failure kind;
};

const QList<QPair<QByteArray, FaultRow>> &faultRows()
{
    static const QList<QPair<QByteArray, FaultRow>> rows = [] {
        QList<QPair<QByteArray, FaultRow>> all;
        const QList<QPair<const char *, Failure>> common{{"late", Failure::Timeout},
                                                         {"silent", Failure::Timeout},
                                                         {"truncate", Failure::Timeout},
                                                         {"trickle", Failure::Timeout},
                                                         {"wrong-unit", Failure::WrongUnit},
                                                         {"wrong-function", Failure::WrongFunction},
                                                         {"wrong-length", Failure::WrongLength},
                                                         {"exception", Failure::Exception}};
        for (const char *t : {"tcp", "rtu"})
            for (const auto &f : common)
                all.append({QString("%1 %2").arg(t, f.first).toLatin1(), {t, f.first, f.second}});
        all.append({"rtu corrupt", {"rtu", "corrupt", Failure::Crc}});
        all.append({"tcp corrupt", {"tcp", "corrupt", Failure::BadFrame}}); // a wrong transaction id
        all.append({"tcp tcp-cut", {"tcp", "tcp-cut", Failure::Link}});
        return all;
    }();
    return rows;
}

// What one row's client saw: a good poll, then a poll with the fault on.
struct FaultRun
{
    QString problem; // why the row could not run
    int goodPoll = -1;
    LinkDiagnostics::Counts good;
    int faultPoll = -1;
    LinkDiagnostics::Counts faulty;
};

// `ready`: the simulator said it listens.
FaultRun runFault(Rig &rig, const QString &fault, bool ready)
{
    FaultRun run;
    if (!ready)
        run.problem = rig.sim ? rig.sim->errorOutput() : QString("no pty");
    else if (!rig.connect())
        run.problem = "no connection";
    else if (rig.sim->control("trickle-ms 100") != "ok")
        run.problem = "trickle-ms refused";
    if (!run.problem.isEmpty())
        return run;
    run.goodPoll = rig.client->getData();
    run.good = rig.counts();
    if (rig.sim->control("fault " + fault + " on") != "ok") {
        run.problem = "fault refused";
        return run;
    }
    run.faultPoll = rig.client->getData();
    run.faulty = rig.counts();
    return run;
}

// Every row's rig at once: each row waits mostly for its time-outs. Simulators are started here, the
// clients run in threads of their own; the rows then check what their client saw.
class FaultRuns
{
public:
    FaultRuns()
    {
        for (const auto &[name, row] : faultRows())
            rigs.emplace(name, std::make_unique<Rig>()).first->second->launch(row.transport);
        for (const auto &[name, row] : faultRows()) {
            Rig &rig = *rigs.at(name);
            const bool ready = rig.sim && rig.sim->waitReady();
            runs.emplace(name, std::async(std::launch::async, [&rig, ready, fault = row.fault] {
                             return runFault(rig, fault, ready);
                         }));
        }
    }
    // The row's run, once it has ended; its rig goes with it.
    FaultRun take(const QByteArray &name)
    {
        const FaultRun run = runs.at(name).get();
        rigs.erase(name);
        return run;
    }

private:
    std::map<QByteArray, std::unique_ptr<Rig>> rigs;
    std::map<QByteArray, std::future<FaultRun>> runs; // goes first, waiting for the runs to end
};

} // namespace

class TestLinkDiagnosticsSim : public QObject
{
    Q_OBJECT

    std::unique_ptr<FaultRuns> faultRuns;

private slots:
    void eachFaultMovesItsOwnCounter_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<Failure>("kind");
        for (const auto &[name, row] : faultRows())
            QTest::newRow(name.constData()) << row.fault << row.kind;
    }

    void eachFaultMovesItsOwnCounter()
    {
        QFETCH(QString, fault);
        QFETCH(Failure, kind);
        if (!faultRuns)
            faultRuns = std::make_unique<FaultRuns>();
        const FaultRun run = faultRuns->take(QTest::currentDataTag());
        QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));

        QCOMPARE(run.goodPoll, 0);
        LinkDiagnostics::Counts c = run.good;
        QCOMPARE(c.requests, std::uint64_t{2});
        QCOMPARE(c.answers, std::uint64_t{2});
        QCOMPARE(c.freshPolls, std::uint64_t{1});
        QVERIFY(c.rttMedian && c.rttMedian->count() > 0);

        QCOMPARE(run.faultPoll, 1);
        c = run.faulty;
        QCOMPARE(c.stalePolls, std::uint64_t{1});
        QCOMPARE(c.freshPolls, std::uint64_t{1});
        QVERIFY2(c.failed(kind) >= 1,
                 qPrintable(QString("failures of kind %1: %2").arg(int(kind)).arg(c.failed(kind))));
        QCOMPARE(allFailures(c), c.failed(kind)); // no other counter moved
        QCOMPARE(c.requests, c.answers + allFailures(c));
        QVERIFY(c.lastError);
        QCOMPARE(c.lastError->kind, kind);
        if (kind == Failure::Exception)
            QCOMPARE(c.exceptions[4], c.failed(kind)); // server device failure
    }

    // The device answers slowly but in time: the round trip shows it, no failure does.
    void lateAnswerInTimeMovesTheRoundTrip()
    {
        Rig rig;
        rig.responseTimeout = std::chrono::milliseconds(350);
        QVERIFY(rig.start("tcp"));
        QCOMPARE(rig.sim->control("late-ms 150"), QString("ok"));
        QCOMPARE(rig.sim->control("fault late on"), QString("ok"));
        QCOMPARE(rig.client->getData(), 0);
        const LinkDiagnostics::Counts c = rig.counts();
        QCOMPARE(allFailures(c), std::uint64_t{0});
        QCOMPARE(c.answers, std::uint64_t{2});
        QVERIFY(c.rttMedian && c.rttP99);
        QVERIFY2(c.rttMedian->count() >= 150000 && c.rttP99->count() < 350000,
                 qPrintable(QString::number(c.rttMedian->count())));
        // A new link starts from nothing.
        rig.client->connect_tcp("127.0.0.1", QString::number(rig.sim->port()));
        QCOMPARE(rig.counts().requests, std::uint64_t{0});
    }

    void monitorShowsTheWire_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<std::vector<Direction>>("directions");
        // On RTU the device repeats its answers: the repeat is drained before the next request, and shown.
        QTest::newRow("tcp") << "tcp"
                             << std::vector<Direction>{Direction::Sent, Direction::Received, Direction::Sent,
                                                       Direction::Received};
        QTest::newRow("rtu") << "rtu"
                             << std::vector<Direction>{Direction::Sent, Direction::Received,
                                                       Direction::Discarded, Direction::Sent,
                                                       Direction::Received};
    }

    void monitorShowsTheWire()
    {
        QFETCH(QString, transport);
        QFETCH(std::vector<Direction>, directions);
        Rig rig;
        QVERIFY(rig.start(transport));
        TrafficMonitor &monitor = rig.client->traffic;
        QCOMPARE(rig.client->getData(), 0); // closed: nothing kept
        QVERIFY(monitor.framesAfter(0).empty());

        monitor.setOpen(true);
        if (rig.rtu)
            QCOMPARE(rig.sim->control("fault duplicate on"), QString("ok"));
        QCOMPARE(rig.client->getData(), 0);
        const std::vector<TrafficMonitor::Frame> frames = monitor.framesAfter(0);
        std::vector<Direction> seen;
        for (const auto &f : frames)
            seen.push_back(f.direction);
        QCOMPARE(seen, directions);
        QCOMPARE(frames.front().bytes, pollRequest(rig.rtu, 0));
        QCOMPARE(frames[frames.size() - 2].bytes, pollRequest(rig.rtu, 1));
        const int header = rig.rtu ? 1 : 7;
        QCOMPARE(frames[1].bytes.at(header), char(Reg::FnReadInput));
        QCOMPARE(frames[1].bytes.at(header + 1), char(2 * Reg::pollReadCount(0)));
        if (rig.rtu)
            QCOMPARE(frames[2].bytes, frames[1].bytes);
        QVERIFY(frames.front().atMicros <= frames.back().atMicros);

        monitor.setOpen(false);
        QCOMPARE(rig.client->getData(), 0);
        QCOMPARE(monitor.framesAfter(0).size(), frames.size());
    }
};

QTEST_GUILESS_MAIN(TestLinkDiagnosticsSim)
#include "tst_LinkDiagnosticsSim.moc"
