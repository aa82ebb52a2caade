#pragma once
// What the device answered to each step of one protected write: the unlock, the payload writes and the
// relock. A step that was not answered as good may or may not have reached the device, so only an
// all-good outcome says the write is known to be complete and the device locked again.
struct WriteOutcome
{
    bool unlocked = false;
    bool payload = false; // every payload write answered as good (false when skipped after the unlock)
    bool relocked = false;

    bool acknowledged() const { return unlocked && payload && relocked; }
};
