/*
 * A RawLink owns one file descriptor: a loopback TCP socket or an opened pty. adu frames a
 * request, send writes it, and answers or wholeAnswers read bytes and split them into PDUs by the
 * transport's rules. A frame that is cut short or fails its CRC adds one "malformed" entry and
 * ends the split.
 */
#include "RawLink.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The silence after the last byte that ends readUntilQuiet.
constexpr int QuietMs = 60;
const QByteArray Malformed("malformed");

// The RTU CRC, written out here so that the test does not take the simulator's word for it.
quint16 crc16(const char *data, int length)
{
    quint16 crc = 0xFFFF;
    // Run over a whole frame including its two CRC bytes, low byte first, the result is 0, which
    // splitRtu uses as its check.
    for (int i = 0; i < length; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

void appendWord(QByteArray &b, int w)
{
    // High byte first, the Modbus word order.
    b.append(char(w >> 8));
    b.append(char(w & 0xFF));
}

} // namespace

RawLink::RawLink(int f, bool rtu) : fd(f), isRtu(rtu) {}

RawLink::RawLink(RawLink &&other) noexcept : fd(other.fd), isRtu(other.isRtu), transaction(other.transaction)
{
    // The moved-from fd becomes -1 so only one destructor closes it; the transaction counter moves
    // too, so TCP ids continue.
    other.fd = -1;
}

RawLink::~RawLink()
{
    if (fd >= 0)
        ::close(fd);
}

RawLink RawLink::tcp(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<quint16>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0) {
        ::close(fd);
        return RawLink(-1, false);
    }
    return RawLink(fd, false);
}

RawLink RawLink::rtu(const QString &device)
{
    return RawLink(::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC), true);
}

QByteArray RawLink::adu(int unit, const QByteArray &pdu)
{
    QByteArray b;
    if (!isRtu) {
        // Pre-incremented, so the first request carries id 1. The length counts the unit byte and
        // the PDU: a 5-byte PDU gives 6.
        appendWord(b, ++transaction);
        appendWord(b, 0);
        appendWord(b, 1 + pdu.size());
    }
    b.append(char(unit));
    b.append(pdu);
    if (isRtu) {
        const quint16 crc = crc16(b.constData(), b.size());
        // The CRC goes out low byte first.
        b.append(char(crc & 0xFF));
        b.append(char(crc >> 8));
    }
    return b;
}

bool RawLink::send(const QByteArray &bytes)
{
    // A short write counts as failure; nothing is retried.
    return ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
}

QList<QByteArray> RawLink::answers(int timeoutMs)
{
    return split(readUntilQuiet(timeoutMs));
}

QList<QByteArray> RawLink::wholeAnswers(int timeoutMs)
{
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const QList<QByteArray> pdus = split(bytes);
        // Stops once the bytes split into at least one answer with none malformed, so a second
        // answer still arriving keeps it reading; when readMore gives up, the last split is
        // returned, possibly empty or ending in "malformed".
        if ((!pdus.isEmpty() && !pdus.contains(Malformed)) ||
            !readMore(bytes, timeoutMs - int(timer.elapsed())))
            return pdus;
    }
}

QList<QByteArray> RawLink::split(const QByteArray &bytes) const
{
    return isRtu ? splitRtu(bytes) : splitTcp(bytes);
}

QByteArray RawLink::readUntilQuiet(int timeoutMs) const
{
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const int left = timeoutMs - int(timer.elapsed());
        // The first byte may take all the time left; after that each wait is at most QuietMs: with
        // timeoutMs 400 and an answer at 100 ms, reading ends near 160 ms.
        if (!readMore(bytes, bytes.isEmpty() ? left : std::min(left, QuietMs)))
            return bytes;
    }
}

bool RawLink::readMore(QByteArray &bytes, int waitMs) const
{
    pollfd p{fd, POLLIN, 0};
    // waitMs <= 0 means the time is up; poll returns 0 on time-out and a negative value on error;
    // read returns 0 on a closed link.
    if (waitMs <= 0 || ::poll(&p, 1, waitMs) <= 0)
        return false;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    bytes.append(buffer, int(n));
    return true;
}

QList<QByteArray> RawLink::splitTcp(const QByteArray &bytes) const
{
    QList<QByteArray> pdus;
    for (int at = 0; at < bytes.size();) {
        // Bytes 4 and 5 of the MBAP header give the count of unit byte plus PDU; fewer than 6
        // bytes left gives 0, so the frame is malformed. A count of 6 puts a 5-byte PDU at at + 7
        // and the next frame at at + 12.
        const int following =
            bytes.size() - at >= 6 ? (quint8(bytes[at + 4]) << 8) | quint8(bytes[at + 5]) : 0;
        if (following < 2 || at + 6 + following > bytes.size())
            return pdus << Malformed;
        pdus << bytes.mid(at + 7, following - 1);
        at += 6 + following;
    }
    return pdus;
}

QList<QByteArray> RawLink::splitRtu(const QByteArray &bytes) const
{
    QList<QByteArray> pdus;
    for (int at = 0; at < bytes.size();) {
        const int left = bytes.size() - at;
        const int function = left >= 2 ? quint8(bytes[at + 1]) : 0;
        // An exception answer is 5 bytes, an answer to function 16 is 8, other answers carry a
        // byte count in byte 2 plus 5 bytes of framing; with fewer than 3 bytes left, left + 1
        // forces the malformed branch.
        const int length = (function & 0x80) ? 5
                           : function == 16  ? 8
                           : left >= 3       ? 5 + quint8(bytes[at + 2])
                                             : left + 1;
        if (length > left || crc16(bytes.constData() + at, length) != 0) // 0 over a frame with its CRC
            return pdus << Malformed;
        // The PDU runs from the function code to just before the CRC, the frame less its unit byte
        // and two CRC bytes.
        pdus << bytes.mid(at + 1, length - 3);
        at += length;
    }
    return pdus;
}
