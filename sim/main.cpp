// onx-sim: a Modbus server that behaves like the gas-quality sensor, for tests and demonstrations.
// See README.md in this folder.
#include "SimConfig.h"
#include "SimDevice.h"
#include "version/BuildVersion.h"

#include <QCoreApplication>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Shared by every device's run loop, on every thread; only the SIGINT and SIGTERM handler sets it.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");

void onStopSignal(int)
{
    stopRequested.store(true);
}

void installSignalHandlers()
{
    struct sigaction action
    {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: poll() must return so the loop sees the flag
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Once a peer has closed its socket, a write to it would otherwise end the process; with
    // SIGPIPE ignored, the write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
}

// Bad arguments (ConfigError) give 2, a device that cannot start (StartError) gives 3, and any
// other exception gives 1.
enum ExitCode
{
    Ok = 0,
    Failure = 1,
    BadUsage = 2,
    CannotOpen = 3
};

// Opens every device of the fleet first, so that one that cannot start stops the run before any serves.
std::vector<std::unique_ptr<SimDevice>> openFleet(const SimConfig &config)
{
    std::vector<std::unique_ptr<SimDevice>> fleet;
    // A throw from any constructor leaves openFleet early, and the unique_ptrs close the devices
    // already built.
    for (int i = 0; i < config.count; ++i)
        fleet.push_back(std::make_unique<SimDevice>(config.member(i)));
    return fleet;
}

void runFleet(std::vector<std::unique_ptr<SimDevice>> &fleet)
{
    std::vector<std::thread> others;
    // Devices from index 1 onward each get their own thread; the first runs on the calling thread.
    for (std::size_t i = 1; i < fleet.size(); ++i)
        others.emplace_back([&device = *fleet[i]] { device.run(stopRequested); });
    fleet.front()->run(stopRequested);
    // Waits until every other device has seen the shared stop flag and left its run.
    for (std::thread &t : others)
        t.join();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SimConfig config;
    try {
        config = SimConfig::fromArguments(app.arguments().mid(1));
        // Help and version are printed, and the program returns 0 without opening any device.
        if (config.request != SimConfig::Request::Run) {
            std::printf("%s\n", config.request == SimConfig::Request::Help
                                    ? qPrintable(SimConfig::usage())
                                    : qPrintable(BuildVersion::programLine("onx-sim")));
            return Ok;
        }
    } catch (const ConfigError &e) {
        std::fprintf(stderr, "onx-sim: %s\n", e.what());
        return BadUsage;
    }

    installSignalHandlers();
    try {
        std::vector<std::unique_ptr<SimDevice>> fleet = openFleet(config);
        // Ready lines appear only after the whole fleet has opened, and the flush sends them at
        // once even when stdout is a block-buffered pipe.
        for (const auto &device : fleet)
            std::printf("%s\n", qPrintable(device->readyLine()));
        std::fflush(stdout);
        runFleet(fleet);
    } catch (const ConfigError &e) {
        std::fprintf(stderr, "onx-sim: %s\n", e.what());
        return BadUsage;
    } catch (const StartError &e) {
        std::fprintf(stderr, "onx-sim: %s\n", e.what());
        return CannotOpen;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "onx-sim: %s\n", e.what());
        return Failure;
    }
    return Ok;
}
