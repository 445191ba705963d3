/*
 * Tests MirrorSet, which maps a URL in the first server's layout onto each other server and picks
 * the server for the next attempt of a transfer. ThreeCdns builds three servers, each from a
 * config URL and a base URL. Choose and StartAttempt take one transfer's per-server attempt counts
 * and a limit. StartAttempt also marks the chosen server busy until AttemptEnded reports the
 * outcome. Delivered feeds byte counts that, over the measuring span, decide whether a server far
 * slower than the best is left, after which it is chosen last.
 */
#include "download/MirrorSet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

MirrorSet ThreeCdns() {
    return MirrorSet({{"http://a/cdn/config/v2.txt", "http://a/cdn/"},
                      {"http://b/mirror/config/v2.txt", "http://b/mirror/"},
                      {"https://c:8443/x/config/v2.txt", "https://c:8443/x/"}});
}

TEST(MirrorSetTest, EachServerServesTheFirstOnesUrlsBelowItsOwnAddresses) {
    MirrorSet set = ThreeCdns();
    const struct {
        const char* url;
        std::size_t mirror;
        const char* served;
    } cases[] = {
        {"http://a/cdn/config/v2.txt?r=20250101000000", 1, "http://b/mirror/config/v2.txt?r=20250101000000"},
        {"http://a/cdn/g1/kx_game.kxpkg", 1, "http://b/mirror/g1/kx_game.kxpkg"},
        {"http://a/cdn/g1/kx_game.kxpkg", 2, "https://c:8443/x/g1/kx_game.kxpkg"},
        {"http://a/cdn/g1/kx_game.kxpkg", 0, "http://a/cdn/g1/kx_game.kxpkg"},
        // A URL of no server's layout stays as it is.
        {"http://elsewhere/g1/kx_game.kxpkg", 1, "http://elsewhere/g1/kx_game.kxpkg"},
    };
    // Mirror 0 returns the URL unchanged; other mirrors swap the first server's base prefix for
    // their own and keep the rest, query string included.
    for (const auto& c : cases)
        EXPECT_EQ(set.UrlFor(c.url, c.mirror), c.served) << c.url << " on " << c.mirror;
}

TEST(MirrorSetTest, AttemptsGoToTheLeastTriedHealthyLeastBusyServerFirstInOrder) {
    MirrorSet set = ThreeCdns();
    EXPECT_EQ(set.Choose({0, 0, 0}, 10), 0) << "the first server comes first";
    EXPECT_EQ(set.Choose({1, 0, 0}, 10), 1) << "a transfer moves on after a failed attempt";
    EXPECT_EQ(set.Choose({1, 1, 1}, 10), 0) << "and comes back once it tried them all";
    // -1 means every server has reached the limit of 10 attempts for this transfer.
    EXPECT_EQ(set.Choose({10, 10, 10}, 10), -1) << "until each had its attempts";

    // StartAttempt counts server 0 as busy, so with equal attempt counts Choose now prefers an
    // idle server.
    ASSERT_EQ(set.StartAttempt({0, 0, 0}, 10), 0);
    EXPECT_EQ(set.Choose({0, 0, 0}, 10), 1) << "transfers spread over the servers";
    EXPECT_EQ(set.StartAttempt({0, 0, 0}, 10), 1) << "the moment one starts";
    set.AttemptEnded(1, true);
    set.AttemptEnded(0, false);
    // Servers 1 and 2 are both idle and not failed, so the lower index wins; server 0 ranks behind
    // them until it delivers.
    EXPECT_EQ(set.Choose({0, 0, 0}, 10), 1) << "a server whose attempt failed comes after the others";
    // Attempt counts {0,1,1} make server 0 the least tried, so it is picked even though its last
    // attempt failed.
    ASSERT_EQ(set.StartAttempt({0, 1, 1}, 10), 0);
    set.Delivered(0, 100);
    set.AttemptEnded(0, true);
    EXPECT_EQ(set.Choose({0, 0, 0}, 10), 0) << "bytes make it healthy again";

    set.Leave(0);
    EXPECT_EQ(set.UsableCount(), 2u);
    EXPECT_EQ(set.Choose({0, 0, 0}, 10), 1) << "a server left is chosen last";
    // With servers 1 and 2 at the limit of 10, the left server 0 is the only one with attempts to
    // spare.
    EXPECT_EQ(set.Choose({0, 10, 10}, 10), 0) << "but still chosen when no other has attempts left";
}

TEST(MirrorSetTest, AServerFarSlowerThanTheBestOverTheSpanIsLeft) {
    // Slowdown 50 gives server 1 20 bytes for every 1000 that server 0 gets, and slowdown 2 gives
    // 500; the expectations treat a ratio above 4 as far slower.
    for (int slowdown : {50, 2}) {
        SCOPED_TRACE(slowdown);
        MirrorSet set = ThreeCdns();
        set.SetMeasuringSpan(std::chrono::milliseconds(60));
        ASSERT_EQ(set.StartAttempt({0, 0, 0}, 10), 0);
        ASSERT_EQ(set.StartAttempt({0, 0, 0}, 10), 1);
        // The third server is idle all along: it is never judged.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        bool slowKept = true;
        while (std::chrono::steady_clock::now() < end) {
            set.Delivered(0, 1000);
            // Delivered returns whether the server is still kept, so its last value tells the slow
            // server's own attempt whether it was left.
            slowKept = set.Delivered(1, 1000 / slowdown);
            // Time must pass for a speed to be measured.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(set.IsLeft(1), slowdown > 4);
        EXPECT_EQ(slowKept, slowdown <= 4) << "the slow server's own attempt learns it";
        EXPECT_FALSE(set.IsLeft(0));
        EXPECT_FALSE(set.IsLeft(2));
    }
}

TEST(MirrorSetTest, TheBestSpeedCountsAfterItsTransfersEnded) {
    MirrorSet set = ThreeCdns();
    set.SetMeasuringSpan(std::chrono::milliseconds(60));
    ASSERT_EQ(set.StartAttempt({0, 0, 0}, 10), 0);
    ASSERT_EQ(set.StartAttempt({0, 0, 0}, 10), 1);
    // The fast server's one transfer ends long before the slow one has run for a span.
    const auto fastEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    while (std::chrono::steady_clock::now() < fastEnd) {
        set.Delivered(0, 64 * 1024);
        set.Delivered(1, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Server 0's transfer ran only about 30 ms, shorter than the 60 ms span, yet its speed must
    // still serve as the best when judging server 1.
    set.AttemptEnded(0, true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // The loop stops as soon as server 1 is left, or after 300 ms.
    while (std::chrono::steady_clock::now() < end && !set.IsLeft(1)) {
        set.Delivered(1, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(set.IsLeft(1));
}

}  // namespace
