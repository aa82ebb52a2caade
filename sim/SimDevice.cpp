/*
 * Builds one device from its settings. Members are initialised in declaration order, so each part
 * exists before the next takes it; the server comes last and the constructor then opens it.
 */
#include "SimDevice.h"

namespace {

FaultInjector faultsOf(const SimConfig &config)
{
    FaultInjector faults;
    for (const QString &name : config.faults) {
        const auto fault = FaultInjector::fromName(name);
        // An unknown name stops start-up, listing every known one.
        if (!fault)
            throw ConfigError(QString("unknown fault \"%1\"; known: %2")
                                  .arg(name, FaultInjector::names().join(' '))
                                  .toStdString());
        faults.set(*fault, true);
    }
    faults.lateDelay = std::chrono::milliseconds(config.lateMs);
    return faults;
}

} // namespace

SimDevice::SimDevice(const SimConfig &cfg)
    : config(cfg), faults(faultsOf(config)),
      model(config, DeviceModel::Clock::now(), QDateTime::currentDateTime()), writeLog(config.writeLogPath),
      commands(model, faults),
      control(config.controlPath.isEmpty() ? nullptr : std::make_unique<ControlChannel>(config.controlPath)),
      server(config, model, faults, writeLog, commands, control.get())
{
    server.open();
}
