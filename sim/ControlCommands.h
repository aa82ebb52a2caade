#pragma once
// The text commands of the control channel, one line in, one line out ("ok ..." or "error ...").
// Applies them to the device model and the fault switches; no I/O. Server thread only.
//   fault NAME on [SECONDS]|once|off   fault off   faults   late-ms MS   trickle-ms MS
//   get input N         get holding N        set input N VALUE
#include <QString>

#include <chrono>

class DeviceModel;
class FaultInjector;

class ControlCommands
{
public:
    ControlCommands(DeviceModel &deviceModel, FaultInjector &faultInjector)
        : model(deviceModel), faults(faultInjector)
    {
    }
    QString execute(const QString &line);

private:
    QString fault(const QStringList &args);
    QString get(const QStringList &args);
    QString set(const QStringList &args);
    // `late-ms MS` or `trickle-ms MS`.
    QString delay(const QStringList &args, std::chrono::milliseconds &target);

    DeviceModel &model;
    FaultInjector &faults;
};
