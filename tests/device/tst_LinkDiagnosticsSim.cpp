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

    bool start(const QString &transport)
    {
        rtu = transport == "rtu";
        if (rtu && !pty.start())
            return false;
        sim = std::make_unique<SimProcess>(rtu ? QStringList{"--rtu", pty.serverSide()}
                                               : QStringList{"--tcp", "127.0.0.1:0"});
        if (!sim->waitReady())
            return false;
        client = std::make_unique<Client>(Language::instance());
        client->responseTimeout = responseTimeout;
        client->deadlineMargin = std::chrono::milliseconds(150); // the trickle rows fail by the deadline
        if (rtu)
            client->connect(Reg::DefaultUnit, pty.clientSide());
        else
            client->connect_tcp("127.0.0.1", QString::number(sim->port()));
        return client->connected;
    }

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

} // namespace

class TestLinkDiagnosticsSim : public QObject
{
    Q_OBJECT

private slots:
    void eachFaultMovesItsOwnCounter_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<Failure>("kind");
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
                QTest::newRow(QString("%1 %2").arg(t, f.first).toLatin1()) << t << f.first << f.second;
        QTest::newRow("rtu corrupt") << "rtu"
                                     << "corrupt" << Failure::Crc;
        QTest::newRow("tcp corrupt") << "tcp"
                                     << "corrupt" << Failure::BadFrame; // a wrong transaction id
        QTest::newRow("tcp tcp-cut") << "tcp"
                                     << "tcp-cut" << Failure::Link;
    }

    void eachFaultMovesItsOwnCounter()
    {
        QFETCH(QString, transport);
        QFETCH(QString, fault);
        QFETCH(Failure, kind);
        Rig rig;
        QVERIFY2(rig.start(transport), qPrintable(rig.sim ? rig.sim->errorOutput() : "no pty"));
        QCOMPARE(rig.sim->control("trickle-ms 100"), QString("ok"));

        QCOMPARE(rig.client->getData(), 0);
        LinkDiagnostics::Counts c = rig.counts();
        QCOMPARE(c.requests, std::uint64_t{2});
        QCOMPARE(c.answers, std::uint64_t{2});
        QCOMPARE(c.freshPolls, std::uint64_t{1});
        QVERIFY(c.rttMedian && c.rttMedian->count() > 0);

        QCOMPARE(rig.sim->control("fault " + fault + " on"), QString("ok"));
        QCOMPARE(rig.client->getData(), 1);
        c = rig.counts();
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
