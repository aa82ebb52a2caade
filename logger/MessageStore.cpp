/*
 * Keeps the messages waiting for the broker in an in-memory deque that mirrors the tail of the
 * spool file, starting at a byte offset saved in the offset file. append writes the line to the
 * spool and then queues it. remove advances the offset by each removed message's cost, then either
 * saves the offset or rewrites the spool with only the waiting lines. load rebuilds the queue
 * once, from the saved offset, during construction. The mutex guards the queue, the counters and
 * the offset for every public call, and compact and saveOffset run under it from remove.
 */
#include "MessageStore.h"

#include "device/LogAppender.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace {

// Past this much spent spool, what still waits is copied to a fresh spool.
constexpr qint64 CompactAfter = 4 * 1024 * 1024;

} // namespace

MessageStore::MessageStore(const QString &folder, qint64 spoolLimit)
    : spool(QDir(folder).filePath(QStringLiteral("spool"))),
      offsetFile(QDir(folder).filePath(QStringLiteral("spool.sent"))), maxBytes(spoolLimit)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the message store " + folder.toStdString());
    load();
}

void MessageStore::load()
{
    QFile sent(offsetFile);
    // A missing offset file, or text that is not a number, leaves the offset at 0, so the whole
    // spool is read again.
    if (sent.open(QIODevice::ReadOnly))
        offset = sent.readAll().trimmed().toLongLong();
    QFile f(spool);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        throw std::runtime_error("cannot read the message store " + spool.toStdString());
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        // A last line with no newline, such as one cut short by a crash during a write, ends the
        // reading and is not queued.
        if (!line.endsWith('\n'))
            break; // never completed
        // Each line is "topic payload\n", split at the first space. Its length equals cost(), so
        // offsets stay on line starts: "a/b xy\n" is 7 bytes, and 3+2+2 = 7.
        const int space = line.indexOf(' ');
        Message m{line.left(space), line.mid(space + 1, line.size() - space - 2)};
        waitingBytes += cost(m);
        waiting.push_back(std::move(m));
    }
}

bool MessageStore::append(const Message &message)
{
    std::lock_guard<std::mutex> guard(lock);
    // Only the waiting bytes count, not the spent part of the spool: with maxBytes 100 and 95
    // waiting, a message of cost 7 is refused.
    if (waitingBytes + cost(message) > maxBytes) {
        ++refusedCount;
        return false;
    }
    try {
        // The line reaches the disk before it is queued, so a write error queues nothing.
        LogAppender::append(spool, QString::fromUtf8(message.topic + ' ' + message.payload + '\n'));
    } catch (const LogWriteError &) {
        ++refusedCount;
        return false;
    }
    waitingBytes += cost(message);
    waiting.push_back(message);
    return true;
}

std::optional<MessageStore::Message> MessageStore::at(std::size_t index) const
{
    std::lock_guard<std::mutex> guard(lock);
    if (index >= waiting.size())
        return std::nullopt;
    return waiting[index];
}

void MessageStore::remove(std::size_t count)
{
    std::lock_guard<std::mutex> guard(lock);
    for (; count > 0 && !waiting.empty(); --count) {
        const qint64 c = cost(waiting.front());
        waitingBytes -= c;
        // The offset moves by the same cost the line takes in the spool, so it points at the new
        // oldest waiting line.
        offset += c;
        waiting.pop_front();
    }
    // An empty queue compacts to an empty spool at offset 0. Otherwise the spool is only rewritten
    // once more than CompactAfter (4 MiB) is spent.
    if (waiting.empty() || offset > CompactAfter)
        compact();
    else
        saveOffset();
}

void MessageStore::saveOffset()
{
    QSaveFile f(offsetFile);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QByteArray::number(offset));
        f.commit();
    }
}

void MessageStore::compact()
{
    // QSaveFile writes a temporary file and replaces the spool only on commit.
    QSaveFile f(spool);
    // When no new spool can be written, the old one stays and only the advanced offset is
    // recorded.
    if (!f.open(QIODevice::WriteOnly)) {
        saveOffset();
        return;
    }
    for (const Message &m : waiting)
        f.write(m.topic + ' ' + m.payload + '\n');
    // The count goes to zero before the spool is replaced: a crash in between sends spent messages
    // again, never skips a waiting one.
    const qint64 spent = offset;
    offset = 0;
    saveOffset();
    // On a failed commit the old spool is still in place, so its spent offset is restored.
    if (!f.commit()) {
        offset = spent;
        saveOffset();
    }
}

std::size_t MessageStore::size() const
{
    std::lock_guard<std::mutex> guard(lock);
    return waiting.size();
}

qint64 MessageStore::bytes() const
{
    std::lock_guard<std::mutex> guard(lock);
    return waitingBytes;
}

quint64 MessageStore::refused() const
{
    std::lock_guard<std::mutex> guard(lock);
    return refusedCount;
}
