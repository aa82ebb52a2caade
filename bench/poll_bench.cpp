// The client's poll against onx-sim on TCP loopback, beside the same two bare libmodbus reads, in
// alternating rounds on one simulator: the part that holds the bus (two reads of 100 input registers
// with every answer check, Client::readPoll), and the full poll (with the decode into records and their
// publication, Client::getData). Prints the medians and means per poll and their ratios to the bare
// reads; the goal is for the bus-held part, which is what a device operation waits for.
// The full poll runs with the traffic monitor closed and open. A poll's loopback noise is far above a
// microsecond, so the cost of the link's diagnostics is also timed alone: the counting and monitor
// calls that one poll makes (two reads of 100 and 99 registers), a million times, closed and open.
// Usage: poll_bench [polls]
#include "catalogue/Language.h"
#include "device/Client.h"
#include "device/LinkDiagnostics.h"
#include "device/TrafficMonitor.h"
#include "registers/RegisterMap.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <modbus.h>
#include <numeric>
#include <vector>

namespace {

using Ms = std::chrono::duration<double, std::milli>;

int startSim(QProcess &sim)
{
    sim.start(QCoreApplication::applicationDirPath() + "/onx-sim",
              {"--tcp", "127.0.0.1:0", "--write-log", "/dev/null"});
    while (sim.waitForReadyRead(5000)) {
        while (sim.canReadLine()) {
            const auto m = QRegularExpression(":(\\d+) unit").match(QString::fromUtf8(sim.readLine()));
            if (m.hasMatch())
                return m.captured(1).toInt();
        }
    }
    return -1;
}

void timeRound(const std::function<void()> &open, const std::function<bool()> &poll,
               const std::function<void()> &close, int n, std::vector<double> &out)
{
    open();
    for (int i = 0; i < n; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!poll()) {
            std::printf("poll failed\n");
            std::exit(1);
        }
        out.push_back(Ms(std::chrono::steady_clock::now() - t0).count());
    }
    close();
}

void report(const char *label, std::vector<double> v, double &median, double &mean)
{
    std::sort(v.begin(), v.end());
    median = v[v.size() / 2];
    mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    std::printf("%-28s median %.4f ms  mean %.4f ms  p99 %.4f ms\n", label, median, mean,
                v[v.size() * 99 / 100]);
}

// The diagnostics work of one good poll, as the link does it: per read a watch, the round-trip clock
// read, the monitor's check (or its records when open: request, answer), the count of the answer; then
// the poll's verdict. Nanoseconds per poll.
double diagnosticsCostNs(bool monitorOpen)
{
    LinkDiagnostics diagnostics;
    TrafficMonitor monitor;
    monitor.setOpen(monitorOpen);
    const std::vector<std::uint8_t> request(8, 0x12);
    const std::vector<std::uint8_t> answer(3 + 2 * Reg::BlockSize + 2, 0x34);
    constexpr int Polls = 1000000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int poll = 0; poll < Polls; ++poll) {
        for (int read = 0; read < 2; ++read) {
            const auto sent = std::chrono::steady_clock::now();
            if (monitor.recording())
                monitor.record(TrafficMonitor::Direction::Sent, request.data(), int(request.size()));
            monitor.record(TrafficMonitor::Direction::Received, answer.data(), int(answer.size()));
            diagnostics.answered(
                std::chrono::duration_cast<LinkDiagnostics::Micros>(std::chrono::steady_clock::now() - sent));
        }
        diagnostics.polled(true);
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    if (diagnostics.counts().answers != 2u * Polls)
        std::exit(1);
    return ns / Polls;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int polls = argc > 1 ? std::max(100, std::atoi(argv[1])) : 4000;
    QProcess sim;
    const int port = startSim(sim);
    if (port < 0) {
        std::printf("onx-sim did not start\n");
        return 1;
    }

    // The simulator serves one connection at a time: each side connects for its own rounds only.
    Client client(Language::instance());
    modbus_t *bare = modbus_new_tcp("127.0.0.1", port);
    modbus_set_slave(bare, Reg::DefaultUnit);
    modbus_set_response_timeout(bare, 0, 350000);
    std::vector<std::uint16_t> block(Reg::BlockSize);
    const auto barePoll = [&] {
        return modbus_read_input_registers(bare, Reg::blockStart(0), Reg::BlockSize, block.data()) ==
                   Reg::BlockSize &&
               modbus_read_input_registers(bare, Reg::blockStart(1), Reg::BlockSize, block.data()) ==
                   Reg::BlockSize;
    };
    const auto clientPoll = [&] { return client.getData() == 0; };
    ModbusLink::Words regs(Reg::InputCount, 0);
    const auto busPoll = [&] { return client.readPoll(regs) == Client::PollRead::Done; };

    const auto bareOpen = [&] {
        if (modbus_connect(bare) != 0) {
            std::printf("cannot connect: %s\n", modbus_strerror(errno));
            std::exit(1);
        }
    };
    const auto bareClose = [&] { modbus_close(bare); };
    const auto clientOpen = [&] { client.connect_tcp("127.0.0.1", QString::number(port)); };
    const auto clientClose = [&] { client.disconnect(); };
    const auto monitoredOpen = [&] {
        client.traffic.setOpen(true);
        clientOpen();
    };
    const auto monitoredClose = [&] {
        client.disconnect();
        client.traffic.setOpen(false);
    };

    std::vector<double> bareMs, busMs, clientMs, monitoredMs;
    timeRound(bareOpen, barePoll, bareClose, 200, bareMs); // warm-up
    timeRound(clientOpen, busPoll, clientClose, 200, busMs);
    timeRound(clientOpen, clientPoll, clientClose, 200, clientMs);
    timeRound(monitoredOpen, clientPoll, monitoredClose, 200, monitoredMs);
    bareMs.clear();
    busMs.clear();
    clientMs.clear();
    monitoredMs.clear();
    constexpr int Round = 200;
    for (int done = 0; done < polls; done += Round) {
        timeRound(bareOpen, barePoll, bareClose, Round, bareMs);
        timeRound(clientOpen, busPoll, clientClose, Round, busMs);
        timeRound(clientOpen, clientPoll, clientClose, Round, clientMs);
        timeRound(monitoredOpen, clientPoll, monitoredClose, Round, monitoredMs);
    }
    double bareMedian, bareMean, busMedian, busMean, clientMedian, clientMean, monitoredMedian, monitoredMean;
    std::printf("%d polls each, TCP loopback, alternating rounds of %d\n", polls, Round);
    report("bare libmodbus, two reads:", bareMs, bareMedian, bareMean);
    report("Client::readPoll (bus held):", busMs, busMedian, busMean);
    report("Client::getData (full poll):", clientMs, clientMedian, clientMean);
    report("  the same, monitor open:", monitoredMs, monitoredMedian, monitoredMean);
    std::printf("monitor open - closed: median %+.1f us  mean %+.1f us\n",
                (monitoredMedian - clientMedian) * 1000, (monitoredMean - clientMean) * 1000);
    std::printf(
        "diagnostics per poll, timed alone: monitor closed %.0f ns, open %.0f ns (goal closed <= 1000)\n",
        diagnosticsCostNs(false), diagnosticsCostNs(true));
    std::printf("ratio bus-held/bare: median %.3f  mean %.3f  (goal <= 1.05)\n", busMedian / bareMedian,
                busMean / bareMean);
    std::printf("ratio full poll/bare: median %.3f  mean %.3f\n", clientMedian / bareMedian,
                clientMean / bareMean);

    modbus_free(bare);
    sim.kill();
    sim.waitForFinished(3000);
    return 0;
}
