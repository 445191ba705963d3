#include "download/RateLimiter.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using std::chrono::duration;
using std::chrono::steady_clock;

TEST(RateLimiterTest, EachPieceWaitsUntilEveryByteBeforeItHadItsTime) {
    RateLimiter limiter(1000);
    const auto before = steady_clock::now();
    const double first = duration<double>(limiter.Take(500)).count();
    const double second = duration<double>(limiter.Take(250)).count();
    const double third = duration<double>(limiter.Take(250)).count();
    const double between = duration<double>(steady_clock::now() - before).count();
    // 500 bytes at 1,000 a second are due after half a second, the next 250 a quarter later, and
    // so on, counted from the first Take: the waits shrink only by the time that passed meanwhile.
    EXPECT_LE(first, 0.5);
    EXPECT_GE(first, 0.5 - between - 1e-3);
    EXPECT_LE(second, 0.75);
    EXPECT_GE(second, 0.75 - between - 1e-3);
    EXPECT_LE(third, 1.0);
    EXPECT_GE(third, 1.0 - between - 1e-3);
    EXPECT_EQ(limiter.bytesPerSecond(), 1000u);
}

}  // namespace
