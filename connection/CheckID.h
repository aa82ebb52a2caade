#pragma once
// Identity watcher: from a grace time after start, reads the identity flag every period; when it finds
// it false, emits my_signal(false) once (from the thread that owns the watcher) and ends.
// Thread: a PeriodicWorker. start()/stop() from the main thread only. stop() only clears `watching`: the
// worker ends at its next check, and a start() before that keeps the same worker (and its schedule) for
// the new login. The destructor cuts any wait short and joins.
#include "IdentityFlagSource.h"
#include "threading/HandOff.h"
#include "threading/PeriodicWorker.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <mutex>

class CheckID : public QObject
{
    Q_OBJECT
public:
    // `source` must outlive the watcher.
    explicit CheckID(IdentityFlagSource &source, std::chrono::milliseconds grace = std::chrono::seconds(10),
                     std::chrono::milliseconds period = std::chrono::milliseconds(500),
                     QObject *parent = nullptr);
    ~CheckID() override;

    // Sets `watching`; starts the worker unless it is still alive.
    void start();
    void stop() { watching = false; }
    bool isRunning() const { return watching.load(); }
    bool isAlive() const { return worker.isRunning(); }

signals:
    void my_signal(bool identityConfirmed);

private:
    void check();
    // Whether to go on; when not, ends the worker under the lock that start() takes, so a start never
    // relies on a worker that is just leaving.
    bool keepWatching();
    void end();

    IdentityFlagSource &source;
    const std::chrono::milliseconds grace;
    const std::chrono::milliseconds period;
    std::atomic<bool> watching{false};
    std::mutex startLock;
    HandOff toOwner{this};
    PeriodicWorker worker;
};
