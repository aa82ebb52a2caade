#pragma once
// A value behind its own lock, read and written whole. Holders never take a second Guarded lock while
// holding one, so these locks cannot deadlock among themselves; the bus lock is always taken first.
#include <mutex>
#include <utility>

template <typename T> class Guarded
{
public:
    Guarded() = default;
    explicit Guarded(T initial) : value_(std::move(initial)) {}
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;

    T get() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        return value_;
    }
    void set(T value)
    {
        std::lock_guard<std::mutex> hold(lock_);
        value_ = std::move(value);
    }

    // Runs `fn` on the value while holding its lock; `fn` must not take another Guarded lock.
    template <typename Fn> void with(Fn &&fn) const
    {
        std::lock_guard<std::mutex> hold(lock_);
        fn(value_);
    }

    // Changes the value in place under the lock; `change` must not take another lock.
    template <typename Change> void update(Change &&change)
    {
        std::lock_guard<std::mutex> hold(lock_);
        change(value_);
    }

    // Puts `value` in and hands the old value out, to be destroyed outside the lock.
    T exchange(T value)
    {
        std::lock_guard<std::mutex> hold(lock_);
        std::swap(value_, value);
        return value;
    }

private:
    mutable std::mutex lock_;
    T value_{};
};
