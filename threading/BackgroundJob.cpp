/*
 * Starts the work thread at construction, posts its continuation through `done`, and joins either
 * in finish or in the destructor.
 */
#include "BackgroundJob.h"

BackgroundJob::BackgroundJob(std::function<Continuation()> work, QObject *parent) : QObject(parent)
{
    worker =
        std::thread([this, work = std::move(work)] { done.post([this, then = work()] { finish(then); }); });
}

BackgroundJob::~BackgroundJob()
{
    if (worker.joinable())
        worker.join();
}

void BackgroundJob::finish(const Continuation &then)
{
    worker.join();
    then();
    deleteLater();
}
