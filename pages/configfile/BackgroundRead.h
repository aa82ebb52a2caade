#pragma once
// Runs one device read or read-back away from the GUI thread and hands its result back to the GUI
// thread, so the window keeps painting while the two Modbus reads wait for their answers. The work takes
// the client's bus lock like any other transaction; it must not touch widgets. Main thread.
#include "threading/BackgroundJob.h"

#include <QObject>

#include <functional>

namespace BackgroundRead {

// `work` runs in a new thread; `done` runs afterwards in `context`'s thread, unless `context` is gone.
template <typename Result>
void run(QObject *context, std::function<Result()> work, std::function<void(const Result &)> done)
{
    new BackgroundJob(
        [work = std::move(work), done = std::move(done)]() -> BackgroundJob::Continuation {
            return [result = work(), done] { done(result); };
        },
        context);
}

} // namespace BackgroundRead
