#pragma once
// The Modbus transport of the simulator: listens on TCP (one client at a time; a new connection
// replaces the old one) or serves an RTU serial device (reopened when the line goes away), frames the
// requests itself from the bytes that have arrived (so a slow client never blocks the loop), filters
// unit identifiers, builds the answers (exceptions included) and applies the transport faults (a trickled
// answer goes out a byte per loop turn, and a TCP cut closes the listening socket until it ends), logs
// writes and hands requests to the DeviceModel. Answers leave through a bounded non-blocking outbox,
// so a client that does not read them holds up nobody. Also serves the control channel. Everything
// runs in the thread that calls run(); `stop` may be set from a signal handler or another thread.
#include "DeviceModel.h"
#include "FaultInjector.h"
#include "Outbox.h"
#include "ResponseFrames.h"
#include "SimConfig.h"
#include "StartError.h"

#include <array>
#include <atomic>
#include <chrono>
#include <modbus.h>
#include <netinet/in.h>

class ControlChannel;
class ControlCommands;
class WriteLog;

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
    // Large enough for either transport's longest ADU; each transport frames to its own limit.
    using Frame = std::array<std::uint8_t, ResponseFrames::TcpMaxAdu>;
    // A request longer than any ADU: the head is kept to answer it, the rest dropped as it arrives.
    struct Overlong
    {
        Frame head{};
        int headLength = 0;
        std::size_t remaining = 0;
        std::uint16_t crc = 0xFFFF; // RTU: over the whole frame, 0 when its CRC holds
    };

    void openTcp();
    void openRtu();
    bool isRtu() const { return config.transport == SimConfig::Transport::Rtu; }
    int headerLength() const { return isRtu() ? 1 : 7; }
    int linkSocket() const { return ctx ? modbus_get_socket(ctx) : -1; }
    void acceptClient();
    void serveLink(short events);
    void receive();
    void takeTcpFrames();
    void takeRtuFrames();
    void takeRtuFrameAfterSilence();
    void beginOverlong(std::size_t length, int headLength);
    bool skipOverlong();
    Frame takeFrame(std::size_t length);
    void closeLink();
    void reopenRtu();
    void followTcpCut();
    void sendTrickle();
    int untilTrickle(int wait) const;
    void handleRequest(const Frame &request, int length, bool overlong);
    void answer(const Frame &request, int exception, const std::vector<Reg::Word> &words,
                std::chrono::steady_clock::time_point now);
    ResponseFrames::Bytes goodAnswer(const Frame &request, const std::vector<Reg::Word> &words,
                                     std::chrono::steady_clock::time_point now);
    ResponseFrames::Bytes withTransportFaults(ResponseFrames::Bytes bytes) const;
    void send(const ResponseFrames::Bytes &bytes);
    bool flushOutbox();
    void pace(std::size_t answerLength) const;

    const SimConfig &config;
    DeviceModel &model;
    FaultInjector &faults;
    WriteLog &writeLog;
    ControlCommands &commands;
    ControlChannel *control;
    modbus_t *ctx = nullptr;
    int listenFd = -1;
    int boundPort = 0;
    in_addr listenAddress{};
    bool rtuOpen = false;
    std::chrono::steady_clock::time_point nextReopen;
    std::vector<std::uint8_t> inbox; // bytes received and not yet framed
    std::chrono::steady_clock::time_point lastByte;
    Overlong overlong;
    Outbox outbox;
    ResponseFrames::Bytes trickling; // what is left of a trickled answer
    std::chrono::steady_clock::time_point nextTrickle;
};
