#pragma once
// The bounded on-disk queue of messages waiting for the broker, oldest first. Every message is appended
// to a spool file (whole lines, "topic payload") before it is offered to the broker, and the count of
// those the broker has taken is kept beside it, so messages survive a broker outage and a restart of
// the logger, and are sent in order. The bound counts the bytes of the waiting messages: a message that
// would pass it is refused and counted, for the caller to say so. Any thread.
#include <QByteArray>
#include <QString>

#include <deque>
#include <mutex>
#include <optional>

class MessageStore
{
public:
    struct Message
    {
        QByteArray topic;
        QByteArray payload;
    };

    // Creates the folder when needed and takes up the messages a previous run left waiting.
    // Throws std::runtime_error when the folder or its files cannot be used.
    MessageStore(const QString &folder, qint64 maxBytes);

    // False (and counted) when the bound is hit or the spool cannot be written.
    bool append(const Message &message);
    // The message `index` places behind the oldest waiting one.
    std::optional<Message> at(std::size_t index) const;
    // The broker has taken the `count` oldest messages.
    void remove(std::size_t count);

    std::size_t size() const;
    qint64 bytes() const;
    quint64 refused() const;
    QString spoolPath() const { return spool; }

private:
    static qint64 cost(const Message &m) { return m.topic.size() + m.payload.size() + 2; }
    void load();
    void saveOffset();
    void compact();

    const QString spool;
    const QString offsetFile;
    const qint64 maxBytes;
    mutable std::mutex lock;
    std::deque<Message> waiting;
    qint64 waitingBytes = 0;
    qint64 offset = 0; // of the oldest waiting message in the spool
    quint64 refusedCount = 0;
};
