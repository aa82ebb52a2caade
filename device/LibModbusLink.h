#pragma once
// ModbusLink on libmodbus, over RTU (serial port) or TCP. libmodbus hands an answer that arrives
// after the time-out to the next request as if it were that request's answer, and RTU answers carry
// no transaction id, so the link keeps every answer with its own request:
// - the input is flushed after the port opens and before every request, so nothing that arrived
//   before a request (a late answer, a repeated one, bytes left from an earlier session) is read as
//   its answer;
// - after a failed transaction the RTU line is drained until it has been quiet for QuietGap, and a TCP
//   connection is made afresh (a lost or broken port is reopened);
// - what arrives during a request's own wait is checked by libmodbus (RTU: unit, function, CRC, byte
//   count) or by TcpExchange (unit, function, byte count or echoed address and count), and, for the
//   poll, by the two reads' different lengths (RegisterMap.h).
// An unanswered request costs its time-out plus QuietGap. A link that cannot be reopened reports
// LinkLost and tries again at the next transaction. The byte time-out equals the response time-out.
// Used under the client's bus lock only.
#include "ModbusLink.h"

#include <chrono>
#include <memory>

struct _modbus;

class LibModbusLink : public ModbusLink
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{350};
    // Silence that ends a drain: many times the gap between the bytes of one frame, even through a
    // USB converter that delivers in 16 ms batches.
    static constexpr std::chrono::milliseconds QuietGap{50};
    // A line that never falls quiet is left after this long; the next request's flush does the rest.
    static constexpr std::chrono::milliseconds DrainLimit{2000};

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

    QString openError() const { return lastOpenError; }

private:
    enum class Kind
    {
        Rtu,
        Tcp
    };

    LibModbusLink(_modbus *ctx, Kind kind, std::chrono::milliseconds timeout);
    bool connectContext();
    bool ensureOpen(Result &failure);
    bool selectUnit(int unit, Result &failure);
    Result failed(int error);
    void resynchronise(int error);
    void setTimeouts(std::chrono::milliseconds t);
    void drain();
    template <typename Call> Result transact(int unit, int expected, Call &&call);

    _modbus *ctx = nullptr;
    const Kind kind;
    const std::chrono::milliseconds timeout;
    bool open = false;
    bool closedByUser = false;
    QString lastOpenError;
};
