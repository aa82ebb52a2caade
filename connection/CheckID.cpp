#include "CheckID.h"

CheckID::CheckID(IdentityFlagSource &source, std::chrono::milliseconds grace,
                 std::chrono::milliseconds period, QObject *parent)
    : QObject(parent), source(source), grace(grace), period(period)
{
}

CheckID::~CheckID()
{
    {
        std::lock_guard<std::mutex> hold(waitLock);
        quitting = true;
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
}

void CheckID::start()
{
    {
        std::lock_guard<std::mutex> hold(waitLock);
        running = true;
        if (alive.load())
            return;
    }
    if (worker.joinable())
        worker.join();
    alive = true;
    worker = std::thread(&CheckID::run, this);
}

bool CheckID::pause(std::chrono::milliseconds span)
{
    std::unique_lock<std::mutex> hold(waitLock);
    return !wake.wait_for(hold, span, [this] { return quitting; });
}

bool CheckID::keepWatching()
{
    std::lock_guard<std::mutex> hold(waitLock);
    if (running.load())
        return true;
    alive = false;
    return false;
}

void CheckID::run()
{
    bool go = pause(grace);
    while (go && keepWatching()) {
        if (!source.get_password_OK_for_VEL_ID()) {
            emit my_signal(false);
            running = false;
        }
        go = pause(period);
    }
}
