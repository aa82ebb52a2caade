// One full poll of the client (two reads of 100 input registers, resynchronisation checks and the whole
// decode into records) against onx-sim on TCP loopback, beside the same two bare libmodbus reads, in
// alternating rounds. Prints the medians and means per poll and their ratio. Usage: poll_bench [polls]
#include "Client.h"
#include "Language.h"
#include "RegisterMap.h"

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
    sim.start(QCoreApplication::applicationDirPath() + "/onx-sim", {"--tcp", "127.0.0.1:0", "--write-log", "/dev/null"});
    while (sim.waitForReadyRead(5000)) {
        while (sim.canReadLine()) {
            const auto m = QRegularExpression(":(\\d+) unit").match(QString::fromUtf8(sim.readLine()));
            if (m.hasMatch())
                return m.captured(1).toInt();
        }
    }
    return -1;
}

void timeRound(const std::function<bool()> &poll, int n, std::vector<double> &out)
{
    for (int i = 0; i < n; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!poll()) {
            std::printf("poll failed\n");
            std::exit(1);
        }
        out.push_back(Ms(std::chrono::steady_clock::now() - t0).count());
    }
}

void report(const char *label, std::vector<double> v, double &median, double &mean)
{
    std::sort(v.begin(), v.end());
    median = v[v.size() / 2];
    mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    std::printf("%-28s median %.4f ms  mean %.4f ms  p99 %.4f ms\n", label, median, mean, v[v.size() * 99 / 100]);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int polls = argc > 1 ? std::max(100, std::atoi(argv[1])) : 4000;
    // The simulator serves one client at a time: one simulator each.
    QProcess clientSim, bareSim;
    const int clientPort = startSim(clientSim);
    const int barePort = startSim(bareSim);
    if (clientPort < 0 || barePort < 0) {
        std::printf("onx-sim did not start\n");
        return 1;
    }

    Client client(Language::instance());
    client.connect_tcp("127.0.0.1", QString::number(clientPort));
    modbus_t *bare = modbus_new_tcp("127.0.0.1", barePort);
    modbus_set_slave(bare, Reg::DefaultUnit);
    modbus_set_response_timeout(bare, 0, 350000);
    if (!client.connected || modbus_connect(bare) != 0) {
        std::printf("cannot connect to onx-sim\n");
        return 1;
    }
    std::vector<std::uint16_t> block(Reg::BlockSize);
    const auto barePoll = [&] {
        return modbus_read_input_registers(bare, Reg::blockStart(0), Reg::BlockSize, block.data()) == Reg::BlockSize
               && modbus_read_input_registers(bare, Reg::blockStart(1), Reg::BlockSize, block.data()) == Reg::BlockSize;
    };
    const auto clientPoll = [&] { return client.getData() == 0; };

    std::vector<double> bareMs, clientMs;
    timeRound(barePoll, 200, bareMs); // warm-up
    timeRound(clientPoll, 200, clientMs);
    bareMs.clear();
    clientMs.clear();
    constexpr int Round = 100;
    for (int done = 0; done < polls; done += Round) {
        timeRound(barePoll, Round, bareMs);
        timeRound(clientPoll, Round, clientMs);
    }
    double bareMedian, bareMean, clientMedian, clientMean;
    std::printf("%d polls each, TCP loopback, alternating rounds of %d\n", polls, Round);
    report("bare libmodbus, two reads:", bareMs, bareMedian, bareMean);
    report("Client::getData (full poll):", clientMs, clientMedian, clientMean);
    std::printf("ratio client/bare: median %.3f  mean %.3f  (goal <= 1.05)\n", clientMedian / bareMedian,
                clientMean / bareMean);

    modbus_close(bare);
    modbus_free(bare);
    client.disconnect();
    for (QProcess *sim : {&clientSim, &bareSim}) {
        sim->kill();
        sim->waitForFinished(3000);
    }
    return 0;
}
