#pragma once
// The timer behind the progress bars (sensor boost, validation run): one percentage per tick on a
// drift-free schedule, total_sec + 1 values from 0 to 100, the first one tick after start(). The
// product's tick is one second; tests hand in a shorter one.
//
// Ticks in a PeriodicWorker; `_signal` reaches receivers from the thread that owns the timer, so a slow
// receiver never shifts the ticks. stop() and destruction end the ticking at once and drop any value
// not yet delivered.
#include "threading/HandOff.h"
#include "threading/PeriodicWorker.h"

#include <QObject>

#include <chrono>

class ProgressThread : public QObject
{
    Q_OBJECT
public:
    explicit ProgressThread(int total_sec, std::chrono::milliseconds tick = std::chrono::seconds(1),
                            QObject *parent = nullptr);
    ~ProgressThread() override;

    void start();
    void stop();
    // False once the last value has ticked or after stop().
    bool isRunning() const { return worker.isRunning(); }

    const int total_sec;
    const std::chrono::milliseconds tick;

signals:
    void _signal(int percent);

private:
    void step();

    int ticked = 0; // worker only while it runs
    HandOff toOwner{this};
    PeriodicWorker worker;
};
