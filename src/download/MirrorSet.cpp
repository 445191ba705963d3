/*
 * Maps URLs from the first server's address prefixes onto a mirror's, and tracks each server's
 * load and speed so transfers can be steered among them. An attempt normally goes through
 * StartAttempt, then Delivered for each received piece, then AttemptEnded. Each of these calls
 * Account first, so busySeconds grows by running times the elapsed seconds. Delivered also calls
 * Judge, which keeps spaced snapshots and leaves servers that are slow over the last span. All
 * state sits behind lock_, and the private helpers expect it held.
 */
#include "download/MirrorSet.h"

#include "base/Trace.h"

#include <algorithm>
#include <tuple>

MirrorSet::MirrorSet(std::vector<std::vector<std::string>> prefixes)
    : prefixes_(std::move(prefixes)), servers_(prefixes_.size()) {}

std::string MirrorSet::UrlFor(const std::string& url, std::size_t mirror) const {
    // Server 0 is the given server, so its URLs pass unchanged; an out-of-range index also gets
    // the URL back as given.
    if (mirror == 0 || mirror >= prefixes_.size())
        return url;
    const std::vector<std::string>& own = prefixes_.front();
    // Prefixes are tried in order, so the first match wins; the bound on both sizes keeps a mirror
    // with fewer prefixes from being indexed past its end.
    for (std::size_t i = 0; i < own.size() && i < prefixes_[mirror].size(); ++i) {
        if (url.compare(0, own[i].size(), own[i]) == 0)
            return prefixes_[mirror][i] + url.substr(own[i].size());
    }
    return url;
}

int MirrorSet::Choose(const std::vector<int>& tries, int maxTries) {
    std::lock_guard<std::mutex> guard(lock_);
    return ChooseLocked(tries, maxTries);
}

int MirrorSet::StartAttempt(const std::vector<int>& tries, int maxTries) {
    std::lock_guard<std::mutex> guard(lock_);
    const int chosen = ChooseLocked(tries, maxTries);
    if (chosen >= 0) {
        // Charging elapsed time before the increment bills it at the old running count.
        Account(Clock::now());
        ++servers_[static_cast<std::size_t>(chosen)].running;
    }
    return chosen;
}

int MirrorSet::ChooseLocked(const std::vector<int>& tries, int maxTries) const {
    int chosen = -1;
    // Tuples compare element by element, so the lowest key wins: not left (false sorts first),
    // then fewer tries, not failing, fewer running; strict < keeps the earlier server on a tie.
    std::tuple<bool, int, bool, int> best{};
    // Servers past the end of tries are never chosen.
    for (std::size_t m = 0; m < servers_.size() && m < tries.size(); ++m) {
        if (tries[m] >= maxTries)
            continue;
        const Server& server = servers_[m];
        std::tuple<bool, int, bool, int> key{server.left, tries[m], server.failing, server.running};
        if (chosen < 0 || key < best) {
            chosen = static_cast<int>(m);
            best = key;
        }
    }
    return chosen;
}

void MirrorSet::Account(Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - accounted_).count();
    for (Server& server : servers_)
        server.busySeconds += server.running * seconds;
    accounted_ = now;
}

void MirrorSet::AttemptEnded(std::size_t mirror, bool brought) {
    std::lock_guard<std::mutex> guard(lock_);
    Account(Clock::now());
    Server& server = servers_[mirror];
    --server.running;
    // Only the latest ending counts: one success clears failing, one failure sets it.
    server.failing = !brought;
}

bool MirrorSet::Delivered(std::size_t mirror, std::uint64_t bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    const Clock::time_point now = Clock::now();
    Account(now);
    Server& server = servers_[mirror];
    server.bytes += bytes;
    server.failing = false;
    Judge(now);
    // Judge may just have left this very server, and the caller then stops its attempt.
    return !server.left;
}

void MirrorSet::Judge(Clock::time_point now) {
    // A snapshot every third of the span; the oldest kept is the latest one a whole span back.
    if (!snapshots_.empty() && now - snapshots_.back().at < span_ / 3)
        return;
    Snapshot snapshot{now, {}, {}};
    for (const Server& server : servers_) {
        snapshot.bytes.push_back(server.bytes);
        snapshot.busySeconds.push_back(server.busySeconds);
    }
    snapshots_.push_back(std::move(snapshot));
    // Example with a 3 s span and snapshots at 0, 1, 2, 3, 4 s, now 4: the second is at 1 s, so
    // the one at 0 is dropped; the next is at 2 s, so front stays at 1 s.
    while (snapshots_.size() > 1 && snapshots_[1].at <= now - span_)
        snapshots_.pop_front();
    const Snapshot& from = snapshots_.front();
    // Nothing is judged until a full span separates now from the oldest snapshot.
    if (now - from.at < span_)
        return;
    const double span = std::chrono::duration<double>(now - from.at).count();
    // The best speed is the best any server showed, over the span or over the whole run (a
    // server whose transfers ended early was fast all the same). Speeds are bytes per
    // attempt-second, so a server with more transfers on it is not thought faster.
    // Enough bytes to tell a speed from, beyond the time a connection takes to open.
    constexpr std::uint64_t kEnoughBytes = 256 * 1024;
    std::vector<double> recent(servers_.size(), -1);
    double best = 0;
    for (std::size_t m = 0; m < servers_.size(); ++m) {
        const Server& server = servers_[m];
        if (server.left)
            continue;
        if (server.bytes >= kEnoughBytes && server.busySeconds > 0)
            best = std::max(best, static_cast<double>(server.bytes) / server.busySeconds);
        const double busy = server.busySeconds - from.busySeconds[m];
        // Judged only when it had attempts running all along the span.
        if (busy >= 0.9 * span) {
            recent[m] = static_cast<double>(server.bytes - from.bytes[m]) / busy;
            best = std::max(best, recent[m]);
        }
    }
    for (std::size_t m = 0; m < servers_.size(); ++m) {
        // Only servers measured over the span can be left; with best 4 MB/s, a recent 0.9 MB/s
        // gives 3.6 < 4 and is left. When best stays 0, none is.
        if (recent[m] >= 0 && recent[m] * 4 < best) {
            servers_[m].left = true;
            TraceLine("镜像过慢,本次更新不再使用\t" + Name(m) + "\t" +
                      std::to_string(static_cast<std::uint64_t>(recent[m])) + "/" +
                      std::to_string(static_cast<std::uint64_t>(best)));
        }
    }
}

void MirrorSet::Leave(std::size_t mirror) {
    std::lock_guard<std::mutex> guard(lock_);
    servers_[mirror].left = true;
}

bool MirrorSet::IsLeft(std::size_t mirror) {
    std::lock_guard<std::mutex> guard(lock_);
    return servers_[mirror].left;
}

std::size_t MirrorSet::UsableCount() {
    std::lock_guard<std::mutex> guard(lock_);
    std::size_t usable = 0;
    for (const Server& server : servers_)
        usable += server.left ? 0 : 1;
    return usable;
}
