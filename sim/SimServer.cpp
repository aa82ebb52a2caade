#include "SimServer.h"

#include "ControlChannel.h"
#include "ControlCommands.h"
#include "WriteLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
constexpr std::size_t TcpHeaderLength = 7;
constexpr int RtuWriteHeadLength = 7; // unit, function, start, count, byte count

QString systemError(const QString &what)
{
    return what + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

int word(const std::uint8_t *p)
{
    return (p[0] << 8) | p[1];
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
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
}

void SimServer::open()
{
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
    setNonBlocking(linkSocket());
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
            fds.push_back({link, static_cast<short>(POLLIN | (outbox.empty() ? 0 : POLLOUT)), 0});
        if (listenFd >= 0)
            fds.push_back({listenFd, POLLIN, 0});
        const std::vector<int> controlFds = control ? control->fds() : std::vector<int>{};
        for (int fd : controlFds)
            fds.push_back({fd, POLLIN, 0});

        const bool midFrame = !inbox.empty() || overlong.remaining > 0;
        const int wait = untilTrickle(isRtu() && midFrame ? RtuSilenceMs : PollMs);
        const int ready = ::poll(fds.data(), fds.size(), wait);
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(systemError("poll").toStdString());
        for (const pollfd &p : fds) {
            if (!p.revents)
                continue;
            if (p.fd == link)
                serveLink(p.revents);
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
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    closeLink(); // the newest client wins; a dropped one may not have told us yet
    modbus_set_socket(ctx, fd);
}

void SimServer::serveLink(short events)
{
    if ((events & POLLOUT) && !flushOutbox())
        return;
    if (events & POLLIN)
        receive();
    else if (events & (POLLHUP | POLLERR | POLLNVAL))
        closeLink(); // hang-up or error without data
}

void SimServer::receive()
{
    // Only the bytes that are there: a client that sends a frame slowly never holds up the loop, the
    // control channel or the next client.
    std::uint8_t bytes[512];
    const ssize_t n = ::read(linkSocket(), bytes, sizeof bytes);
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
    while (overlong.remaining == 0 || skipOverlong()) {
        if (inbox.size() < TcpHeaderLength + 1)
            return;
        const int following = word(inbox.data() + 4);
        if (following < 2) {
            closeLink(); // not Modbus TCP: nothing after it can be framed
            return;
        }
        const std::size_t length = 6 + static_cast<std::size_t>(following);
        if (length > ResponseFrames::TcpMaxAdu) {
            beginOverlong(length, static_cast<int>(TcpHeaderLength) + 1);
            continue;
        }
        if (inbox.size() < length)
            return;
        handleRequest(takeFrame(length), static_cast<int>(length), false);
    }
}

void SimServer::takeRtuFrames()
{
    while (overlong.remaining == 0 || skipOverlong()) {
        const int length = ResponseFrames::rtuRequestLength(inbox.data(), static_cast<int>(inbox.size()));
        if (length == 0) {
            if (inbox.size() > ResponseFrames::RtuMaxAdu)
                inbox.clear(); // longer than any frame and still no silence: out of step
            return;            // incomplete, or a function whose frame only silence can end
        }
        if (length > ResponseFrames::RtuMaxAdu) {
            beginOverlong(static_cast<std::size_t>(length), RtuWriteHeadLength);
            continue;
        }
        if (static_cast<std::size_t>(length) > inbox.size())
            return;
        if (!ResponseFrames::rtuCrcIsValid(inbox.data(), length)) {
            inbox.clear(); // out of step: start afresh with the next frame
            return;
        }
        handleRequest(takeFrame(static_cast<std::size_t>(length)), length, false);
    }
}

void SimServer::takeRtuFrameAfterSilence()
{
    if ((inbox.empty() && overlong.remaining == 0) ||
        Clock::now() - lastByte < std::chrono::milliseconds(RtuSilenceMs))
        return;
    overlong = Overlong{}; // it ended short of what it claimed
    const std::size_t length = std::min<std::size_t>(inbox.size(), ResponseFrames::RtuMaxAdu);
    const Frame frame = takeFrame(length);
    inbox.clear();
    if (ResponseFrames::rtuCrcIsValid(frame.data(), static_cast<int>(length)))
        handleRequest(frame, static_cast<int>(length), false); // another function: an exception answer
}

void SimServer::beginOverlong(std::size_t length, int headLength)
{
    overlong = Overlong{};
    std::copy_n(inbox.begin(), headLength, overlong.head.begin());
    overlong.headLength = headLength;
    overlong.remaining = length;
    if (!isRtu())
        handleRequest(overlong.head, headLength, true); // the MBAP length is trusted: answer at once
}

bool SimServer::skipOverlong()
{
    const std::size_t n = std::min(overlong.remaining, inbox.size());
    overlong.crc = ResponseFrames::crc16(inbox.data(), static_cast<int>(n), overlong.crc);
    inbox.erase(inbox.begin(), inbox.begin() + static_cast<long>(n));
    overlong.remaining -= n;
    if (overlong.remaining > 0)
        return false;
    if (isRtu() && overlong.crc == 0)
        handleRequest(overlong.head, overlong.headLength, true); // an RTU frame counts once its CRC holds
    return true;
}

SimServer::Frame SimServer::takeFrame(std::size_t length)
{
    // Zero beyond the frame, so that short requests read as counts of 0, not as foreign memory.
    Frame frame{};
    std::copy_n(inbox.begin(), std::min(length, frame.size()), frame.begin());
    inbox.erase(inbox.begin(), inbox.begin() + static_cast<long>(length));
    return frame;
}

void SimServer::closeLink()
{
    inbox.clear();
    outbox.clear();
    trickling.clear();
    overlong = Overlong{};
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
        setNonBlocking(linkSocket());
        rtuOpen = true;
        std::fprintf(stderr, "onx-sim: serial device %s reopened\n", qPrintable(config.serialPath));
    } else {
        nextReopen = Clock::now() + ReopenInterval;
    }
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

void SimServer::handleRequest(const Frame &request, int length, bool isOverlong)
{
    const int h = headerLength();
    const int unit = request[static_cast<std::size_t>(h - 1)];
    if (!model.answersTo(unit))
        return; // silence, as on a bus where another device would answer

    const auto now = Clock::now();
    faults.expire(now); // requests queued behind a late answer come after a timed fault may have run out
    model.update(now);
    const std::uint8_t *pdu = request.data() + h;
    const int pduLength = length - h - (isRtu() ? 2 : 0);
    const int exception =
        isOverlong ? ResponseFrames::overlongException(pdu[0])
                   : ResponseFrames::exceptionFor(pdu, pduLength, Reg::InputCount, DeviceModel::HoldingSpace);
    const bool wellFormedWrite =
        pdu[0] == Reg::FnWriteMultiple && (exception == 0 || exception == ResponseFrames::IllegalDataAddress);
    std::vector<Reg::Word> words;
    if (wellFormedWrite) {
        for (int i = 0; i < word(pdu + 3); ++i)
            words.push_back(static_cast<Reg::Word>(word(pdu + 6 + 2 * i)));
        writeLog.record(pdu[0], unit, word(pdu + 1), words);
    }
    answer(request, exception, exception == 0 ? words : std::vector<Reg::Word>{}, now);
    faults.requestHandled();
}

void SimServer::answer(const Frame &request, int exception, const std::vector<Reg::Word> &words,
                       Clock::time_point now)
{
    if (faults.isOn(Fault::Silent))
        return;
    const int h = headerLength();
    if (faults.isOn(Fault::Exception))
        exception = ResponseFrames::ServerFailure; // and the write is not applied
    const ResponseFrames::Bytes bytes =
        withTransportFaults(exception ? ResponseFrames::exception(request.data(), h, exception)
                                      : goodAnswer(request, words, now));
    if (faults.isOn(Fault::Late))
        std::this_thread::sleep_for(faults.lateDelay); // the device itself is slow: everything waits
    if (config.pace)
        pace(bytes.size());
    if (faults.isOn(Fault::Trickle)) {
        // A new answer replaces what is left of an earlier one: the device has moved on.
        trickling = bytes;
        nextTrickle = Clock::now() + faults.trickleGap;
        return;
    }
    send(bytes);
    if (faults.isOn(Fault::Duplicate))
        send(bytes);
}

ResponseFrames::Bytes SimServer::goodAnswer(const Frame &request, const std::vector<Reg::Word> &words,
                                            Clock::time_point now)
{
    const int h = headerLength();
    const std::uint8_t *pdu = request.data() + h;
    const int start = word(pdu + 1);
    if (!words.empty())
        model.write(start, words, now); // a refused protected write is answered all the same
    if (pdu[0] != Reg::FnReadInput)
        return ResponseFrames::answer(request.data(), h, model.holdings().data());
    model.noteReadRequest(now);
    const bool coversSerial =
        start <= Reg::Input::SerialNumber && start + word(pdu + 3) > Reg::Input::SerialNumber;
    const DeviceModel::InputRegisters inputs = model.servedInputs(faults, coversSerial);
    return ResponseFrames::answer(request.data(), h, inputs.data());
}

ResponseFrames::Bytes SimServer::withTransportFaults(ResponseFrames::Bytes bytes) const
{
    const int h = headerLength();
    if (faults.isOn(Fault::WrongUnit))
        bytes = ResponseFrames::fromOtherUnit(bytes, h);
    if (faults.isOn(Fault::WrongFunction))
        bytes = ResponseFrames::fromOtherFunction(bytes, h);
    if (faults.isOn(Fault::WrongLength))
        bytes = ResponseFrames::shortened(bytes, h);
    if (faults.isOn(Fault::Corrupt))
        bytes = ResponseFrames::corrupted(bytes, h);
    if (faults.isOn(Fault::Truncate))
        bytes = ResponseFrames::truncated(bytes);
    return bytes;
}

void SimServer::send(const ResponseFrames::Bytes &bytes)
{
    if (outbox.push(bytes)) {
        flushOutbox();
        return;
    }
    if (isRtu())
        return; // nobody reads the line: the answer is lost, as on a bus
    std::fprintf(stderr, "onx-sim: the TCP client does not read its answers; dropping it\n");
    closeLink();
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
    send(next); // behind whatever the outbox still holds, so bytes keep their order
}

bool SimServer::flushOutbox()
{
    if (outbox.flush(linkSocket()))
        return true;
    closeLink();
    return false;
}

void SimServer::pace(std::size_t answerLength) const
{
    // The RTU frame of this answer: unit and CRC in place of the MBAP header.
    const long long bytes = static_cast<long long>(answerLength) - (isRtu() ? 0 : 4);
    std::this_thread::sleep_for(std::chrono::microseconds(1000000LL * bytes * BitsPerByte / BaudRate));
}
