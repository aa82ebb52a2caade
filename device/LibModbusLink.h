#pragma once
// ModbusLink on libmodbus, over RTU (serial port) or TCP. libmodbus hands an answer that arrives
// after the time-out to the next request as if it were that request's answer, and RTU answers carry
// no transaction id, so the link keeps every answer with its own request:
// - the input is flushed after the port opens and before every request, so nothing that arrived
//   before a request (a late answer, a repeated one, bytes left from an earlier session) is read as
//   its answer;
// - after a failed transaction on RTU no request to the same unit goes out until any answer to the failed
//   one would have come (LateAnswerLimit after it was sent) and the line has then been quiet for QuietGap;
//   everything that came meanwhile is dropped. A request to another unit (the address scan's next probe)
//   need not wait: a late answer carries its own unit and fails the check below. A TCP connection is made
//   afresh (a lost or broken port is reopened);
// - after a good RTU answer, bytes that follow it within FrameWindow (a repeated answer) or wait in the
//   port when the next request is due mark the line dirty: it is drained until quiet before that request;
// - what arrives during a request's own wait is checked by FrameExchange (unit, function, CRC, byte
//   count or echoed address and count), and, for the poll, by the two reads' different lengths
//   (RegisterMap.h).
// Every byte of an answer must come within the time-out of the one before, and the whole answer within
// the transaction's deadline (time-out + the longest answer's time on the wire + DeadlineMargin), so
// a device that trickles its answer cannot hold the bus lock for longer: it fails as a time-out. An
// unanswered RTU request costs the next request to its unit LateAnswerLimit plus QuietGap, a request
// right after a good RTU answer up to FrameWindow. A link that cannot be reopened reports LinkLost and
// tries again at the next transaction (a TCP connect waits the time-out at most). Used under the
// client's bus lock only.
//
// Every transaction is counted in the link's diagnostics, and its frames, with the bytes drained while
// resynchronising, go to the traffic monitor while that records.
#include "LinkDiagnostics.h"
#include "ModbusLink.h"

#include <chrono>
#include <memory>
#include <optional>

struct _modbus;
class TrafficMonitor;
namespace FrameExchange {
struct Watch;
}

class LibModbusLink : public ModbusLink
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{350};
    // Silence that ends a drain: many times the gap between the bytes of one frame, even through a
    // USB converter that delivers in 16 ms batches.
    static constexpr std::chrono::milliseconds QuietGap{50};
    // A line that never falls quiet is left after this long; the next request's flush does the rest.
    static constexpr std::chrono::milliseconds DrainLimit{2000};
    // The latest an RTU answer is expected after its request; a later one is dropped as a stray.
    static constexpr std::chrono::milliseconds LateAnswerLimit{1500};
    // Bytes within this of a good RTU answer's end are a repeated answer (or the rest of one), even
    // through a USB converter that delivers in 16 ms batches.
    static constexpr std::chrono::milliseconds FrameWindow{20};
    // Slack of a transaction's deadline over its time-out and wire time: scheduling, USB converters.
    static constexpr std::chrono::milliseconds DeadlineMargin{500};

    // Each returns a link that may have failed to open: see isOpen() and openError().
    static std::unique_ptr<LibModbusLink> rtu(const QString &port, int baud,
                                              std::chrono::milliseconds timeout = DefaultTimeout);
    static std::unique_ptr<LibModbusLink> tcp(const QString &host, const QString &port,
                                              std::chrono::milliseconds timeout = DefaultTimeout);
    ~LibModbusLink() override;

    bool isOpen() const override { return open; }
    void close() override;
    Result readInputRegisters(int unit, int address, int count, Words &out) override;
    Result readHoldingRegisters(int unit, int address, int count, Words &out) override;
    Result writeRegisters(int unit, int address, const Words &words) override;
    bool reconnects() const override { return kind == Kind::Tcp; }

    // Where this link reports what passes; either may be null. Both must outlive the link.
    void watchWith(LinkDiagnostics *diagnostics, TrafficMonitor *monitor);
    // Replaces LateAnswerLimit and DeadlineMargin for this link (tests shorten them).
    void setWaits(std::chrono::milliseconds lateLimit, std::chrono::milliseconds margin);

    QString openError() const { return lastOpenError; }
    // The longest a transaction waits for its answer.
    std::chrono::milliseconds deadline() const;

private:
    enum class Kind
    {
        Rtu,
        Tcp
    };

    LibModbusLink(_modbus *ctx, Kind kind, std::chrono::milliseconds timeout, int baud);
    bool connectContext();
    bool ensureOpen(Result &failure);
    bool selectUnit(int unit, Result &failure);
    Result failed(int unit, int error);
    void countFailure(const FrameExchange::Watch &watch, int error, LinkDiagnostics::Micros rtt);
    void resynchronise(int unit, int error);
    void setTimeouts(std::chrono::milliseconds t);
    using Clock = std::chrono::steady_clock;
    // Drops what arrives until `until`, then until the line has been quiet for QuietGap, then flushes.
    void drain(Clock::time_point until);
    void settleLine(int unit);
    template <typename Call> Result transact(int unit, int expected, Call &&call);
    Result readRegisters(int function, int unit, int address, int count, Words &out);

    _modbus *ctx = nullptr;
    const Kind kind;
    const std::chrono::milliseconds timeout;
    std::chrono::milliseconds lateAnswerLimit = LateAnswerLimit;
    std::chrono::milliseconds deadlineMargin = DeadlineMargin;
    const int baud; // 0 over TCP
    bool open = false;
    bool closedByUser = false;
    Clock::time_point sentAt;     // of the latest request
    Clock::time_point answeredAt; // end of the latest good RTU answer
    // Until when a failed RTU request's answer may still come, and from which unit.
    std::optional<Clock::time_point> owedUntil;
    int owedUnit = -1;
    QString lastOpenError;
    LinkDiagnostics *diagnostics = nullptr;
    TrafficMonitor *monitor = nullptr;
};
