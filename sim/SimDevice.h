#pragma once
// One simulated device with everything it serves from: its settings, faults, model, write log, control
// socket and transport. A fleet is several of these, each run in its own thread.
#include "ControlChannel.h"
#include "ControlCommands.h"
#include "DeviceModel.h"
#include "FaultInjector.h"
#include "SimConfig.h"
#include "SimServer.h"
#include "WriteLog.h"

#include <atomic>
#include <memory>

class SimDevice
{
public:
    // Throws ConfigError for an unknown fault name, StartError when the transport or control socket
    // cannot be opened, std::runtime_error for an unusable write log.
    explicit SimDevice(const SimConfig &config);
    SimDevice(const SimDevice &) = delete;
    SimDevice &operator=(const SimDevice &) = delete;

    QString readyLine() const { return server.readyLine(); }
    void run(const std::atomic<bool> &stop) { server.run(stop); }

private:
    const SimConfig config;
    FaultInjector faults;
    DeviceModel model;
    WriteLog writeLog;
    ControlCommands commands;
    std::unique_ptr<ControlChannel> control;
    SimServer server;
};
