/*
 * Records the bytes of each frame, stamped with the wall clock, into a bounded deque under a
 * mutex. The oldest frame is dropped when the deque is full. Readers get copies of the frames
 * after a number they already have, so a view can fetch only what is new. save() writes every kept
 * frame, one line() each, through a save file. The atomic flags are checked before any allocation
 * or lock.
 */
#include "TrafficMonitor.h"

#include <QDateTime>
#include <QSaveFile>

#include <algorithm>
#include <chrono>

// A capacity of 0 becomes 1, so a full deque always has a front to drop.
TrafficMonitor::TrafficMonitor(std::size_t capacity) : limit(std::max<std::size_t>(1, capacity)) {}

void TrafficMonitor::record(Direction direction, const std::uint8_t *bytes, int length)
{
    if (!recording() || length <= 0)
        return;
    // The time and the copy of the bytes are taken before the lock, keeping the time spent holding
    // it short.
    const qint64 at = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    Frame frame{0, at, direction, QByteArray(reinterpret_cast<const char *>(bytes), length)};
    // Declared before the lock guard, so the dropped frame's bytes are freed after the guard
    // unlocks.
    Frame dropped; // released outside the lock
    std::lock_guard<std::mutex> hold(lock);
    // Numbers are given under the lock, so they rise along the deque without gaps.
    frame.number = nextNumber++;
    if (frames.size() == limit) {
        dropped = std::move(frames.front());
        frames.pop_front();
    }
    frames.push_back(std::move(frame));
}

std::vector<TrafficMonitor::Frame> TrafficMonitor::framesAfter(std::uint64_t number) const
{
    std::lock_guard<std::mutex> hold(lock);
    if (frames.empty() || number >= frames.back().number)
        return {};
    // Numbers of the kept frames are consecutive.
    const std::uint64_t first = frames.front().number;
    // With frames 5 to 9 kept, number 6 skips two and returns 7, 8, 9. A number below 5 returns
    // all of them.
    const auto skip = static_cast<std::ptrdiff_t>(number >= first ? number - first + 1 : 0);
    return std::vector<Frame>(frames.begin() + skip, frames.end());
}

bool TrafficMonitor::save(const QString &path, QString &error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // Numbers start at 1, so 0 takes every kept frame. The copy is made under the lock; the
    // writing happens outside it.
    for (const Frame &frame : framesAfter(0))
        file.write((line(frame) + QLatin1Char('\n')).toUtf8());
    // Only a successful commit replaces the file at `path`.
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

QString TrafficMonitor::line(const Frame &frame)
{
    static const QString arrows[] = {QStringLiteral("→"), QStringLiteral("←"), QStringLiteral("↯")};
    // Milliseconds go to QDateTime. The remaining microseconds are appended as three digits, so
    // 123456 µs into a second reads ".123456".
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(frame.atMicros / 1000);
    return QStringLiteral("%1%2 %3 %4")
        .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
        .arg(frame.atMicros % 1000, 3, 10, QLatin1Char('0'))
        .arg(arrows[static_cast<int>(frame.direction)])
        .arg(QString::fromLatin1(frame.bytes.toHex(' ').toUpper()));
}
