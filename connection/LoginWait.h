#pragma once
// The waits of the login sequence, taken in the main thread. The window keeps repainting and queued
// calls keep arriving, but no user input is handled until the wait is over (it is held back, not lost).
#include <chrono>

void wait_keeping_paint(std::chrono::milliseconds span);
