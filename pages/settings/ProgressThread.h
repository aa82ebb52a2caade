#pragma once
// The timer behind the progress bars (sensor boost, validation run): one percentage per tick on a
// drift-free schedule, total_sec + 1 values from 0 to 100, the first one tick after start(). The
// product's tick is one second; tests hand in a shorter one.
//
// Runs in its own thread and only emits `_signal`, which receivers in the main thread get queued.
// `running` is written by the owner's thread and read by the timer thread. stop() lets a tick that is
// already waiting emit its value; destroying the object cuts that wait short and emits nothing more.
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class ProgressThread : public QThread
{
    Q_OBJECT
public:
    explicit ProgressThread(int total_sec, std::chrono::milliseconds tick = std::chrono::seconds(1),
                            QObject *parent = nullptr);
    ~ProgressThread() override;

    // Asks the timer to end at its next check.
    void stop();

    const int total_sec;
    const std::chrono::milliseconds tick;
    std::atomic<bool> running{true};

signals:
    void _signal(int percent);

protected:
    void run() override;

private:
    using Clock = std::chrono::steady_clock;

    // Sleeps until `deadline`; false when the object is being destroyed.
    bool sleepUntil(Clock::time_point deadline);

    std::mutex wakeLock;
    std::condition_variable wake;
    bool discarded = false; // guarded by wakeLock
};
