#pragma once
// Modbus TCP requests whose answers are checked whole: libmodbus checks a TCP answer's transaction and
// protocol ids, function and length, but takes it whatever unit identifier it names, so an answer
// from another unit (a gateway mixing up its devices, a device that answers for every unit) would pass
// as this unit's. These calls send the request themselves and take an answer only when it names the
// request's unit and function and echoes what the request asked for (byte count of a read; address and
// count of a write). Same results as libmodbus's calls: the number of registers, or -1 with errno set
// (EMBBADSLAVE for another unit, EMBBADDATA for a mismatch, the exception or transport error else).
// Raw requests carry transaction id 0; the link reconnects after any failure, so no answer of an
// earlier request can arrive on the connection a request uses.
#include <cstdint>

struct _modbus;

namespace TcpExchange {

int readRegisters(_modbus *ctx, int unit, int function, int address, int count, std::uint16_t *out);
int writeRegisters(_modbus *ctx, int unit, int address, int count, const std::uint16_t *words);

} // namespace TcpExchange
