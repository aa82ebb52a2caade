/*
 * Wraps a libmodbus context made by tcp or rtu; the constructor sets unit 18, applies the
 * time-outs and connects, recording whether that worked. Reads and writes report failure when
 * libmodbus does not confirm the full count and keep errno through failed(). A move hands the
 * context over, and only the object still holding it closes and frees it.
 */
#include "ModbusTestClient.h"

#include <cerrno>
#include <thread>

ModbusTestClient::ModbusTestClient(modbus_t *c, bool rtu) : ctx(c), isRtu(rtu)
{
    modbus_set_slave(ctx, 18);
    setTimeoutMs(timeoutMs);
    open = modbus_connect(ctx) == 0;
}

ModbusTestClient::ModbusTestClient(ModbusTestClient &&other) noexcept
    : ctx(other.ctx), isRtu(other.isRtu), open(other.open), timeoutMs(other.timeoutMs), error(other.error)
{
    // The moved-from object gives up the context so only one destructor closes and frees it.
    other.ctx = nullptr;
}

ModbusTestClient::~ModbusTestClient()
{
    if (!ctx)
        return;
    modbus_close(ctx);
    modbus_free(ctx);
}

ModbusTestClient ModbusTestClient::tcp(int port)
{
    return ModbusTestClient(modbus_new_tcp("127.0.0.1", port), false);
}

ModbusTestClient ModbusTestClient::rtu(const QString &device)
{
    return ModbusTestClient(modbus_new_rtu(device.toLocal8Bit().constData(), 19200, 'N', 8, 1), true);
}

void ModbusTestClient::setUnit(int unit)
{
    modbus_set_slave(ctx, unit);
}

void ModbusTestClient::setTimeoutMs(int ms)
{
    timeoutMs = ms;
    // Milliseconds become microseconds split into seconds and the rest, as libmodbus takes them:
    // 350 gives 0 s 350000 µs, 1500 gives 1 s 500000 µs.
    const auto us = static_cast<std::uint32_t>(ms) * 1000u;
    modbus_set_response_timeout(ctx, us / 1000000u, us % 1000000u);
    modbus_set_byte_timeout(ctx, us / 1000000u, us % 1000000u);
}

std::optional<ModbusTestClient::Words> ModbusTestClient::readInputs(int start, int count)
{
    Words w(static_cast<std::size_t>(count));
    // libmodbus returns the number of registers read, or -1 with errno set; anything but count
    // counts as failure.
    if (modbus_read_input_registers(ctx, start, count, w.data()) != count) {
        failed();
        return std::nullopt;
    }
    return w;
}

std::optional<ModbusTestClient::Words> ModbusTestClient::readHolding(int start, int count)
{
    Words w(static_cast<std::size_t>(count));
    if (modbus_read_registers(ctx, start, count, w.data()) != count) {
        failed();
        return std::nullopt;
    }
    return w;
}

bool ModbusTestClient::write(int start, const Words &words)
{
    if (modbus_write_registers(ctx, start, static_cast<int>(words.size()), words.data()) !=
        int(words.size())) {
        failed();
        return false;
    }
    return true;
}

void ModbusTestClient::failed()
{
    // Read straight after the failing libmodbus call, before another call can change errno.
    error = errno;
}

void ModbusTestClient::recover(int lateMs)
{
    // RTU has no connection to reset, so stray bytes are waited for and flushed; TCP closes and
    // reconnects so the next request starts on a fresh connection.
    if (isRtu) {
        // A late or partial answer may still be on its way.
        std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
        modbus_flush(ctx);
        return;
    }
    modbus_close(ctx);
    open = modbus_connect(ctx) == 0;
}
