#include "SimServer.h"

#include "ControlChannel.h"
#include "ControlCommands.h"
#include "WriteLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int BaudRate = 19200;
constexpr int BitsPerByte = 10; // start, 8 data, stop
constexpr int PollMs = 100;
constexpr auto ReopenInterval = std::chrono::milliseconds(500);
// An RTU frame ends with silence on the line; what is left after this much silence is taken as a whole
// (and usually dropped for its CRC).
constexpr int RtuSilenceMs = 20;
constexpr int TcpHeaderLength = 7;
constexpr int MaxTcpLength = 254; // unit identifier and PDU

QString systemError(const QString &what)
{
    return what + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

int word(const std::uint8_t *p)
{
    return (p[0] << 8) | p[1];
}

} // namespace

SimServer::SimServer(const SimConfig &cfg, DeviceModel &m, FaultInjector &f, WriteLog &log,
                     ControlCommands &cmds, ControlChannel *ctl)
    : config(cfg), model(m), faults(f), writeLog(log), commands(cmds), control(ctl)
{
}

SimServer::~SimServer()
{
    if (ctx) {
        if (isRtu()) {
            if (rtuOpen)
                modbus_close(ctx);
        } else {
            closeLink();
        }
        modbus_free(ctx);
    }
    if (listenFd >= 0)
        ::close(listenFd);
    if (mapping)
        modbus_mapping_free(mapping);
}

void SimServer::open()
{
    mapping = modbus_mapping_new_start_address(0, 0, 0, 0, 0, DeviceModel::HoldingSpace, 0, Reg::InputCount);
    if (!mapping)
        throw StartError(systemError("cannot allocate the register mapping").toStdString());
    if (isRtu())
        openRtu();
    else
        openTcp();
}

void SimServer::openTcp()
{
    QString host = config.host == "localhost" ? QString("127.0.0.1") : config.host;
    in_addr probe{};
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &probe) != 1)
        throw StartError(QString("bad TCP address \"%1\": give an IPv4 address such as 127.0.0.1")
                             .arg(config.host)
                             .toStdString());
    ctx = modbus_new_tcp(host.toLatin1().constData(), config.port);
    if (!ctx)
        throw StartError(systemError("cannot create the TCP server").toStdString());
    listenFd = modbus_tcp_listen(ctx, 1);
    if (listenFd < 0)
        throw StartError(
            systemError(QString("cannot listen on %1:%2").arg(host).arg(config.port)).toStdString());
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&bound), &size);
    boundPort = ntohs(bound.sin_port);
    listenAddress = probe;
}

void SimServer::openRtu()
{
    if (config.unit > 247)
        throw StartError("an RTU unit identifier must lie from 1 to 247");
    ctx = modbus_new_rtu(config.serialPath.toLocal8Bit().constData(), BaudRate, 'N', 8, 1);
    if (!ctx)
        throw StartError(systemError("cannot create the RTU server for " + config.serialPath).toStdString());
    modbus_set_slave(ctx, config.unit);
    if (modbus_connect(ctx) < 0)
        throw StartError(systemError("cannot open the serial device " + config.serialPath).toStdString());
    rtuOpen = true;
}

QString SimServer::readyLine() const
{
    const QString where =
        isRtu() ? "rtu " + config.serialPath : QString("tcp %1:%2").arg(config.host).arg(boundPort);
    return QString("ready %1 unit %2").arg(where).arg(config.unit);
}

void SimServer::run(const std::atomic<bool> &stop)
{
    while (!stop.load()) {
        std::vector<pollfd> fds;
        const int link = isRtu() ? (rtuOpen ? linkSocket() : -1) : linkSocket();
        if (link >= 0)
            fds.push_back({link, POLLIN, 0});
        if (listenFd >= 0)
            fds.push_back({listenFd, POLLIN, 0});
        const std::vector<int> controlFds = control ? control->fds() : std::vector<int>{};
        for (int fd : controlFds)
            fds.push_back({fd, POLLIN, 0});

        const int wait = untilTrickle(isRtu() && !inbox.empty() ? RtuSilenceMs : PollMs);
        const int ready = ::poll(fds.data(), fds.size(), wait);
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(systemError("poll").toStdString());
        for (const pollfd &p : fds) {
            if (!p.revents)
                continue;
            if (p.fd == link && (p.revents & POLLIN))
                receive();
            else if (p.fd == link)
                closeLink(); // hang-up or error without data
            else if (p.fd == listenFd)
                acceptClient();
            else
                control->onReadable(p.fd, [this](const QString &line) {
                    model.update(Clock::now());
                    const QString reply = commands.execute(line);
                    followTcpCut(); // a cut has begun or ended by the time the reply says "ok"
                    return reply;
                });
        }
        faults.expire(Clock::now());
        sendTrickle();
        followTcpCut();
        if (isRtu())
            takeRtuFrameAfterSilence();
        if (isRtu() && !rtuOpen && Clock::now() >= nextReopen)
            reopenRtu();
    }
}

void SimServer::acceptClient()
{
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    closeLink(); // the newest client wins; a dropped one may not have told us yet
    modbus_set_socket(ctx, fd);
}

void SimServer::receive()
{
    // Only the bytes that are there: a client that sends a frame slowly never holds up the loop, the
    // control channel or the next client.
    std::uint8_t bytes[512];
    const ssize_t n = isRtu() ? ::read(linkSocket(), bytes, sizeof bytes)
                              : ::recv(linkSocket(), bytes, sizeof bytes, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        closeLink();
        return;
    }
    if (n < 0)
        return;
    inbox.insert(inbox.end(), bytes, bytes + n);
    lastByte = Clock::now();
    if (isRtu())
        takeRtuFrames();
    else
        takeTcpFrames();
}

void SimServer::takeTcpFrames()
{
    // The MBAP length tells where each request ends, whatever its function fields claim.
    while (inbox.size() >= TcpHeaderLength) {
        const int following = word(inbox.data() + 4);
        if (following < 2 || following > MaxTcpLength) {
            closeLink(); // not Modbus TCP: nothing after it can be framed
            return;
        }
        const std::size_t length = 6 + static_cast<std::size_t>(following);
        if (inbox.size() < length)
            return;
        const Frame frame = takeFrame(length);
        handleRequest(frame.data(), static_cast<int>(length));
    }
}

void SimServer::takeRtuFrames()
{
    for (;;) {
        const int length = ResponseFrames::rtuRequestLength(inbox.data(), static_cast<int>(inbox.size()));
        if (length == 0 || static_cast<std::size_t>(length) > inbox.size())
            return; // incomplete, or a function whose frame only silence can end
        if (!ResponseFrames::rtuCrcIsValid(inbox.data(), length)) {
            inbox.clear(); // out of step: start afresh with the next frame
            return;
        }
        const Frame frame = takeFrame(static_cast<std::size_t>(length));
        handleRequest(frame.data(), length);
    }
}

void SimServer::takeRtuFrameAfterSilence()
{
    if (inbox.empty() || Clock::now() - lastByte < std::chrono::milliseconds(RtuSilenceMs))
        return;
    const int length = static_cast<int>(std::min<std::size_t>(inbox.size(), MODBUS_RTU_MAX_ADU_LENGTH));
    const Frame frame = takeFrame(static_cast<std::size_t>(length));
    inbox.clear();
    if (ResponseFrames::rtuCrcIsValid(frame.data(), length))
        handleRequest(frame.data(), length); // another function: an exception answer
}

SimServer::Frame SimServer::takeFrame(std::size_t length)
{
    // Zero beyond the frame, so that short requests read as counts of 0, not as foreign memory.
    Frame frame{};
    std::copy(inbox.begin(), inbox.begin() + static_cast<long>(length), frame.begin());
    inbox.erase(inbox.begin(), inbox.begin() + static_cast<long>(length));
    return frame;
}

void SimServer::closeLink()
{
    if (isRtu()) {
        if (rtuOpen) {
            std::fprintf(stderr, "onx-sim: serial device %s lost; reopening\n",
                         qPrintable(config.serialPath));
            modbus_close(ctx);
            rtuOpen = false;
            inbox.clear();
            trickling.clear();
            nextReopen = Clock::now() + ReopenInterval;
        }
        return;
    }
    const int fd = linkSocket();
    if (fd >= 0) {
        ::close(fd);
        modbus_set_socket(ctx, -1);
    }
    inbox.clear();
    trickling.clear();
}

void SimServer::followTcpCut()
{
    if (isRtu())
        return;
    const bool cut = faults.isOn(Fault::TcpCut);
    if (cut && listenFd >= 0) {
        closeLink();
        ::close(listenFd);
        listenFd = -1;
        return;
    }
    if (cut || listenFd >= 0)
        return;
    // Listening again on the same port; should it still be taken, the next turn tries again.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(boundPort));
    address.sin_addr = listenAddress;
    if (fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0)
        listenFd = fd;
    else if (fd >= 0)
        ::close(fd);
}

int SimServer::untilTrickle(int wait) const
{
    if (trickling.empty())
        return wait;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextTrickle - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, wait));
}

void SimServer::sendTrickle()
{
    if (trickling.empty() || Clock::now() < nextTrickle)
        return;
    const ResponseFrames::Bytes next{trickling.front()};
    trickling.erase(trickling.begin());
    nextTrickle = Clock::now() + faults.trickleGap;
    sendRaw(next);
}

void SimServer::reopenRtu()
{
    if (modbus_connect(ctx) == 0) {
        rtuOpen = true;
        std::fprintf(stderr, "onx-sim: serial device %s reopened\n", qPrintable(config.serialPath));
    } else {
        nextReopen = Clock::now() + ReopenInterval;
    }
}

void SimServer::handleRequest(const std::uint8_t *request, int length)
{
    const int h = modbus_get_header_length(ctx);
    const int unit = request[h - 1];
    const int function = request[h];
    if (!model.answersTo(unit))
        return; // silence, as on a bus where another device would answer

    const auto now = Clock::now();
    faults.expire(now); // requests queued behind a late answer come after a timed fault may have run out
    model.update(now);
    std::vector<Reg::Word> words;
    const int start = word(request + h + 1);
    const int count = word(request + h + 3);
    if (function == Reg::FnWriteMultiple && count >= 1 && count <= MODBUS_MAX_WRITE_REGISTERS &&
        request[h + 5] == 2 * count && h + 6 + 2 * count <= length) {
        for (int i = 0; i < count; ++i)
            words.push_back(static_cast<Reg::Word>(word(request + h + 6 + 2 * i)));
        writeLog.record(function, unit, start, words);
    }
    answer(request, length, start, words, now);
    faults.requestHandled();
}

void SimServer::answer(const std::uint8_t *request, int length, int start,
                       const std::vector<Reg::Word> &words, Clock::time_point now)
{
    const int h = modbus_get_header_length(ctx);
    const int function = request[h];
    if (faults.isOn(Fault::Silent))
        return;
    const int copies = faults.isOn(Fault::Duplicate) ? 2 : 1;
    if (faults.isOn(Fault::Exception)) {
        for (int i = 0; i < copies; ++i)
            modbus_reply_exception(ctx, request, MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE);
        return;
    }
    if (function != Reg::FnReadHolding && function != Reg::FnReadInput && function != Reg::FnWriteMultiple) {
        modbus_reply_exception(ctx, request, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
        return;
    }
    if (!words.empty())
        model.write(start, words, now); // a refused protected write is answered all the same
    fillMapping(request, h);
    if (faults.isOn(Fault::Late))
        std::this_thread::sleep_for(faults.lateDelay); // the device itself is slow: everything waits
    if (config.pace)
        pace(request, h);
    for (int i = 0; i < copies; ++i)
        if (!answerWithFault(request, h))
            modbus_reply(ctx, request, length, mapping);
}

bool SimServer::answerWithFault(const std::uint8_t *request, int headerLength)
{
    const bool corrupt = faults.isOn(Fault::Corrupt);
    const bool otherUnit = faults.isOn(Fault::WrongUnit);
    const bool trickle = faults.isOn(Fault::Trickle);
    if (!corrupt && !otherUnit && !trickle && !faults.isOn(Fault::Truncate))
        return false;
    const std::uint8_t *pdu = request + headerLength;
    const int start = word(pdu + 1);
    const int count = word(pdu + 3);
    const bool isRead = pdu[0] != Reg::FnWriteMultiple;
    const int space = pdu[0] == Reg::FnReadInput ? Reg::InputCount : DeviceModel::HoldingSpace;
    if (isRead && (count < 1 || count > MODBUS_MAX_READ_REGISTERS || start + count > space))
        return false; // libmodbus answers it with an exception
    const std::uint16_t *registers =
        pdu[0] == Reg::FnReadInput ? mapping->tab_input_registers : mapping->tab_registers;
    ResponseFrames::Bytes bytes = ResponseFrames::answer(request, headerLength, registers);
    if (otherUnit)
        bytes = ResponseFrames::fromOtherUnit(bytes, headerLength);
    if (corrupt)
        bytes = ResponseFrames::corrupted(bytes, headerLength);
    if (faults.isOn(Fault::Truncate))
        bytes = ResponseFrames::truncated(bytes);
    if (trickle) {
        // A new answer replaces what is left of an earlier one: the device has moved on.
        trickling = bytes;
        nextTrickle = Clock::now() + faults.trickleGap;
    } else {
        sendRaw(bytes);
    }
    return true;
}

void SimServer::fillMapping(const std::uint8_t *request, int headerLength)
{
    const std::uint8_t *pdu = request + headerLength;
    const int start = word(pdu + 1);
    const int count = word(pdu + 3);
    const bool coversSerial = pdu[0] == Reg::FnReadInput && start <= Reg::Input::SerialNumber &&
                              start + count > Reg::Input::SerialNumber;
    const DeviceModel::InputRegisters inputs = model.servedInputs(faults, coversSerial);
    std::copy(inputs.begin(), inputs.end(), mapping->tab_input_registers);
    const DeviceModel::HoldingRegisters &holding = model.holdings();
    std::copy(holding.begin(), holding.end(), mapping->tab_registers);
}

void SimServer::sendRaw(const ResponseFrames::Bytes &bytes)
{
    const int fd = linkSocket();
    const ssize_t sent = isRtu() ? ::write(fd, bytes.data(), bytes.size())
                                 : ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0)
        closeLink();
}

void SimServer::pace(const std::uint8_t *request, int headerLength) const
{
    const int bytes = ResponseFrames::rtuAnswerLength(request, headerLength);
    std::this_thread::sleep_for(std::chrono::microseconds(1000000LL * bytes * BitsPerByte / BaudRate));
}
