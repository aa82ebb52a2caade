// GUI-thread latency of a button press while the device trickles its answers: onx-sim sends every
// answer one byte at a time, 300 ms apart (just under the 350 ms byte time-out), a polling thread
// polls once a second as the program does, and the main thread presses Boost at a different moment
// of a trickling poll each round. Prints, over TCP and over a socat pty pair (RTU at 19200 baud), the
// poll's duration and the press's latency (median and worst). Usage: trickle_latency [rounds]
#include "catalogue/Language.h"
#include "device/Client.h"
#include "registers/RegisterMap.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SimProcess.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void print(const char *label, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("  %s: median %.0f ms, worst %.0f ms\n", label, ms[ms.size() / 2], ms.back());
}

void measure(const char *label, SimProcess &sim, Client &client, int rounds)
{
    if (!client.connected || client.getData() != 0) {
        std::printf("%s: no connection to onx-sim\n", label);
        return;
    }
    sim.control("trickle-ms 300");
    sim.control("fault trickle on");
    std::vector<double> polls, presses;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point pollStart = Clock::now();
        std::thread poller([&] {
            client.getData();
            polls.push_back(msSince(pollStart));
        });
        // Pressed 50 ms to 800 ms into the poll.
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + 750 * round / std::max(1, rounds - 1)));
        const Clock::time_point pressed = Clock::now();
        client.boost();
        presses.push_back(msSince(pressed));
        poller.join();
    }
    sim.control("fault trickle off");
    std::printf("%s, %d rounds:\n", label, rounds);
    print("trickling poll", polls);
    print("Boost pressed during it (GUI thread)", presses);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    ConsoleCapture console; // the stale and write-failure lines of every round
    Client client(Language::instance());
    const Reg::PasswordWords password = Reg::passwordWords("LEVEL3");
    client.level_password_words.set(ModbusLink::Words(password.begin(), password.end()));
    {
        SimProcess sim({"--tcp", "127.0.0.1:0"});
        if (!sim.waitReady())
            return 1;
        client.connect_tcp("127.0.0.1", QString::number(sim.port()));
        measure("TCP loopback", sim, client, rounds);
        client.disconnect();
    }
    if (QStandardPaths::findExecutable("socat").isEmpty())
        return 0;
    PtyPair pty;
    if (!pty.start())
        return 1;
    SimProcess sim({"--rtu", pty.serverSide()});
    if (!sim.waitReady())
        return 1;
    client.connect(18, pty.clientSide());
    measure("RTU over a pty pair, 19200 baud", sim, client, rounds);
    client.disconnect();
    return 0;
}
