#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

class RateLimiter;

// The engine's waits, and the pace a player may set. The defaults are the product's; tests
// shorten them.
struct DownloadTimings {
    // Pause of a worker before its first take of work; a take that follows a served segment
    // happens at once.
    std::chrono::milliseconds poll{100};
    // Pause between two attempts of one transfer.
    std::chrono::milliseconds retryPause{5000};
    // An attempt fails when no byte has moved for this long (connect, send and receive alike).
    std::chrono::milliseconds receiveIdle{30000};
    // The run's ceiling on received bytes per second, shared by every transfer given these
    // timings; none by default.
    std::shared_ptr<RateLimiter> rateLimit;
    // An attempt fails like a stalled one when its body arrives slower than minimumRate bytes a
    // second, measured over rateWindow (a server that drips its answer would otherwise hold a
    // worker for hours); time the rate limit holds bytes back does not count. 0 switches the
    // rule off.
    std::uint32_t minimumRate = 1024;
    std::chrono::milliseconds rateWindow{30000};
};
