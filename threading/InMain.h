#pragma once
// Main-thread dispatcher: any thread queues calls with call(); they run in FIFO order from the event loop
// of the thread that owns this object (the main thread). call() only locks the queue briefly and posts a
// signal, so it never waits for the main thread, and a call from the main thread itself is deferred too.
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>
#include <tuple>
#include <utility>

class InMain : public QObject
{
    Q_OBJECT
public:
    explicit InMain(QObject *parent = nullptr);

    // An empty function is ignored.
    void call(std::function<void()> fn);

    // Queues fn(args...) with copies of the arguments.
    template <typename Fn, typename Arg, typename... Args> void call(Fn &&fn, Arg &&arg, Args &&...args)
    {
        call(std::function<void()>(
            [f = std::forward<Fn>(fn),
             tup = std::make_tuple(std::forward<Arg>(arg), std::forward<Args>(args)...)]() mutable {
                std::apply(f, tup);
            }));
    }

    // Runs every queued call, oldest first; later deliveries of `sig` may find nothing left.
    void execute_funs();

signals:
    void sig();

private:
    std::function<void()> takeOldest();

    std::mutex queueLock;
    std::deque<std::function<void()>> queue; // guarded by queueLock
};
