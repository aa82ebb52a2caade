/*
 * Runs check() on a PeriodicWorker after the grace sleep. `watching`, guarded by startLock,
 * decides whether the worker goes on or finishes. The only report, false, is posted to the owner's
 * thread.
 */
#include "CheckID.h"

CheckID::CheckID(IdentityFlagSource &flagSource, std::chrono::milliseconds startGrace,
                 std::chrono::milliseconds checkPeriod, QObject *parent)
    : QObject(parent), source(flagSource), grace(startGrace), period(checkPeriod)
{
}

CheckID::~CheckID()
{
    worker.stop();
}

void CheckID::start()
{
    {
        // `watching` is set under the lock keepWatching takes, so a check cannot finish the worker
        // between this assignment and the isRunning test.
        std::lock_guard<std::mutex> hold(startLock);
        watching = true;
        if (worker.isRunning())
            return;
    }
    worker.start(
        period, [this] { return worker.sleepFor(grace); }, [this] { check(); });
}

bool CheckID::keepWatching()
{
    std::lock_guard<std::mutex> hold(startLock);
    if (watching.load())
        return true;
    worker.finish();
    return false;
}

void CheckID::end()
{
    std::lock_guard<std::mutex> hold(startLock);
    watching = false;
    worker.finish();
}

void CheckID::check()
{
    // A true flag does nothing, and the worker keeps checking every period.
    if (!keepWatching() || source.get_password_OK_for_VEL_ID())
        return;
    // Ended before the report, so a start() that follows the report watches anew instead of being undone.
    end();
    toOwner.post([this] { emit my_signal(false); });
}
