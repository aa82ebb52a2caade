#pragma once
// The frames on the wire, for the traffic monitor: each request sent, each answer received (also one
// refused or cut short) and the bytes dropped while the line is resynchronised, with their time. Only
// the latest `capacity` frames are kept. Frames are kept only while the monitor is open and not paused,
// so that a closed monitor costs the link one relaxed atomic load per frame; while paused, the view
// and a saved file show the same frames. The link records from whichever thread holds the bus, the
// GUI reads and saves.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class TrafficMonitor
{
public:
    enum class Direction
    {
        Sent,
        Received,
        Discarded // read off the line and dropped: a late or repeated answer, stray bytes
    };

    struct Frame
    {
        std::uint64_t number = 0; // counts up from 1 for every frame kept since construction
        qint64 atMicros = 0;      // wall clock, µs since the epoch
        Direction direction = Direction::Sent;
        QByteArray bytes;
    };

    static constexpr std::size_t DefaultCapacity = 10000;

    explicit TrafficMonitor(std::size_t capacity = DefaultCapacity);

    void setOpen(bool on) { open.store(on, std::memory_order_relaxed); }
    void setPaused(bool on) { paused.store(on, std::memory_order_relaxed); }
    bool isPaused() const { return paused.load(std::memory_order_relaxed); }
    bool recording() const
    {
        return open.load(std::memory_order_relaxed) && !paused.load(std::memory_order_relaxed);
    }
    // Nothing unless recording.
    void record(Direction direction, const std::uint8_t *bytes, int length);

    // The frames kept whose number is above `number`, oldest first.
    std::vector<Frame> framesAfter(std::uint64_t number) const;
    std::size_t capacity() const { return limit; }
    // Every frame kept, a line each (see line()), UTF-8; false with `error` set when it cannot be written.
    bool save(const QString &path, QString &error) const;

    // "2026-12-15 21:30:01.123456 → 12 04 00 00 00 64 F2 9D": local time, then → sent, ← received or
    // ↯ discarded, then the bytes in hexadecimal.
    static QString line(const Frame &frame);

private:
    const std::size_t limit;
    std::atomic<bool> open{false};
    std::atomic<bool> paused{false};
    mutable std::mutex lock;
    std::deque<Frame> frames;
    std::uint64_t nextNumber = 1;
};
