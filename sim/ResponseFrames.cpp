/*
 * Builds Modbus answers for RTU and TCP and checks requests before they are served. headerLength
 * picks the transport throughout: 1 means a unit byte in front and a CRC behind, 7 an MBAP header
 * whose length field finished rewrites. The fault helpers that edit an answer strip its CRC with
 * unchecked and finish it again so its check still holds; corrupted and truncated break it
 * instead.
 */
#include "ResponseFrames.h"

#include "registers/RegisterMap.h"

#include <utility>

namespace ResponseFrames {

namespace {

constexpr int RtuHeader = 1;
constexpr int CrcLength = 2;
constexpr int MaxReadRegisters = 125;
constexpr int MaxWriteRegisters = 123;
constexpr int ReadPduLength = 5;   // function, start, count
constexpr int WriteHeadLength = 6; // function, start, count, byte count

int word(const std::uint8_t *p)
{
    return (p[0] << 8) | p[1];
}

void appendWord(Bytes &b, int w)
{
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(w & 0xFF));
}

bool isServed(int function)
{
    return function == Reg::FnReadHolding || function == Reg::FnReadInput || function == Reg::FnWriteMultiple;
}

// Appends the RTU CRC or fixes the MBAP length, whichever the header calls for.
Bytes finished(Bytes b, int headerLength)
{
    if (headerLength == RtuHeader) {
        const std::uint16_t crc = crc16(b.data(), static_cast<int>(b.size()));
        // Modbus puts the CRC low byte first, the reverse of the register words.
        b.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        b.push_back(static_cast<std::uint8_t>(crc >> 8));
    } else {
        // Transaction id, protocol id and this field come before the unit id, so a 13-byte answer
        // gets length 7.
        const int following = static_cast<int>(b.size()) - 6; // unit id and PDU
        b[4] = static_cast<std::uint8_t>(following >> 8);
        b[5] = static_cast<std::uint8_t>(following & 0xFF);
    }
    return b;
}

// The frame without its CRC (RTU), to be changed and finished again.
Bytes unchecked(Bytes frame, int headerLength)
{
    if (headerLength == RtuHeader)
        frame.resize(frame.size() - CrcLength);
    return frame;
}

} // namespace

int rtuRequestLength(const std::uint8_t *frame, int available)
{
    if (available < 2)
        return 0;
    switch (frame[1]) {
    case Reg::FnReadHolding:
    case Reg::FnReadInput:
        return 8;
    case Reg::FnWriteMultiple:
        // Byte 6 is the request's byte count after unit, function, start and count; a two-register
        // write with byte count 4 is 7 + 4 + 2 CRC = 13 bytes.
        return available >= 7 ? 9 + frame[6] : 0;
    default:
        return 0;
    }
}

bool rtuCrcIsValid(const std::uint8_t *frame, int length)
{
    if (length < 4)
        return false;
    const std::uint16_t crc = crc16(frame, length - CrcLength);
    return frame[length - 2] == (crc & 0xFF) && frame[length - 1] == (crc >> 8);
}

int exceptionFor(const std::uint8_t *pdu, int pduLength, int inputSpace, int holdingSpace)
{
    const int function = pdu[0];
    if (!isServed(function))
        return IllegalFunction;
    // An implied length that disagrees with the frame is an illegal data value too.
    const bool isWrite = function == Reg::FnWriteMultiple;
    // Checked before the fields are read, so start, count and the byte count lie inside the PDU.
    if (pduLength < (isWrite ? WriteHeadLength : ReadPduLength))
        return IllegalDataValue;
    const int start = word(pdu + 1);
    const int count = word(pdu + 3);
    const bool valid = isWrite ? count >= 1 && count <= MaxWriteRegisters && pdu[5] == 2 * count &&
                                     pduLength == WriteHeadLength + 2 * count
                               : count >= 1 && count <= MaxReadRegisters && pduLength == ReadPduLength;
    if (!valid)
        return IllegalDataValue;
    const int space = function == Reg::FnReadInput ? inputSpace : holdingSpace;
    // Start 100 with count 30 in a space of 125 reaches 130 and is refused.
    return start + count > space ? IllegalDataAddress : 0;
}

int overlongException(int function)
{
    return isServed(function) ? IllegalDataValue : IllegalFunction;
}

Bytes exception(const std::uint8_t *request, int headerLength, int code)
{
    Bytes b(request, request + headerLength);
    // The high bit marks an exception: function 3 is answered as 0x83.
    b.push_back(static_cast<std::uint8_t>(request[headerLength] | 0x80));
    b.push_back(static_cast<std::uint8_t>(code));
    return finished(std::move(b), headerLength);
}

Bytes answer(const std::uint8_t *request, int headerLength, const std::uint16_t *registers)
{
    Bytes b(request, request + headerLength); // RTU: unit; TCP: MBAP header, length fixed below
    const std::uint8_t *pdu = request + headerLength;
    const int function = pdu[0];
    const int start = word(pdu + 1);
    const int count = word(pdu + 3);
    b.push_back(static_cast<std::uint8_t>(function));
    if (function == Reg::FnWriteMultiple) {
        appendWord(b, start);
        appendWord(b, count);
    } else {
        // Byte count, then the words from register start onward: count 3 gives byte count 6.
        b.push_back(static_cast<std::uint8_t>(2 * count));
        for (int i = 0; i < count; ++i)
            appendWord(b, registers[start + i]);
    }
    return finished(std::move(b), headerLength);
}

Bytes corrupted(Bytes frame, int headerLength)
{
    if (headerLength == RtuHeader)
        frame[frame.size() - 1] ^= 0x5A;
    else
        frame[1] ^= 0x5A;
    return frame;
}

Bytes fromOtherUnit(Bytes frame, int headerLength)
{
    frame = unchecked(std::move(frame), headerLength);
    // The unit is the last header byte, index 0 on RTU and 6 on TCP; 255 wraps to 0.
    frame[headerLength - 1] = static_cast<std::uint8_t>(frame[headerLength - 1] + 1);
    return finished(std::move(frame), headerLength);
}

Bytes fromOtherFunction(Bytes frame, int headerLength)
{
    frame = unchecked(std::move(frame), headerLength);
    frame[headerLength] ^= 0x07; // 3 <-> 4, 16 -> 23
    return finished(std::move(frame), headerLength);
}

Bytes shortened(Bytes frame, int headerLength)
{
    const std::uint8_t *pdu = frame.data() + headerLength;
    if (pdu[0] & 0x80)
        return frame; // an exception answer has no length to get wrong
    frame = unchecked(std::move(frame), headerLength);
    const std::size_t at = static_cast<std::size_t>(headerLength);
    if (frame[at] == Reg::FnWriteMultiple) {
        // A write echo of 5 registers now says 4.
        const int count = word(frame.data() + at + 3) - 1;
        frame[at + 3] = static_cast<std::uint8_t>(count >> 8);
        frame[at + 4] = static_cast<std::uint8_t>(count & 0xFF);
    } else {
        frame.resize(frame.size() - 2);
        // A read loses its last register: byte count 6 becomes 4 and two data bytes go, the CRC
        // being off already.
        frame[at + 1] = static_cast<std::uint8_t>(frame[at + 1] - 2);
    }
    return finished(std::move(frame), headerLength);
}

Bytes truncated(Bytes frame)
{
    // A 13-byte answer keeps 6; on RTU the CRC is always lost, on TCP the MBAP length claims more
    // than follows.
    frame.resize(frame.size() / 2);
    return frame;
}

} // namespace ResponseFrames
