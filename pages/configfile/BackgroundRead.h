#pragma once
// Runs one device read or read-back away from the GUI thread and hands its result back to the GUI
// thread, so the window keeps painting while the two Modbus reads wait for their answers. The work takes
// the client's bus lock like any other transaction; it must not touch widgets. Main thread.
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>

namespace BackgroundRead {

// `work` runs in a new thread; `done` runs afterwards in `context`'s thread, unless `context` is gone.
template <typename Result>
void run(QObject *context, std::function<Result()> work, std::function<void(const Result &)> done)
{
    // The result crosses threads under our own lock: Qt's event queue orders the hand-off, but the
    // thread sanitizer cannot see inside Qt.
    struct Slot
    {
        std::mutex lock;
        Result value;
    };
    auto slot = std::make_shared<Slot>();
    QThread *thread = QThread::create([work = std::move(work), slot] {
        Result value = work();
        const std::lock_guard<std::mutex> hold(slot->lock);
        slot->value = std::move(value);
    });
    QObject::connect(thread, &QThread::finished, context, [slot, done = std::move(done)] {
        Result value;
        {
            const std::lock_guard<std::mutex> hold(slot->lock);
            value = std::move(slot->value);
        }
        done(value);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace BackgroundRead
