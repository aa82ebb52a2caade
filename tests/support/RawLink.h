#pragma once
// Test helper: a raw byte link to onx-sim, over TCP or the client end of a pty, for requests that no
// Modbus library would send (over-long, inconsistent, several at once). Frames requests and splits
// what comes back into answers the way a Modbus client would.
#include <QByteArray>
#include <QList>
#include <QString>

class RawLink
{
public:
    static RawLink tcp(int port);
    static RawLink rtu(const QString &device);
    RawLink(RawLink &&other) noexcept;
    ~RawLink();
    RawLink(const RawLink &) = delete;
    RawLink &operator=(const RawLink &) = delete;

    bool isOpen() const { return fd >= 0; }
    int handle() const { return fd; }
    // The request `pdu` for `unit` as this transport's ADU: RTU with its CRC, TCP with its MBAP header.
    QByteArray adu(int unit, const QByteArray &pdu);
    bool send(const QByteArray &bytes);
    // The PDUs of the answers that come within `timeoutMs` (reading stops 60 ms after the last byte).
    // An answer that fails its check or cannot be framed shows as "malformed".
    QList<QByteArray> answers(int timeoutMs = 400);
    // The PDUs in once the bytes read make whole answers (or at `timeoutMs`), without waiting for a
    // quiet line: whatever comes later is left for the next read.
    QList<QByteArray> wholeAnswers(int timeoutMs);

private:
    RawLink(int fd, bool isRtu);
    QByteArray readUntilQuiet(int timeoutMs) const;
    // Waits up to waitMs for bytes and appends what came; false on silence, time up or a closed link.
    bool readMore(QByteArray &bytes, int waitMs) const;
    QList<QByteArray> split(const QByteArray &bytes) const;
    QList<QByteArray> splitTcp(const QByteArray &bytes) const;
    QList<QByteArray> splitRtu(const QByteArray &bytes) const;

    int fd;
    bool isRtu;
    quint16 transaction = 0;
};
