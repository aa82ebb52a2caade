#include "tests/support/ModbusTestClient.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RawLink.h"
#include "tests/support/SimProcess.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

constexpr int Good = -1;   // expected: the good answer
constexpr int Silence = 0; // expected: no answer; otherwise the exception code

QByteArray readRequest(int function, int start, int count)
{
    const char pdu[] = {char(function), char(start >> 8), char(start), char(count >> 8), char(count)};
    return QByteArray(pdu, sizeof pdu);
}

// Writes zeros from register 0; the fields may disagree with each other and with the data sent.
QByteArray writeRequest(int count, int byteCount, int dataBytes)
{
    const char head[] = {16, 0, 0, char(count >> 8), char(count), char(byteCount)};
    return QByteArray(head, sizeof head) + QByteArray(dataBytes, '\0');
}

QByteArray exceptionAnswer(const QByteArray &request, int code)
{
    return QByteArray(1, char(quint8(request[0]) | 0x80)) + char(code);
}

bool isGoodAnswer(const QByteArray &request, const QByteArray &answer)
{
    if (request[0] == 16)
        return answer == request.left(5); // function, start, count echoed
    const int count = (quint8(request[3]) << 8) | quint8(request[4]);
    return answer.size() == 2 + 2 * count && answer[0] == request[0] && quint8(answer[1]) == 2 * count;
}

const QByteArray GoodRead = readRequest(4, 0, 1);

struct FrameCase
{
    QByteArray name;
    QString transport;
    int unit;
    QByteArray request;
    bool badCrc; // RTU: the frame's CRC broken
    int expect;
};

QList<FrameCase> frameCases()
{
    QList<FrameCase> cases;
    for (const QString t : {"tcp", "rtu"}) {
        const auto row = [&](const QByteArray &name, const QByteArray &request, int expect, int unit = 18) {
            cases.append({t.toLatin1() + ' ' + name, t, unit, request, false, expect});
        };
        row("read count 0", readRequest(4, 0, 0), 3);
        row("read count 1", readRequest(4, 0, 1), Good);
        row("read count 125 (answer byte count 250)", readRequest(4, 0, 125), Good);
        row("read count 126", readRequest(4, 0, 126), 3);
        row("holding read count 125", readRequest(3, 0, 125), Good);
        row("read past the last input", readRequest(4, 100, 101), 2);
        row("unknown function", QByteArray("\x06\x00\x00\x00\x01", 5), 1);
        row("write count 0", writeRequest(0, 0, 0), 3);
        row("write count 1", writeRequest(1, 2, 2), Good);
        row("write count 123 (largest frame that fits)", writeRequest(123, 246, 246), Good);
        row("write count 124", writeRequest(124, 248, 248), 3);
        row("byte count 247 (RTU frame of 256)", writeRequest(123, 247, 247), 3);
        for (int bytes = 250; bytes <= 255; ++bytes)
            row("byte count " + QByteArray::number(bytes), writeRequest(bytes / 2, bytes, bytes), 3);
        row("byte count 252 for one register", writeRequest(1, 252, 252), 3);
        row("data short of its byte count", writeRequest(2, 4, 2), 3);
        row("byte count 252 for another unit", writeRequest(126, 252, 252), Silence, 17);
    }
    // A byte more than the function implies: TCP frames it by the MBAP length, RTU by the function.
    cases.append({"tcp read with a trailing byte", "tcp", 18, GoodRead + '\0', false, 3});
    cases.append({"rtu read with a trailing byte", "rtu", 18, GoodRead + '\0', false, Silence});
    cases.append({"rtu byte count 252, bad CRC", "rtu", 18, writeRequest(126, 252, 252), true, Silence});
    return cases;
}

// What came back for one case: the answers to its request, then those to a good read sent after them.
struct FrameRun
{
    bool sent = false;
    QList<QByteArray> got;
    QList<QByteArray> next;
    QString simErrors; // the simulator's standard error afterwards
};

FrameRun exchange(RawLink &l, const FrameCase &c)
{
    FrameRun run;
    QByteArray adu = l.adu(c.unit, c.request);
    if (c.badCrc)
        adu[adu.size() - 1] = char(adu[adu.size() - 1] ^ 0x55);
    run.sent = l.isOpen() && l.send(adu);
    if (!run.sent)
        return run;
    if (c.expect == Silence) {
        run.got = l.answers(300);
        l.send(l.adu(18, GoodRead));
        run.next = l.answers(1000);
        return run;
    }
    // The good read goes out as soon as an answer is in: one answer too many shows among the answers
    // that come until the line is quiet.
    QList<QByteArray> all = l.wholeAnswers(1000);
    l.send(l.adu(18, GoodRead));
    all += l.answers(1000);
    run.next = all.mid(all.size() - 1);
    run.got = all.mid(0, all.size() - 1);
    return run;
}

// A simulator for each transport, the RTU one on a socat pty pair.
struct Devices
{
    PtyPair pty;
    std::unique_ptr<SimProcess> tcp;
    std::unique_ptr<SimProcess> rtu;
    std::unique_ptr<RawLink> rtuLink; // stays open: socat ends when the client side closes

    bool launch()
    {
        if (!pty.start())
            return false;
        tcp = std::make_unique<SimProcess>(QStringList{"--tcp", "127.0.0.1:0"});
        rtu = std::make_unique<SimProcess>(QStringList{"--rtu", pty.serverSide()});
        return true;
    }
    bool ready()
    {
        if (!tcp->waitReady() || !rtu->waitReady())
            return false;
        rtuLink = std::make_unique<RawLink>(RawLink::rtu(pty.clientSide()));
        return rtuLink->isOpen();
    }
    void stop()
    {
        rtuLink.reset();
        tcp.reset();
        rtu.reset();
        pty.stop();
    }
};

} // namespace

// onx-sim fed raw frames at the protocol's limits, over TCP and over a socat pty pair (RTU).
class tst_SimFrames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void frameBoundaries_data();
    void frameBoundaries();
    void exceptionKeepsQueuedInput_data();
    void exceptionKeepsQueuedInput();
    void clientThatDoesNotReadIsDropped();
    void init();

private:
    RawLink &link(const QString &transport);
    void startFrameRuns();
    void endFrameRuns();

    // The frame runs take both; the other tests the first.
    std::array<Devices, 2> devices;
    std::unique_ptr<RawLink> tcpLink;
    std::map<QByteArray, std::future<FrameRun>> frameRuns;
    std::vector<std::thread> laneThreads;
};

void tst_SimFrames::initTestCase()
{
    for (Devices &d : devices)
        QVERIFY(d.launch());
    for (Devices &d : devices)
        QVERIFY2(d.ready(), qPrintable(d.tcp->errorOutput() + d.rtu->errorOutput()));
}

void tst_SimFrames::cleanupTestCase()
{
    endFrameRuns();
    tcpLink.reset();
    for (Devices &d : devices)
        d.stop();
}

RawLink &tst_SimFrames::link(const QString &transport)
{
    if (transport == "rtu")
        return *devices[0].rtuLink;
    tcpLink = std::make_unique<RawLink>(RawLink::tcp(devices[0].tcp->port()));
    return *tcpLink;
}

void tst_SimFrames::frameBoundaries_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("expect");
    for (const FrameCase &c : frameCases())
        QTest::newRow(c.name.constData()) << c.request << c.expect;
}

void tst_SimFrames::frameBoundaries()
{
    QFETCH(QByteArray, request);
    QFETCH(int, expect);
    if (frameRuns.empty())
        startFrameRuns();
    const FrameRun run = frameRuns.at(QTest::currentDataTag()).get();
    QVERIFY(run.sent);

    if (expect == Silence)
        QCOMPARE(run.got, QList<QByteArray>{});
    else if (expect == Good)
        QVERIFY2(run.got.size() == 1 && isGoodAnswer(request, run.got[0]),
                 run.got.value(0).toHex().constData());
    else
        QCOMPARE(run.got, QList<QByteArray>{exceptionAnswer(request, expect)});

    // Still running, still in step.
    QVERIFY2(run.next.size() == 1 && isGoodAnswer(GoodRead, run.next[0]), qPrintable(run.simErrors));
}

// The cases run in four lanes side by side, a thread each: a transport's cases alternate between the
// two simulators of that transport, in their order. Each case waits mostly for its answers and a
// quiet line.
void tst_SimFrames::startFrameRuns()
{
    using Lane = std::vector<std::pair<FrameCase, std::promise<FrameRun>>>;
    std::map<QString, std::array<Lane, 2>> lanes;
    for (const FrameCase &c : frameCases()) {
        std::array<Lane, 2> &pair = lanes[c.transport];
        Lane &lane = pair[0].size() > pair[1].size() ? pair[1] : pair[0];
        lane.emplace_back(c, std::promise<FrameRun>());
        frameRuns.emplace(c.name, lane.back().second.get_future());
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        Devices &d = devices[i];
        laneThreads.emplace_back([lane = std::move(lanes["tcp"][i]), &sim = *d.tcp]() mutable {
            for (auto &[c, result] : lane) {
                RawLink l = RawLink::tcp(sim.port());
                FrameRun run = exchange(l, c);
                run.simErrors = sim.errorOutput();
                result.set_value(run);
            }
        });
        laneThreads.emplace_back([lane = std::move(lanes["rtu"][i]), &d]() mutable {
            for (auto &[c, result] : lane) {
                FrameRun run = exchange(*d.rtuLink, c);
                run.simErrors = d.rtu->errorOutput();
                result.set_value(run);
            }
        });
    }
}

void tst_SimFrames::endFrameRuns()
{
    for (std::thread &t : laneThreads)
        t.join();
    laneThreads.clear();
}

void tst_SimFrames::init()
{
    // The frame runs use the simulators and the RTU link: they are over before another test starts.
    if (QTest::currentTestFunction() != QLatin1String("frameBoundaries"))
        endFrameRuns();
}

void tst_SimFrames::exceptionKeepsQueuedInput_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QByteArray>("request");
    for (const QString t : {"tcp", "rtu"}) {
        QTest::addRow("%s read count 126", qPrintable(t)) << t << readRequest(4, 0, 126);
        QTest::addRow("%s byte count 252", qPrintable(t)) << t << writeRequest(126, 252, 252);
    }
}

void tst_SimFrames::exceptionKeepsQueuedInput()
{
    // The good request follows before the exception can have come back: it must not be discarded
    // while the simulator answers the first.
    QFETCH(QString, transport);
    QFETCH(QByteArray, request);
    RawLink &l = link(transport);
    QVERIFY(l.send(l.adu(18, request)));
    QThread::msleep(50); // so that the simulator takes the first request on its own
    QVERIFY(l.send(l.adu(18, GoodRead)));
    const QList<QByteArray> got = l.answers(1000);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0], exceptionAnswer(request, 3));
    QVERIFY(isGoodAnswer(GoodRead, got[1]));
}

void tst_SimFrames::clientThatDoesNotReadIsDropped()
{
    // A client sends read after read and never reads an answer: the simulator must neither block on
    // it nor stop serving the control socket and the next client.
    RawLink hog = RawLink::tcp(devices[0].tcp->port());
    QVERIFY(hog.isOpen());
    ::fcntl(hog.handle(), F_SETFL, ::fcntl(hog.handle(), F_GETFL) | O_NONBLOCK);
    QByteArray batch;
    for (int i = 0; i < 100; ++i)
        batch += hog.adu(18, readRequest(4, 0, 125));
    bool dropped = false;
    QElapsedTimer timer;
    timer.start();
    while (!dropped && timer.elapsed() < 15000) {
        pollfd p{hog.handle(), POLLOUT, 0};
        if (::poll(&p, 1, 2000) <= 0)
            break; // the simulator stopped reading
        const ssize_t n = ::send(hog.handle(), batch.constData(), std::size_t(batch.size()), MSG_NOSIGNAL);
        dropped = n < 0 && errno != EAGAIN && errno != EINTR;
    }
    QVERIFY2(dropped, qPrintable(QString("not dropped after %1 ms").arg(timer.elapsed())));
    QCOMPARE(devices[0].tcp->control("faults"), QString("ok"));
    ModbusTestClient next = ModbusTestClient::tcp(devices[0].tcp->port());
    QVERIFY2(next.readInputs(0, 125), modbus_strerror(next.lastError()));
    QVERIFY(devices[0].tcp->errorOutput().contains("does not read its answers"));
}

QTEST_GUILESS_MAIN(tst_SimFrames)
#include "tst_SimFrames.moc"
