#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

// A ceiling on the bytes per second that every transfer sharing it receives together (a run's
// address request, config, signature and files). A transfer hands over each piece it received
// to Take and waits as long as Take says before it uses the piece, so the pieces are used no
// faster than the limit allows, whichever transfer they belong to; the server, whose sending
// the waiting transfer no longer reads, slows down with it. Any thread.
class RateLimiter {
public:
    // `bytesPerSecond` above 0.
    explicit RateLimiter(std::uint64_t bytesPerSecond);

    std::uint64_t bytesPerSecond() const { return bytesPerSecond_; }
    // Counts `bytes` against the limit; returns how long the caller waits before using them
    // (zero when the limit leaves room for them now).
    std::chrono::nanoseconds Take(std::uint64_t bytes);

private:
    const std::uint64_t bytesPerSecond_;
    std::mutex lock_;
    // When every byte taken so far has been used at the limit's pace.
    std::chrono::steady_clock::time_point due_{};
};
