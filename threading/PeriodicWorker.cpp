/*
 * start() launches a thread that runs align, then alternates step and sleep. stop(), finish() and
 * the sleeps meet on wakeLock and running, and the thread sets finished under that lock so stop()
 * can warn before its join.
 */
#include "PeriodicWorker.h"

#include <QtGlobal>

namespace {
// Longer than any step: two reads with their time-outs and resynchronisation, or a span's pauses.
constexpr std::chrono::seconds JoinWarning{5};
} // namespace

PeriodicWorker::~PeriodicWorker()
{
    stop();
}

void PeriodicWorker::start(std::chrono::milliseconds period, std::function<bool()> align,
                           std::function<void()> step)
{
    // Any previous thread is joined first, because assigning to a joinable std::thread would
    // terminate the program.
    stop();
    {
        std::lock_guard<std::mutex> hold(wakeLock);
        // Reset before the new thread exists, so stop() never reads the previous run's true.
        finished = false;
    }
    running = true;
    thread = std::thread([this, period, align = std::move(align), step = std::move(step)] {
        run(period, align, step);
        std::lock_guard<std::mutex> hold(wakeLock);
        finished = true;
        finishedSignal.notify_all();
    });
}

void PeriodicWorker::stop()
{
    {
        std::unique_lock<std::mutex> hold(wakeLock);
        // Cleared under wakeLock, so a sleeper between its predicate check and its wait cannot
        // miss this notify.
        running = false;
        wake.notify_all();
        if (thread.joinable() && !finishedSignal.wait_for(hold, JoinWarning, [this] { return finished; }))
            // qWarning reaches the console through the message relay; this layer sits below the console.
            qWarning("A worker thread is slow to stop; waiting for its step to end.");
    }
    // The timed wait above only chooses whether to warn; the join waits without limit.
    if (thread.joinable())
        thread.join();
}

void PeriodicWorker::finish()
{
    std::lock_guard<std::mutex> hold(wakeLock);
    running = false;
}

bool PeriodicWorker::sleepFor(Clock::duration d)
{
    return sleepUntil(Clock::now() + d);
}

bool PeriodicWorker::alignToWallClock(int fromMs, int toMs)
{
    for (;;) {
        if (!sleepFor(std::chrono::milliseconds(50)))
            return false;
        const int ms = QTime::currentTime().msec();
        if (ms >= fromMs && ms <= toMs)
            return true;
    }
}

bool PeriodicWorker::sleepUntil(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> hold(wakeLock);
    wake.wait_until(hold, deadline, [this] { return !running; });
    return running;
}

void PeriodicWorker::run(std::chrono::milliseconds period, const std::function<bool()> &align,
                         const std::function<void()> &step)
{
    if (align && !align())
        return;
    Clock::time_point deadline = Clock::now();
    while (running) {
        // With a 1000 ms period and a 2500 ms step, the next two deadlines have already passed, so
        // two steps follow without sleeping.
        deadline += period;
        step();
        sleepUntil(deadline);
    }
}

QString passDate(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy:MM:dd"));
}

QString passTime(const QDateTime &t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}
