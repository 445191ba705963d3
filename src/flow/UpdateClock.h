#pragma once

#include <chrono>

// Time and timers for the update flow, supplied by its face (the window's timers, the console's
// loop, a test's hand-wound clock). A started timer ticks through UpdateFlow::OnTimer every
// `period` until it is stopped; the flow stops a one-shot timer on its first tick.
class UpdateClock {
public:
    virtual ~UpdateClock() = default;

    // Starts, or restarts from now, the timer `id`.
    virtual void StartTimer(int id, std::chrono::milliseconds period) = 0;
    virtual void StopTimer(int id) = 0;
    // Monotonic time, for the speed of the installed-file check.
    virtual std::chrono::steady_clock::time_point Now() = 0;
};
