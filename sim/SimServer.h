#pragma once
// The Modbus transport of the simulator: listens on TCP (one client at a time; a new connection
// replaces the old one) or serves an RTU serial device (reopened when the line goes away), frames the
// requests itself from the bytes that have arrived (so a slow client never blocks the loop), filters
// unit identifiers, applies the transport faults (a trickled answer goes out from the loop, a byte per
// turn, and a TCP cut closes the listening socket until it ends), logs writes and hands requests to the
// DeviceModel. Also serves the control channel. Everything runs in the thread that calls run(); `stop` may be
// set from a signal handler or another thread.
#include "DeviceModel.h"
#include "FaultInjector.h"
#include "ResponseFrames.h"
#include "SimConfig.h"

#include <array>
#include <atomic>
#include <chrono>
#include <modbus.h>
#include <netinet/in.h>
#include <stdexcept>

class ControlChannel;
class ControlCommands;
class WriteLog;

// The transport could not be opened: bad address, busy port, unusable serial device.
class StartError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class SimServer
{
public:
    SimServer(const SimConfig &config, DeviceModel &model, FaultInjector &faults, WriteLog &writeLog,
              ControlCommands &commands, ControlChannel *control);
    ~SimServer();
    SimServer(const SimServer &) = delete;
    SimServer &operator=(const SimServer &) = delete;

    // Throws StartError.
    void open();
    // "ready tcp 127.0.0.1:1502 unit 18" / "ready rtu /dev/pts/3 unit 18", with the port actually bound.
    QString readyLine() const;
    void run(const std::atomic<bool> &stop);

private:
    void openTcp();
    void openRtu();
    bool isRtu() const { return config.transport == SimConfig::Transport::Rtu; }
    int linkSocket() const { return ctx ? modbus_get_socket(ctx) : -1; }
    void acceptClient();
    void receive();
    void takeTcpFrames();
    void takeRtuFrames();
    void takeRtuFrameAfterSilence();
    using Frame = std::array<std::uint8_t, MODBUS_TCP_MAX_ADU_LENGTH>;
    Frame takeFrame(std::size_t length);
    void closeLink();
    void reopenRtu();
    void followTcpCut();
    void sendTrickle();
    int untilTrickle(int wait) const;
    void handleRequest(const std::uint8_t *request, int length);
    void answer(const std::uint8_t *request, int length, int start, const std::vector<Reg::Word> &words,
                std::chrono::steady_clock::time_point now);
    bool answerWithFault(const std::uint8_t *request, int headerLength);
    void fillMapping(const std::uint8_t *request, int headerLength);
    void sendRaw(const ResponseFrames::Bytes &bytes);
    void pace(const std::uint8_t *request, int headerLength) const;

    const SimConfig &config;
    DeviceModel &model;
    FaultInjector &faults;
    WriteLog &writeLog;
    ControlCommands &commands;
    ControlChannel *control;
    modbus_t *ctx = nullptr;
    modbus_mapping_t *mapping = nullptr;
    int listenFd = -1;
    int boundPort = 0;
    in_addr listenAddress{};
    bool rtuOpen = false;
    std::chrono::steady_clock::time_point nextReopen;
    std::vector<std::uint8_t> inbox; // bytes of the request being received
    std::chrono::steady_clock::time_point lastByte;
    ResponseFrames::Bytes trickling; // what is left of a trickled answer
    std::chrono::steady_clock::time_point nextTrickle;
};
