/*
 * Builds raw Modbus TCP requests for reading and writing registers, sends them through libmodbus
 * and checks the answer field by field before taking it. Both public calls assemble [unit,
 * function, data] and pass it to exchange(). exchange() rejects a wrong header, another unit, an
 * exception or another function. The callers then check the echoed counts or address and decode
 * the big-endian words.
 */
#include "TcpExchange.h"

#include <modbus.h>

#include <cerrno>
#include <vector>

namespace TcpExchange {

namespace {

constexpr int Header = 7; // MBAP header: transaction id, protocol id, length, unit
constexpr int UnitAt = 6;
constexpr int FnWriteMultiple = 16;

using Bytes = std::vector<std::uint8_t>;

void appendWord(Bytes &b, int w)
{
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(w & 0xFF));
}

int word(const std::uint8_t *p)
{
    // Big-endian, as Modbus puts words on the wire.
    return (p[0] << 8) | p[1];
}

int fail(int error)
{
    errno = error;
    return -1;
}

// Sends [unit, function, data...] and receives the whole answer into `answer`: the length of its PDU,
// or -1 with errno set. An exception answer ends here with its exception's errno.
int exchange(modbus_t *ctx, const Bytes &request, std::uint8_t *answer)
{
    if (modbus_send_raw_request(ctx, request.data(), static_cast<int>(request.size())) < 0)
        return -1;
    const int length = modbus_receive_confirmation(ctx, answer);
    if (length < 0)
        return -1;
    // There must be at least a function byte and one more. Transaction and protocol id must both
    // be 0, since raw requests carry transaction id 0.
    if (length < Header + 2 || word(answer) != 0 || word(answer + 2) != 0)
        return fail(EMBBADDATA);
    if (answer[UnitAt] != request[0])
        return fail(EMBBADSLAVE);
    const int function = answer[Header];
    // An exception answer repeats the function with its top bit set. Known exception codes become
    // libmodbus's errno for them; any other code becomes EMBBADEXC.
    if (function == (request[1] | 0x80))
        return fail(answer[Header + 1] >= 1 && answer[Header + 1] <= MODBUS_EXCEPTION_GATEWAY_TARGET
                        ? MODBUS_ENOBASE + answer[Header + 1]
                        : EMBBADEXC);
    if (function != request[1])
        return fail(EMBBADDATA);
    // The PDU length is the answer without its MBAP header.
    return length - Header;
}

} // namespace

int readRegisters(modbus_t *ctx, int unit, int function, int address, int count, std::uint16_t *out)
{
    if (count < 1 || count > MODBUS_MAX_READ_REGISTERS)
        return fail(EMBMDATA);
    Bytes request{static_cast<std::uint8_t>(unit), static_cast<std::uint8_t>(function)};
    appendWord(request, address);
    appendWord(request, count);
    std::uint8_t answer[MODBUS_TCP_MAX_ADU_LENGTH];
    const int pdu = exchange(ctx, request, answer);
    if (pdu < 0)
        return -1;
    const std::uint8_t *data = answer + Header + 2;
    // A read answer is function, byte count, then the words. Reading 3 registers, for example,
    // must give a PDU of 8 with byte count 6.
    if (pdu != 2 + 2 * count || answer[Header + 1] != 2 * count)
        return fail(EMBBADDATA);
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<std::uint16_t>(word(data + 2 * i));
    return count;
}

int writeRegisters(modbus_t *ctx, int unit, int address, int count, const std::uint16_t *words)
{
    if (count < 1 || count > MODBUS_MAX_WRITE_REGISTERS)
        return fail(EMBMDATA);
    Bytes request{static_cast<std::uint8_t>(unit), FnWriteMultiple};
    appendWord(request, address);
    appendWord(request, count);
    request.push_back(static_cast<std::uint8_t>(2 * count));
    for (int i = 0; i < count; ++i)
        appendWord(request, words[i]);
    std::uint8_t answer[MODBUS_TCP_MAX_ADU_LENGTH];
    const int pdu = exchange(ctx, request, answer);
    if (pdu < 0)
        return -1;
    // A write answer is function, start address and register count: 5 bytes, with both words
    // matching the request.
    if (pdu != 5 || word(answer + Header + 1) != address || word(answer + Header + 3) != count)
        return fail(EMBBADDATA);
    return count;
}

} // namespace TcpExchange
