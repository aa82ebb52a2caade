#pragma once
// The frames the simulator sends (good answers, exceptions, and for the fault paths bytes a device would
// never produce: a broken check, half a frame) and the framing facts the server needs to cut requests
// out of the byte stream. Pure functions.
#include "registers/ModbusCrc.h"

#include <cstdint>
#include <vector>

namespace ResponseFrames {

using Bytes = std::vector<std::uint8_t>;

constexpr int RtuMaxAdu = 256;
constexpr int TcpMaxAdu = 260;
constexpr int IllegalFunction = 1;
constexpr int IllegalDataAddress = 2;
constexpr int IllegalDataValue = 3;
constexpr int ServerFailure = 4;

// CRC-16 of RTU frames; `crc` carries on from earlier bytes. Over a frame with its CRC it comes to 0.
using ModbusCrc::crc16;

// Length that an RTU request for function 3, 4 or 16 claims for itself (CRC included; for 16 it may
// exceed RtuMaxAdu), or 0 when the function is not one of them or the frame is too short to tell.
int rtuRequestLength(const std::uint8_t *frame, int available);
bool rtuCrcIsValid(const std::uint8_t *frame, int length);

// The exception (1 illegal function, 3 illegal data value, 2 illegal data address) that a request of
// `pduLength` bytes (function code and data) earns, or 0 when it can be served; checked in this order.
int exceptionFor(const std::uint8_t *pdu, int pduLength, int inputSpace, int holdingSpace);
// The exception for a request longer than any ADU, from its function code alone.
int overlongException(int function);

// The exception answer `code` to a request.
Bytes exception(const std::uint8_t *request, int headerLength, int code);

// The good answer to a read (functions 3, 4) or write (16) request. `headerLength` is 1 for RTU
// (CRC appended) and 7 for TCP (MBAP header). `registers` is indexed by register number.
Bytes answer(const std::uint8_t *request, int headerLength, const std::uint16_t *registers);

// The same answer with its check broken: RTU a wrong CRC, TCP a wrong transaction id.
Bytes corrupted(Bytes frame, int headerLength);
// The same answer from another unit (the request's unit plus one), its check intact.
Bytes fromOtherUnit(Bytes frame, int headerLength);
// The first half of the frame.
Bytes truncated(Bytes frame);
// The same answer naming another function (3 and 4 swapped, 16 as 23), its check intact.
Bytes fromOtherFunction(Bytes frame, int headerLength);
// A good answer one register short (a read: byte count and data) or echoing one register less (a
// write), its check intact.
Bytes shortened(Bytes frame, int headerLength);

} // namespace ResponseFrames
