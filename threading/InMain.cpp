/*
 * call() appends to the deque under queueLock and emits sig; the queued connection later runs
 * execute_funs, which pops through takeOldest until the deque is empty.
 */
#include "InMain.h"

InMain::InMain(QObject *parent) : QObject(parent)
{
    connect(this, &InMain::sig, this, &InMain::execute_funs, Qt::QueuedConnection);
}

void InMain::call(std::function<void()> fn)
{
    if (!fn)
        return;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        queue.push_back(std::move(fn));
    }
    // Emitted once per call, but one delivery may drain every call queued so far.
    emit sig();
}

void InMain::execute_funs()
{
    // Each call runs outside the lock: it may queue further calls.
    while (auto fn = takeOldest())
        fn();
}

std::function<void()> InMain::takeOldest()
{
    std::lock_guard<std::mutex> guard(queueLock);
    if (queue.empty())
        return {};
    auto fn = std::move(queue.front());
    queue.pop_front();
    return fn;
}
