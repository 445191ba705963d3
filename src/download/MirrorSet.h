#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The servers one run may fetch from: the first is the one the run was given, the others its
// mirrors, each holding the same files below its own addresses. Shared by the run's transfers:
// each attempt asks Choose for a server, reports what it brought, and a transfer on a server the
// set has left moves to another one, keeping the bytes it holds.
//
// How a server is chosen for an attempt: one the set has not left; then one this transfer has
// tried least; then one whose last attempts did not fail; then one with the fewest transfers
// running on it, so the run's transfers spread over its healthy servers and each is measured;
// then the earlier in the list. A server whose transfers bring under a quarter of the bytes per
// second of the best one's over a few seconds (the span) is left for the rest of the run; the
// best is the best any server showed, over the span or over the run so far.
//
// Any thread; one lock, held only inside each call (a leaf lock).
class MirrorSet {
public:
    // Each server's address prefixes, the most specific first, the same number for every server:
    // a URL that starts with the first server's prefix i is served by server m at its prefix i
    // followed by the same rest.
    explicit MirrorSet(std::vector<std::vector<std::string>> prefixes);
    MirrorSet(const MirrorSet&) = delete;
    MirrorSet& operator=(const MirrorSet&) = delete;

    std::size_t size() const { return prefixes_.size(); }
    // `url` (one of the first server's) as server `mirror` serves it.
    std::string UrlFor(const std::string& url, std::size_t mirror) const;
    // The first prefix of a server, to name it in traces.
    const std::string& Name(std::size_t mirror) const { return prefixes_[mirror].front(); }

    // The server for a transfer's next attempt, given how often the transfer tried each one
    // (`tries`, one entry per server); -1 when every server has had `maxTries`.
    int Choose(const std::vector<int>& tries, int maxTries);
    // Chooses as Choose does and counts the attempt as running on that server at once, so
    // transfers starting together spread over the servers instead of all taking the one that
    // looked idle.
    int StartAttempt(const std::vector<int>& tries, int maxTries);
    // An attempt on `mirror` ends; `brought` says whether it ended with bytes or success (a server
    // whose attempts fail is chosen after the others).
    void AttemptEnded(std::size_t mirror, bool brought);
    // `bytes` arrived from `mirror`. False when the set has left that server: the attempt ends.
    bool Delivered(std::size_t mirror, std::uint64_t bytes);
    // Leaves a server for the rest of the run (its answers cannot be used).
    void Leave(std::size_t mirror);
    bool IsLeft(std::size_t mirror);
    // Servers not left.
    std::size_t UsableCount();

    // The span over which servers are compared; tests shorten it.
    void SetMeasuringSpan(std::chrono::milliseconds span) { span_ = span; }

private:
    using Clock = std::chrono::steady_clock;
    struct Server {
        int running = 0;       // attempts in progress
        bool failing = false;  // the last attempt ended without bytes
        bool left = false;
        std::uint64_t bytes = 0;  // all bytes it brought
        double busySeconds = 0;   // attempt-seconds spent on it (two attempts for 1 s: 2)
    };
    // Per server: bytes and busy seconds at one moment.
    struct Snapshot {
        Clock::time_point at;
        std::vector<std::uint64_t> bytes;
        std::vector<double> busySeconds;
    };

    // Choose's verdict (under the lock).
    int ChooseLocked(const std::vector<int>& tries, int maxTries) const;
    // Brings the busy time up to `now` (under the lock).
    void Account(Clock::time_point now);
    // Compares the servers over the last span and leaves the slow ones (under the lock).
    void Judge(Clock::time_point now);

    const std::vector<std::vector<std::string>> prefixes_;
    std::chrono::milliseconds span_{3000};

    std::mutex lock_;
    std::vector<Server> servers_;
    Clock::time_point accounted_ = Clock::now();
    std::deque<Snapshot> snapshots_;
};
