#include "SimServer.h"

#include "ControlChannel.h"
#include "ControlCommands.h"
#include "WriteLog.h"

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
// Short, so that a frame for another unit does not swallow the next request (see receiveForeignRtu).
constexpr int RtuResponseTimeoutUs = 50000;
constexpr int DrainTimeoutUs = 1000;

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
}

void SimServer::openRtu()
{
    if (config.unit > 247)
        throw StartError("an RTU unit identifier must lie from 1 to 247");
    ctx = modbus_new_rtu(config.serialPath.toLocal8Bit().constData(), BaudRate, 'N', 8, 1);
    if (!ctx)
        throw StartError(systemError("cannot create the RTU server for " + config.serialPath).toStdString());
    modbus_set_slave(ctx, config.unit);
    modbus_set_response_timeout(ctx, 0, RtuResponseTimeoutUs);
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

        const int ready = ::poll(fds.data(), fds.size(), PollMs);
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
                    return commands.execute(line);
                });
        }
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
    std::uint8_t request[MODBUS_TCP_MAX_ADU_LENGTH];
    const int rc = modbus_receive(ctx, request);
    if (rc > 0) {
        handleRequest(request, rc);
    } else if (rc == 0) {
        receiveForeignRtu(request);
    } else if (!isRtu() || errno == ECONNRESET || errno == EIO || errno == EBADF) {
        closeLink();
    } else {
        modbus_flush(ctx); // a broken frame on a live line: start afresh with the next one
    }
}

void SimServer::receiveForeignRtu(const std::uint8_t *frame)
{
    // libmodbus passed over a frame whose unit is not its own, and would now take the next frame to
    // arrive within the response time-out as that unit's answer and drop it. Let that wait run out at
    // once, while the client is still waiting for an answer and sends nothing.
    modbus_set_response_timeout(ctx, 0, DrainTimeoutUs);
    std::uint8_t ignored[MODBUS_RTU_MAX_ADU_LENGTH];
    modbus_receive(ctx, ignored);
    modbus_set_response_timeout(ctx, 0, RtuResponseTimeoutUs);

    // The device answers at its changed address too, which libmodbus does not know of.
    const int length = ResponseFrames::rtuRequestLength(frame, MODBUS_RTU_MAX_ADU_LENGTH);
    if (length > 0 && model.answersTo(frame[0]) && ResponseFrames::rtuCrcIsValid(frame, length))
        handleRequest(frame, length);
}

void SimServer::closeLink()
{
    if (isRtu()) {
        if (rtuOpen) {
            std::fprintf(stderr, "onx-sim: serial device %s lost; reopening\n",
                         qPrintable(config.serialPath));
            modbus_close(ctx);
            rtuOpen = false;
            nextReopen = Clock::now() + ReopenInterval;
        }
        return;
    }
    const int fd = linkSocket();
    if (fd >= 0) {
        ::close(fd);
        modbus_set_socket(ctx, -1);
    }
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
    if (faults.isOn(Fault::Silent))
        return;
    if (faults.isOn(Fault::Exception)) {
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
        std::this_thread::sleep_for(std::chrono::milliseconds(config.lateMs));
    if (config.pace)
        pace(request, h);
    if (answerWithFault(request, h))
        return;
    modbus_reply(ctx, request, length, mapping);
}

bool SimServer::answerWithFault(const std::uint8_t *request, int headerLength)
{
    const bool corrupt = faults.isOn(Fault::Corrupt);
    if (!corrupt && !faults.isOn(Fault::Truncate))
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
    if (corrupt)
        bytes = ResponseFrames::corrupted(bytes, headerLength);
    if (faults.isOn(Fault::Truncate))
        bytes = ResponseFrames::truncated(bytes);
    sendRaw(bytes);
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
