#pragma once
// Identity watcher: from a grace time after start, reads the identity flag every period; when it finds
// it false, emits my_signal(false) once and ends.
// Thread: its own std::thread. start()/stop() from the main thread only; `running` is also cleared by the
// worker after it reported. Starting while the worker is still alive only sets `running` again: the
// worker carries on and watches the new login. The destructor cuts any wait short and joins.
#include "IdentityFlagSource.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CheckID : public QObject
{
    Q_OBJECT
public:
    // `source` must outlive the watcher.
    explicit CheckID(IdentityFlagSource &source, std::chrono::milliseconds grace = std::chrono::seconds(10),
                     std::chrono::milliseconds period = std::chrono::milliseconds(500),
                     QObject *parent = nullptr);
    ~CheckID() override;

    // Sets `running`; starts the worker unless it is still alive.
    void start();
    // Clears `running`; the worker ends at its next check.
    void stop() { running = false; }
    bool isRunning() const { return running.load(); }
    bool isAlive() const { return alive.load(); }

signals:
    void my_signal(bool identityConfirmed);

private:
    void run();
    // False when the watcher is being destroyed.
    bool pause(std::chrono::milliseconds span);
    // Whether to go on; when not, marks the worker dead under the lock that start() takes, so a start
    // never relies on a worker that is just leaving.
    bool keepWatching();

    IdentityFlagSource &source;
    const std::chrono::milliseconds grace;
    const std::chrono::milliseconds period;
    std::atomic<bool> running{false};
    std::atomic<bool> alive{false};
    bool quitting = false; // guarded by waitLock
    std::mutex waitLock;
    std::condition_variable wake;
    std::thread worker;
};
