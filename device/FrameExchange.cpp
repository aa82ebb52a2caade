#include "FrameExchange.h"

#include "TrafficMonitor.h"
#include "registers/ModbusCrc.h"

#include <modbus.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace FrameExchange {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int TcpHeader = 7; // MBAP header: transaction id, protocol id, length, unit
constexpr int RtuHeader = 1; // unit
constexpr int CrcLength = 2;
constexpr int FnWriteMultiple = 16;
constexpr int AnswerCapacity = MODBUS_TCP_MAX_ADU_LENGTH; // above every RTU frame this receiver frames

using Bytes = std::vector<std::uint8_t>;

void appendWord(Bytes &b, int w)
{
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(w & 0xFF));
}

int word(const std::uint8_t *p)
{
    return (p[0] << 8) | p[1];
}

int fail(int error)
{
    errno = error;
    return -1;
}

// The length of the whole answer as far as its first `have` bytes tell, or -1 for bytes that cannot
// start an answer to functions 3, 4 or 16.
int answerLength(const std::uint8_t *frame, int have, int header)
{
    if (header == TcpHeader) {
        if (have < TcpHeader)
            return TcpHeader;
        const int following = word(frame + 4);
        return following >= 2 && 6 + following <= AnswerCapacity ? 6 + following : -1;
    }
    if (have < 2)
        return 2;
    const int function = frame[1];
    if (function & 0x80)
        return 3 + CrcLength;
    if (function == FnWriteMultiple)
        return 6 + CrcLength;
    if (function != MODBUS_FC_READ_HOLDING_REGISTERS && function != MODBUS_FC_READ_INPUT_REGISTERS)
        return -1;
    return have < 3 ? 3 : 3 + frame[2] + CrcLength;
}

int headerOf(modbus_t *ctx)
{
    return modbus_get_header_length(ctx) == RtuHeader ? RtuHeader : TcpHeader;
}

// Waits until `fd` has bytes or `until` has come: false with errno set when it has come (ETIMEDOUT)
// or the wait failed.
bool waitReadable(int fd, Clock::time_point until)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            errno = ETIMEDOUT;
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left));
        if (rc > 0)
            return true;
        if (rc < 0 && errno != EINTR)
            return false;
    }
}

// The request as it goes on the wire: RTU with its CRC, TCP behind its MBAP header (transaction id 0).
void recordRequest(TrafficMonitor *monitor, int header, const Bytes &request)
{
    if (!monitor || !monitor->recording())
        return;
    Bytes adu;
    if (header == TcpHeader) {
        adu = {0, 0, 0, 0}; // transaction and protocol id
        appendWord(adu, static_cast<int>(request.size()));
    }
    adu.insert(adu.end(), request.begin(), request.end());
    if (header == RtuHeader) {
        const std::uint16_t crc = ModbusCrc::crc16(request.data(), static_cast<int>(request.size()));
        adu.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        adu.push_back(static_cast<std::uint8_t>(crc >> 8));
    }
    monitor->record(TrafficMonitor::Direction::Sent, adu.data(), static_cast<int>(adu.size()));
}

int refuse(Watch &watch, LinkDiagnostics::Failure kind, int error)
{
    watch.refused = kind;
    return fail(error);
}

// Receives one answer frame, counting its bytes in `have`: each byte within the byte time-out of the
// one before (the first within it of the request), the whole by the deadline. Its length, or -1 with
// errno set.
int receive(modbus_t *ctx, const Timing &timing, Watch &watch, int header, std::uint8_t *frame, int &have)
{
    const int fd = modbus_get_socket(ctx);
    for (;;) {
        const int need = answerLength(frame, have, header);
        if (need < 0) // RTU: a function this receiver cannot frame; TCP: an impossible length
            return refuse(watch,
                          header == RtuHeader ? LinkDiagnostics::Failure::WrongFunction
                                              : LinkDiagnostics::Failure::BadFrame,
                          EMBBADDATA);
        if (have >= need)
            return have;
        if (!waitReadable(fd, std::min(timing.deadline, Clock::now() + timing.byteTimeout)))
            return -1;
        const ssize_t n = ::read(fd, frame + have, static_cast<std::size_t>(need - have));
        if (n == 0)
            return fail(ECONNRESET);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return -1;
        have += std::max<int>(0, static_cast<int>(n));
    }
}

// Checks a whole answer against its request: the length of its PDU, or -1 with errno set. An exception
// answer ends here with its exception's errno.
int checked(const Bytes &request, int header, const std::uint8_t *answer, int length, Watch &watch)
{
    using Failure = LinkDiagnostics::Failure;
    if (header == RtuHeader) {
        const std::uint16_t crc = ModbusCrc::crc16(answer, length - CrcLength);
        if (answer[length - 2] != (crc & 0xFF) || answer[length - 1] != (crc >> 8))
            return refuse(watch, Failure::Crc, EMBBADCRC);
        length -= CrcLength;
    } else if (word(answer) != 0 || word(answer + 2) != 0) {
        return refuse(watch, Failure::BadFrame, EMBBADDATA);
    }
    if (length < header + 2)
        return refuse(watch, Failure::BadFrame, EMBBADDATA);
    if (answer[header - 1] != request[0])
        return refuse(watch, Failure::WrongUnit, EMBBADSLAVE);
    const int function = answer[header];
    if (function == (request[1] | 0x80))
        return fail(answer[header + 1] >= 1 && answer[header + 1] <= MODBUS_EXCEPTION_GATEWAY_TARGET
                        ? MODBUS_ENOBASE + answer[header + 1]
                        : EMBBADEXC);
    if (function != request[1])
        return refuse(watch, Failure::WrongFunction, EMBBADDATA);
    return length - header;
}

// Sends [unit, function, data...] and receives the whole answer into `answer`: the length of its PDU
// (which starts at the header's end), or -1 with errno set.
int exchange(modbus_t *ctx, const Timing &timing, Watch &watch, const Bytes &request, std::uint8_t *answer)
{
    if (modbus_send_raw_request(ctx, request.data(), static_cast<int>(request.size())) < 0)
        return -1;
    const int header = headerOf(ctx);
    recordRequest(watch.monitor, header, request);
    int have = 0;
    const int length = receive(ctx, timing, watch, header, answer, have);
    if (watch.monitor)
        watch.monitor->record(TrafficMonitor::Direction::Received, answer, have);
    return length < 0 ? -1 : checked(request, header, answer, length, watch);
}

} // namespace

int readRegisters(modbus_t *ctx, const Timing &timing, Watch &watch, int unit, int function, int address,
                  int count, std::uint16_t *out)
{
    if (count < 1 || count > MODBUS_MAX_READ_REGISTERS)
        return fail(EMBMDATA);
    Bytes request{static_cast<std::uint8_t>(unit), static_cast<std::uint8_t>(function)};
    appendWord(request, address);
    appendWord(request, count);
    std::uint8_t answer[AnswerCapacity];
    const int pdu = exchange(ctx, timing, watch, request, answer);
    if (pdu < 0)
        return -1;
    const int header = headerOf(ctx);
    const std::uint8_t *data = answer + header + 2;
    if (pdu != 2 + 2 * count || answer[header + 1] != 2 * count)
        return refuse(watch, LinkDiagnostics::Failure::WrongLength, EMBBADDATA);
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<std::uint16_t>(word(data + 2 * i));
    return count;
}

int writeRegisters(modbus_t *ctx, const Timing &timing, Watch &watch, int unit, int address, int count,
                   const std::uint16_t *words)
{
    if (count < 1 || count > MODBUS_MAX_WRITE_REGISTERS)
        return fail(EMBMDATA);
    Bytes request{static_cast<std::uint8_t>(unit), FnWriteMultiple};
    appendWord(request, address);
    appendWord(request, count);
    request.push_back(static_cast<std::uint8_t>(2 * count));
    for (int i = 0; i < count; ++i)
        appendWord(request, words[i]);
    std::uint8_t answer[AnswerCapacity];
    const int pdu = exchange(ctx, timing, watch, request, answer);
    if (pdu < 0)
        return -1;
    const int header = headerOf(ctx);
    if (pdu != 5 || word(answer + header + 1) != address || word(answer + header + 3) != count)
        return refuse(watch, LinkDiagnostics::Failure::WrongLength, EMBBADDATA);
    return count;
}

} // namespace FrameExchange
