#pragma once
// ModbusLink on libmodbus, over RTU (serial port) or TCP. libmodbus hands a late answer to the next
// request as if it were that request's answer and never resynchronises by itself, so every failed
// transaction is followed here by a resynchronisation: on RTU the rest of the time-out is waited out
// and the port flushed (a lost or broken port is reopened); on TCP the connection is closed and made
// again. A link that cannot be reopened reports LinkLost and tries again at the next transaction.
// The byte time-out equals the response time-out, so a truncated frame costs no more than that.
// Used under the client's bus lock only.
#include "ModbusLink.h"

#include <chrono>
#include <memory>

struct _modbus;

class LibModbusLink : public ModbusLink
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{350};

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
    template <typename Call> Result transact(int unit, int expected, Call &&call);

    _modbus *ctx = nullptr;
    const Kind kind;
    const std::chrono::milliseconds timeout;
    bool open = false;
    bool closedByUser = false;
    QString lastOpenError;
};
