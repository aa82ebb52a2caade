/*
 * Runs the progress timer: run counts ticks against fixed deadlines and emits percentages, and the
 * destructor wakes a pending sleep through the condition variable before joining.
 */
#include "ProgressThread.h"

#include <algorithm>

ProgressThread::ProgressThread(int total_sec, std::chrono::milliseconds tick, QObject *parent)
    : QThread(parent), total_sec(std::max(1, total_sec)), tick(tick)
{
}

ProgressThread::~ProgressThread()
{
    running = false;
    {
        std::lock_guard<std::mutex> hold(wakeLock);
        discarded = true;
    }
    wake.notify_all();
    wait();
}

void ProgressThread::stop()
{
    running = false;
}

void ProgressThread::run()
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i <= total_sec; ++i) {
        if (!running)
            return;
        // Each deadline is counted from the start, so a late tick does not shift the later ones.
        if (!sleepUntil(start + tick * (i + 1)))
            return;
        // Example: total_sec 4 emits 0, 25, 50, 75, 100; the qint64 product avoids int overflow.
        emit _signal(static_cast<int>(qint64(i) * 100 / total_sec));
    }
}

bool ProgressThread::sleepUntil(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> hold(wakeLock);
    wake.wait_until(hold, deadline, [this] { return discarded; });
    return !discarded;
}
