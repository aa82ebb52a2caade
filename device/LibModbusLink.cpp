/*
 * Wraps a libmodbus context as an RTU or TCP link whose reads and writes go through FrameExchange
 * against a deadline for each transaction. Every transaction goes through transact: reopen if
 * needed, select the unit, clear stale input, run the exchange, then classify any failure and
 * resynchronise. An RTU link keeps sentAt, answeredAt, owedUntil and owedUnit so that a late or
 * repeated answer is drained rather than read as the next request's answer. A TCP link reconnects
 * after any failure other than an exception answer. Diagnostics and the traffic monitor are
 * optional, and each use checks for null.
 */
#include "LibModbusLink.h"

#include "FrameExchange.h"
#include "SerialPortName.h"
#include "TrafficMonitor.h"

#include <modbus.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

bool isExceptionAnswer(int error)
{
    // The Modbus exception codes as libmodbus maps them onto errno: the device sent a well-formed
    // refusal.
    return error >= EMBXILFUN && error <= EMBXGTAR;
}

bool isBadAnswer(int error)
{
    // An answer came but could not be taken; EMBMDATA is also set by FrameExchange before sending,
    // for a register count out of range.
    return error == EMBBADCRC || error == EMBBADDATA || error == EMBBADEXC || error == EMBUNKEXC ||
           error == EMBMDATA || error == EMBBADSLAVE;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(modbus_strerror(error));
}

// Whether `fd` has bytes by `until` (checked at least once, also when `until` has passed).
bool readableBy(int fd, std::chrono::steady_clock::time_point until)
{
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        // A deadline already past is clamped to 0, so poll still checks once without waiting.
        const int rc = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left)));
        // EINTR retries with the time recomputed; any other poll error reads as nothing readable.
        if (rc >= 0 || errno != EINTR)
            return rc > 0;
    }
}

} // namespace

std::unique_ptr<LibModbusLink> LibModbusLink::rtu(const QString &port, int baud,
                                                  std::chrono::milliseconds timeout)
{
    modbus_t *ctx = modbus_new_rtu(modbus_serial_device(port).toLocal8Bit().constData(), baud, 'N', 8, 1);
    // The link is built even when the context is null, so the caller gets an object that carries
    // the error, with open left false.
    std::unique_ptr<LibModbusLink> link(new LibModbusLink(ctx, Kind::Rtu, timeout, baud));
    if (!ctx)
        link->lastOpenError = errorText(errno);
    else
        link->open = link->connectContext();
    return link;
}

std::unique_ptr<LibModbusLink> LibModbusLink::tcp(const QString &host, const QString &port,
                                                  std::chrono::milliseconds timeout)
{
    modbus_t *ctx = modbus_new_tcp_pi(host.toLocal8Bit().constData(), port.toLocal8Bit().constData());
    // A baud of 0 adds no wire time to deadline().
    std::unique_ptr<LibModbusLink> link(new LibModbusLink(ctx, Kind::Tcp, timeout, 0));
    if (!ctx)
        link->lastOpenError = errorText(errno);
    else
        link->open = link->connectContext();
    return link;
}

LibModbusLink::LibModbusLink(modbus_t *context, Kind linkKind, std::chrono::milliseconds replyTimeout,
                             int baudRate)
    : ctx(context), kind(linkKind), timeout(replyTimeout), baud(baudRate)
{
    if (context)
        setTimeouts(replyTimeout);
}

void LibModbusLink::setTimeouts(std::chrono::milliseconds t)
{
    // For example, 1500 ms becomes 1,500,000 µs, which is passed as 1 s and 500,000 µs; the same
    // value serves as both the response and the byte time-out.
    const auto usec = static_cast<uint32_t>(std::chrono::microseconds(t).count());
    modbus_set_response_timeout(ctx, usec / 1000000, usec % 1000000);
    modbus_set_byte_timeout(ctx, usec / 1000000, usec % 1000000);
}

std::chrono::milliseconds LibModbusLink::deadline() const
{
    constexpr long long bitsPerByte = 10; // start, 8 data, stop
    // libmodbus's RTU maximum frame is 256 bytes: at 9600 baud this gives 256·10·1000/9600 = 266
    // ms, added to the reply time-out and the margin.
    const long long wireMs = baud > 0 ? MODBUS_RTU_MAX_ADU_LENGTH * bitsPerByte * 1000 / baud : 0;
    return timeout + std::chrono::milliseconds(wireMs) + deadlineMargin;
}

LibModbusLink::~LibModbusLink()
{
    if (!ctx)
        return;
    // The context is closed only if it is open, but it is always freed.
    if (open)
        modbus_close(ctx);
    modbus_free(ctx);
}

bool LibModbusLink::connectContext()
{
    if (modbus_connect(ctx) != 0) {
        lastOpenError = errorText(errno);
        return false;
    }
    if (kind == Kind::Rtu)
        drain(Clock::now()); // answers meant for an earlier session may still be in the port or on their way
    return true;
}

void LibModbusLink::drain(Clock::time_point until)
{
    const int fd = modbus_get_socket(ctx);
    // The drain ends at most DrainLimit after the later of `until` and now, even if bytes keep
    // coming.
    const auto limit = std::max(until, Clock::now()) + DrainLimit;
    auto lastByte = Clock::now();
    std::uint8_t bytes[MODBUS_RTU_MAX_ADU_LENGTH];
    std::vector<std::uint8_t> dropped; // for the traffic monitor
    for (;;) {
        // Each wait runs to the later of `until` and a quiet gap after the last byte. With `until`
        // set to now, the drain ends as soon as the line has been silent for QuietGap.
        const auto end = std::min(limit, std::max(until, lastByte + QuietGap));
        if (Clock::now() >= end || !readableBy(fd, end))
            break;
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            break; // the port is gone: the next transaction finds out
        lastByte = Clock::now();
        if (n > 0 && monitor && monitor->recording())
            dropped.insert(dropped.end(), bytes, bytes + n);
    }
    // Whatever is left in the port's buffers is then flushed through libmodbus.
    modbus_flush(ctx);
    // Bytes are collected only when a monitor is recording, so a non-empty buffer implies the
    // monitor is set.
    if (!dropped.empty())
        monitor->record(TrafficMonitor::Direction::Discarded, dropped.data(),
                        static_cast<int>(dropped.size()));
}

void LibModbusLink::settleLine(int unit)
{
    // After a failure on this unit, the next request to it waits out the owed answer. A request to
    // another unit leaves the debt standing.
    if (owedUntil && unit == owedUnit) {
        drain(*owedUntil);
        owedUntil.reset();
        return;
    }
    // A repeated answer follows its first copy within a frame gap; anything else waiting now came
    // after its own request's time: neither may be read as the next request's answer.
    if (readableBy(modbus_get_socket(ctx), answeredAt + FrameWindow))
        drain(Clock::now());
    modbus_flush(ctx);
}

void LibModbusLink::close()
{
    if (ctx && open)
        modbus_close(ctx);
    open = false;
    // With closedByUser set, ensureOpen no longer reconnects.
    closedByUser = true;
}

bool LibModbusLink::ensureOpen(Result &failure)
{
    if (open)
        return true;
    // A link left closed by a failed reconnect in resynchronise tries again here on its next
    // transaction.
    if (ctx && !closedByUser)
        open = connectContext();
    if (!open)
        failure =
            Result{Outcome::LinkLost, lastOpenError.isEmpty() ? QStringLiteral("not open") : lastOpenError};
    return open;
}

bool LibModbusLink::selectUnit(int unit, Result &failure)
{
    if (modbus_set_slave(ctx, unit) == 0)
        return true;
    // This is reported as a bad answer, though nothing was sent.
    failure = Result{Outcome::BadAnswer, errorText(errno)};
    return false;
}

void LibModbusLink::resynchronise(int unit, int error)
{
    // An RTU link keeps its port open for a time-out or a bad answer; any other error, and every
    // failure on TCP, reopens the link.
    if (kind == Kind::Tcp || !(error == ETIMEDOUT || isBadAnswer(error))) {
        // The connection (or port) may be broken, and a late answer may still be on its way: start over.
        modbus_close(ctx);
        open = connectContext();
        return;
    }
    // The rest of a broken frame now; the failed request's own answer is waited out before the next
    // request to the same unit. An answer from this unit cannot pass for another unit's.
    drain(Clock::now());
    // For example, with a 2000 ms limit, the next request to this unit starts no earlier than 2 s
    // after the failed one was sent.
    owedUntil = sentAt + lateAnswerLimit;
    owedUnit = unit;
}

LibModbusLink::Result LibModbusLink::failed(int unit, int error)
{
    if (isExceptionAnswer(error))
        return Result{Outcome::Exception, errorText(error)}; // a whole, well-formed answer: still in step
    resynchronise(unit, error);
    // Only a failed reconnect in resynchronise can leave the link closed here, so the open error
    // is appended.
    if (!open)
        return Result{Outcome::LinkLost, errorText(error) + QStringLiteral("; ") + lastOpenError};
    const Outcome outcome = error == ETIMEDOUT   ? Outcome::Timeout
                            : isBadAnswer(error) ? Outcome::BadAnswer
                                                 : Outcome::LinkReset;
    return Result{outcome, errorText(error)};
}

void LibModbusLink::watchWith(LinkDiagnostics *linkDiagnostics, TrafficMonitor *trafficMonitor)
{
    diagnostics = linkDiagnostics;
    monitor = trafficMonitor;
}

void LibModbusLink::setWaits(std::chrono::milliseconds lateLimit, std::chrono::milliseconds margin)
{
    lateAnswerLimit = lateLimit;
    deadlineMargin = margin;
}

void LibModbusLink::countFailure(const FrameExchange::Watch &watch, int error, LinkDiagnostics::Micros rtt)
{
    if (!diagnostics)
        return;
    const QString text = errorText(error);
    // The counted code is the Modbus one, so EMBXILADD counts as 2; an exception code outside the
    // known range counts as 0.
    if (isExceptionAnswer(error) || error == EMBBADEXC)
        diagnostics->exception(error == EMBBADEXC ? 0 : error - MODBUS_ENOBASE, rtt, text);
    else if (watch.refused)
        diagnostics->failed(*watch.refused, text);
    else
        diagnostics->failed(
            error == ETIMEDOUT ? LinkDiagnostics::Failure::Timeout : LinkDiagnostics::Failure::Link, text);
}

template <typename Call> LibModbusLink::Result LibModbusLink::transact(int unit, int expected, Call &&call)
{
    Result failure;
    // A closed link that cannot be reopened is counted as a link failure; a unit that cannot be
    // selected is not counted at all.
    if (!ensureOpen(failure)) {
        if (diagnostics)
            diagnostics->failed(LinkDiagnostics::Failure::Link, failure.error);
        return failure;
    }
    if (!selectUnit(unit, failure))
        return failure;
    if (kind == Kind::Rtu)
        settleLine(unit);
    else
        modbus_flush(ctx); // whatever came before this request is not its answer
    // sentAt is taken after settling the line, so drain time counts toward neither the deadline
    // nor the round-trip time.
    sentAt = Clock::now();
    FrameExchange::Watch watch{monitor, std::nullopt};
    const int rc = call(FrameExchange::Timing{timeout, sentAt + deadline()}, watch);
    // errno is saved at once, before the clock reads and diagnostics calls that follow.
    const int error = errno;
    const auto rtt = std::chrono::duration_cast<LinkDiagnostics::Micros>(Clock::now() - sentAt);
    if (rc < 0) {
        countFailure(watch, error, rtt);
        return failed(unit, error);
    }
    // A register count other than the one asked for is handled like EMBBADDATA: it is counted as a
    // wrong length and resynchronised.
    if (rc != expected) {
        watch.refused = LinkDiagnostics::Failure::WrongLength;
        countFailure(watch, EMBBADDATA, rtt);
        resynchronise(unit, EMBBADDATA);
        return Result{Outcome::BadAnswer, QStringLiteral("%1 registers instead of %2").arg(rc).arg(expected)};
    }
    // Set only on success: settleLine looks for a repeated copy of this answer within FrameWindow
    // of this time.
    answeredAt = Clock::now();
    if (diagnostics)
        diagnostics->answered(rtt);
    return Result{};
}

LibModbusLink::Result LibModbusLink::readRegisters(int function, int unit, int address, int count, Words &out)
{
    // The buffer is sized before the call because FrameExchange writes `count` words into it; it
    // is cleared on failure so no partial data stays.
    out.assign(static_cast<std::size_t>(count), 0);
    Result r = transact(unit, count, [&](const FrameExchange::Timing &t, FrameExchange::Watch &watch) {
        return FrameExchange::readRegisters(ctx, t, watch, unit, function, address, count, out.data());
    });
    if (!r.ok())
        out.clear();
    return r;
}

LibModbusLink::Result LibModbusLink::readInputRegisters(int unit, int address, int count, Words &out)
{
    return readRegisters(MODBUS_FC_READ_INPUT_REGISTERS, unit, address, count, out);
}

LibModbusLink::Result LibModbusLink::readHoldingRegisters(int unit, int address, int count, Words &out)
{
    return readRegisters(MODBUS_FC_READ_HOLDING_REGISTERS, unit, address, count, out);
}

LibModbusLink::Result LibModbusLink::writeRegisters(int unit, int address, const Words &words)
{
    // An empty or over-long word list fails in FrameExchange with EMBMDATA before sending, and is
    // then handled as a bad answer.
    const int n = static_cast<int>(words.size());
    return transact(unit, n, [&](const FrameExchange::Timing &t, FrameExchange::Watch &watch) {
        return FrameExchange::writeRegisters(ctx, t, watch, unit, address, n, words.data());
    });
}
