#pragma once
// What a connection finds on the device that an earlier session left behind: a 4-20 mA output still
// held by the test flag (a test that outlived its tool), and an access lock still open (an unlock whose
// relock never came, e.g. a tool killed inside its protected write). Both are read from the device
// itself with function 3, so a fresh process sees them too. An open lock is relocked in the same bus
// session, before anything else can reach the device; when the lock words cannot be read the relock
// is written all the same, but only what was read is reported. Blocking; any thread that may use the
// bus.
#include <optional>

class Client;

namespace ConnectionCheck {

struct Found
{
    std::optional<int> forcedCode; // the test flag is on: the code the output is held at
    bool outputUnread = false;     // the test registers could not be read
    bool leftUnlocked = false;     // the access lock words were not zero
    bool lockUnread = false;       // the access lock words could not be read
    bool relockWritten = false;    // a relock was sent (left unlocked, or unread)
    bool relocked = false;         // and answered as good

    bool forced() const { return forcedCode.has_value(); }
};

// Reads the test flag and code and the access lock words; relocks when the lock is open or unread.
// Prints what it found about the lock, and an unreadable test state, on the console; a forced output is
// the caller's to report, with the way to release it that the caller offers.
Found run(Client &client);

} // namespace ConnectionCheck
