// onx-sim: a Modbus server that behaves like the gas-quality sensor, for tests and demonstrations.
// See README.md in this folder.
#include "BuildVersion.h"
#include "ControlChannel.h"
#include "ControlCommands.h"
#include "DeviceModel.h"
#include "FaultInjector.h"
#include "SimConfig.h"
#include "SimServer.h"
#include "WriteLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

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
    std::signal(SIGPIPE, SIG_IGN);
}

enum ExitCode
{
    Ok = 0,
    Failure = 1,
    BadUsage = 2,
    CannotOpen = 3
};

void switchOnFaults(const QStringList &names, FaultInjector &faults)
{
    for (const QString &name : names) {
        const auto fault = FaultInjector::fromName(name);
        if (!fault)
            throw ConfigError(QString("unknown fault \"%1\"; known: %2")
                                  .arg(name, FaultInjector::names().join(' '))
                                  .toStdString());
        faults.set(*fault, true);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SimConfig config;
    FaultInjector faults;
    try {
        config = SimConfig::fromArguments(app.arguments().mid(1));
        if (config.request != SimConfig::Request::Run) {
            std::printf("%s\n", config.request == SimConfig::Request::Help
                                    ? qPrintable(SimConfig::usage())
                                    : qPrintable(BuildVersion::programLine("onx-sim")));
            return Ok;
        }
        switchOnFaults(config.faults, faults);
        faults.lateDelay = std::chrono::milliseconds(config.lateMs);
    } catch (const ConfigError &e) {
        std::fprintf(stderr, "onx-sim: %s\n", e.what());
        return BadUsage;
    }

    installSignalHandlers();
    try {
        DeviceModel model(config, DeviceModel::Clock::now(), QDateTime::currentDateTime());
        WriteLog writeLog(config.writeLogPath);
        ControlCommands commands(model, faults);
        std::unique_ptr<ControlChannel> control;
        if (!config.controlPath.isEmpty())
            control = std::make_unique<ControlChannel>(config.controlPath);
        SimServer server(config, model, faults, writeLog, commands, control.get());
        server.open();
        std::printf("%s\n", qPrintable(server.readyLine()));
        std::fflush(stdout);
        server.run(stopRequested);
    } catch (const StartError &e) {
        std::fprintf(stderr, "onx-sim: %s\n", e.what());
        return CannotOpen;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "onx-sim: %s\n", e.what());
        return Failure;
    }
    return Ok;
}
