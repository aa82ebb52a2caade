/*
 * Counts ticks on a worker and posts each percentage to the owning thread.
 */
#include "ProgressThread.h"

#include <algorithm>

// The floor of 1 keeps the division in step away from zero.
ProgressThread::ProgressThread(int totalSeconds, std::chrono::milliseconds tickPeriod, QObject *parent)
    : QObject(parent), total_sec(std::max(1, totalSeconds)), tick(tickPeriod)
{
}

ProgressThread::~ProgressThread()
{
    worker.stop();
}

void ProgressThread::start()
{
    worker.stop();
    ticked = 0;
    worker.start(
        tick, [this] { return worker.sleepFor(tick); }, [this] { step(); });
}

void ProgressThread::stop()
{
    worker.stop();
    toOwner.drop();
}

void ProgressThread::step()
{
    // With total_sec 4, ticks give 0, 25, 50, 75 and 100; after the fifth, ticked is 5, which is
    // above 4, so the worker finishes.
    const int percent = static_cast<int>(qint64(ticked) * 100 / total_sec);
    if (++ticked > total_sec)
        worker.finish();
    toOwner.post([this, percent] { emit _signal(percent); });
}
