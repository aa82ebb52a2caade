#pragma once
// The long waits of the Validation tab in one place. The program uses the defaults; tests hand in
// shorter ones.
#include <chrono>

struct ValidationTimings
{
    int duration = 1800;          // ticks (seconds) of a validation run
    int recordingThreshold = 600; // elapsed ticks after which a run switches logging on
    // How long a refused start shows its message, and how long a zero or span waits for the verdict.
    std::chrono::milliseconds buttonWait{3000};
    std::chrono::milliseconds tick{1000}; // one step of a run's progress timer
};
