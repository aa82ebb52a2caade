#pragma once
// Raw Modbus frames for the fault paths, where the simulator must send bytes that libmodbus would
// never produce (a broken check, half a frame), and the framing facts the server needs to handle an
// RTU request that libmodbus passed over. Pure functions.
#include <cstdint>
#include <vector>

namespace ResponseFrames {

using Bytes = std::vector<std::uint8_t>;

std::uint16_t crc16(const std::uint8_t *data, int length);

// Length of a complete RTU request for functions 3, 4 and 16 (CRC included), or 0 when the
// function is not one of them or the frame is too short to tell.
int rtuRequestLength(const std::uint8_t *frame, int available);
bool rtuCrcIsValid(const std::uint8_t *frame, int length);

// The good answer to a read (functions 3, 4) or write (16) request. `headerLength` is 1 for RTU
// (CRC appended) and 7 for TCP (MBAP header). `registers` is indexed by register number.
Bytes answer(const std::uint8_t *request, int headerLength, const std::uint16_t *registers);

// The same answer with its check broken: RTU a wrong CRC, TCP a wrong transaction id.
Bytes corrupted(Bytes frame, int headerLength);
// The same answer from another unit (the request's unit plus one), its check intact.
Bytes fromOtherUnit(Bytes frame, int headerLength);
// The first half of the frame.
Bytes truncated(Bytes frame);

// RTU answer bytes on the wire for a request, to pace the answer at the device's baud rate.
int rtuAnswerLength(const std::uint8_t *request, int headerLength);

} // namespace ResponseFrames
