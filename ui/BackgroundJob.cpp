/*
 * Runs `work` on its own thread. A queued signal then brings finish() onto this object's thread,
 * which joins the worker, runs the returned continuations and deletes the object.
 */
#include "BackgroundJob.h"

BackgroundJob::BackgroundJob(std::function<Continuation()> work, QObject *parent) : QObject(parent)
{
    connect(this, &BackgroundJob::workDone, this, &BackgroundJob::finish, Qt::QueuedConnection);
    worker = std::thread(
        [this, work = std::move(work)] { next.put(work(), [this] { emit workDone(QPrivateSignal()); }); });
}

BackgroundJob::~BackgroundJob()
{
    if (worker.joinable())
        worker.join();
}

void BackgroundJob::finish()
{
    worker.join();
    for (const Continuation &then : next.takeAll())
        then();
    deleteLater();
}
