#pragma once
// Values handed from a worker thread to the thread that owns their receiver. A queued signal's arguments
// would cross under Qt's own locks, which the thread sanitizer cannot see; here the values cross under
// ours and the queued signal only says "look".
#include <deque>
#include <mutex>
#include <utility>

template <typename T> class Mailbox
{
public:
    // Puts a value; when the box was empty, calls `wake` (which queues the receiver's takeAll) before
    // letting go of the lock, so even what the wake-up allocates is ordered before the receiver's take.
    template <typename Wake> void put(T value, Wake &&wake)
    {
        std::lock_guard<std::mutex> hold(lock);
        values.push_back(std::move(value));
        if (values.size() == 1)
            wake();
    }

    // Everything put so far, oldest first.
    std::deque<T> takeAll()
    {
        std::deque<T> taken;
        std::lock_guard<std::mutex> hold(lock);
        taken.swap(values);
        return taken;
    }

private:
    std::mutex lock;
    std::deque<T> values; // guarded by lock
};
