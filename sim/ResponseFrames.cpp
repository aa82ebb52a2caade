#include "ResponseFrames.h"

#include "RegisterMap.h"

namespace ResponseFrames {

namespace {

constexpr int RtuHeader = 1;
constexpr int CrcLength = 2;

int word(const std::uint8_t *p)
{
    return (p[0] << 8) | p[1];
}

void appendWord(Bytes &b, int w)
{
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(w & 0xFF));
}

} // namespace

std::uint16_t crc16(const std::uint8_t *data, int length)
{
    std::uint16_t crc = 0xFFFF;
    for (int i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

int rtuRequestLength(const std::uint8_t *frame, int available)
{
    if (available < 2)
        return 0;
    switch (frame[1]) {
    case Reg::FnReadHolding:
    case Reg::FnReadInput:
        return 8;
    case Reg::FnWriteMultiple: {
        const int length = available >= 7 ? 9 + frame[6] : 0;
        return length <= available ? length : 0;
    }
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
        b.push_back(static_cast<std::uint8_t>(2 * count));
        for (int i = 0; i < count; ++i)
            appendWord(b, registers[start + i]);
    }
    if (headerLength == RtuHeader) {
        const std::uint16_t crc = crc16(b.data(), static_cast<int>(b.size()));
        b.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        b.push_back(static_cast<std::uint8_t>(crc >> 8));
    } else {
        const int following = static_cast<int>(b.size()) - 6; // unit id and PDU
        b[4] = static_cast<std::uint8_t>(following >> 8);
        b[5] = static_cast<std::uint8_t>(following & 0xFF);
    }
    return b;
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
    frame[headerLength - 1] = static_cast<std::uint8_t>(frame[headerLength - 1] + 1);
    if (headerLength == RtuHeader) {
        const int body = static_cast<int>(frame.size()) - CrcLength;
        const std::uint16_t crc = crc16(frame.data(), body);
        frame[body] = static_cast<std::uint8_t>(crc & 0xFF);
        frame[body + 1] = static_cast<std::uint8_t>(crc >> 8);
    }
    return frame;
}

Bytes truncated(Bytes frame)
{
    frame.resize(frame.size() / 2);
    return frame;
}

int rtuAnswerLength(const std::uint8_t *request, int headerLength)
{
    const std::uint8_t *pdu = request + headerLength;
    if (pdu[0] == Reg::FnWriteMultiple)
        return RtuHeader + 5 + CrcLength;
    return RtuHeader + 2 + 2 * word(pdu + 3) + CrcLength;
}

} // namespace ResponseFrames
