#include "download/RateLimiter.h"

RateLimiter::RateLimiter(std::uint64_t bytesPerSecond) : bytesPerSecond_(bytesPerSecond > 0 ? bytesPerSecond : 1) {}

std::chrono::nanoseconds RateLimiter::Take(std::uint64_t bytes) {
    // The piece is due when the bytes before it and its own have taken their time at the limit;
    // time nobody used is not saved up, so a pause is never followed by a burst above the limit.
    const auto cost = std::chrono::nanoseconds(
        static_cast<std::int64_t>(static_cast<long double>(bytes) * 1e9L / static_cast<long double>(bytesPerSecond_)));
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> guard(lock_);
    if (due_ < now)
        due_ = now;
    due_ += cost;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(due_ - now);
}
