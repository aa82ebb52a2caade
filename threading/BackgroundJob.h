#pragma once
// One piece of work in its own thread, whose continuation then runs in the thread that owns the job
// (the main thread). The continuation crosses through a locked mailbox, so everything the work wrote is
// seen whole. The job deletes itself after the continuation; destroyed earlier (with its parent), it
// waits for the work and drops the continuation.
#include "HandOff.h"

#include <QObject>

#include <functional>
#include <thread>

class BackgroundJob : public QObject
{
    Q_OBJECT
public:
    using Continuation = std::function<void()>;

    // `work` runs at once in a new thread and returns what to do next in this object's thread.
    BackgroundJob(std::function<Continuation()> work, QObject *parent);
    ~BackgroundJob() override;

private:
    void finish(const Continuation &then);

    HandOff done{this};
    std::thread worker;
};
