#pragma once
// A worker thread that runs one step per period on a drift-free schedule: each deadline is the previous
// one plus the period, so an overrun is caught up by running the missed steps back to back. stop()
// clears the running flag, wakes any sleep at once and joins; every step the owners run is bounded by
// the link's time-outs, so the join is too (a join that takes unusually long is reported). Owners call
// stop() in their destructors, before anything a step uses goes away.
#include <QDateTime>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class PeriodicWorker
{
public:
    using Clock = std::chrono::steady_clock;

    PeriodicWorker() = default;
    ~PeriodicWorker();
    PeriodicWorker(const PeriodicWorker &) = delete;
    PeriodicWorker &operator=(const PeriodicWorker &) = delete;

    // `align` runs first in the worker thread and returns false when stopped meanwhile; the schedule
    // starts when it returns, with a step at once.
    void start(std::chrono::milliseconds period, std::function<bool()> align, std::function<void()> step);
    void stop();
    // From a step only: ends the schedule after this step, without joining; a later start() begins anew.
    void finish();
    bool isRunning() const { return running; }

    // For `align`: sleeps unless stopped; false when stopped.
    bool sleepFor(Clock::duration d);
    // For `align`: sleeps in 50 ms steps until the wall-clock millisecond lies in [fromMs, toMs] (a
    // window wider than a step); false when stopped.
    bool alignToWallClock(int fromMs, int toMs);

private:
    bool sleepUntil(Clock::time_point deadline);
    void run(std::chrono::milliseconds period, const std::function<bool()> &align,
             const std::function<void()> &step);

    std::atomic<bool> running{false};
    std::mutex wakeLock;
    std::condition_variable wake;
    bool finished = false; // guarded by wakeLock
    std::condition_variable finishedSignal;
    std::thread thread;
};

// The local date and time texts of a pass: "2024:03:07" and "09:05:03". Workers take the pass time from
// QDateTime::currentDateTime: Qt's tzset + localtime_r run under libc's own zone lock, so it is safe there.
QString passDate(const QDateTime &t);
QString passTime(const QDateTime &t);
