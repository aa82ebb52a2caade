#pragma once
// Runs one device read or read-back away from the GUI thread and hands its result back to the GUI
// thread, so the window keeps painting while the two Modbus reads wait for their answers. The work takes
// the client's bus lock like any other transaction; it must not touch widgets. Main thread.
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

namespace BackgroundRead {

// `work` runs in a new thread; `done` runs afterwards in `context`'s thread, unless `context` is gone.
template <typename Result>
void run(QObject *context, std::function<Result()> work, std::function<void(const Result &)> done)
{
    auto result = std::make_shared<Result>();
    QThread *thread = QThread::create([work = std::move(work), result] { *result = work(); });
    QObject::connect(thread, &QThread::finished, context,
                     [result, done = std::move(done)] { done(*result); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace BackgroundRead
