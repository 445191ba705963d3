/*
 * Hashes a sorted list of files on worker threads that claim names one at a time from a shared
 * counter and write each digest into the slot at that name's index. Start must come first, and
 * Stop must join the workers before DigestOf reads the slots; Clear and the destructor also stop
 * first.
 */
#include "resources/EarlyFileDigests.h"

#include "base/Md5.h"
#include "base/OrdinalLess.h"
#include "base/SafePath.h"
#include "resources/InstalledFileCheck.h"

#include <algorithm>
#include <system_error>
#include <utility>

EarlyFileDigests::~EarlyFileDigests() {
    Stop();
}

void EarlyFileDigests::Start(std::vector<std::string_view> names,
                             const std::string& gameFolder,
                             unsigned threads,
                             const std::atomic<bool>* stop) {
    // Joins any earlier workers before the vectors they write are replaced.
    Stop();
    names_ = std::move(names);
    digests_.assign(names_.size(), {});
    hashed_.assign(names_.size(), 0);
    gameFolder_ = gameFolder;
    next_.store(0);
    nextAsked_ = 0;
    stopping_.store(false);
    stop_ = stop;
    // No more threads start than there are names, so an empty list starts none.
    for (unsigned i = 0; i < threads && i < names_.size(); ++i) {
        try {
            threads_.emplace_back([this] { Hash(); });
        } catch (const std::system_error&) {
            break;  // fewer threads hash; with none, the check does it all
        }
    }
}

void EarlyFileDigests::Stop() {
    stopping_.store(true);
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

void EarlyFileDigests::Clear() {
    Stop();
    names_.clear();
    digests_.clear();
    hashed_.clear();
}

std::string_view EarlyFileDigests::DigestOf(std::string_view name) const {
    // Asked in name order (a config as tolm-pack writes it), the name after the last one found is
    // the one asked for next: no search.
    std::size_t index = nextAsked_;
    if (index >= names_.size() || names_[index] != name) {
        // This fallback search needs names_ sorted by OrdinalLess.
        auto found = std::lower_bound(names_.begin(), names_.end(), name, OrdinalLess());
        if (found == names_.end() || *found != name)
            return {};
        index = static_cast<std::size_t>(found - names_.begin());
    }
    nextAsked_ = index + 1;
    return hashed_[index] ? std::string_view(digests_[index].data(), digests_[index].size()) : std::string_view();
}

void EarlyFileDigests::Hash() {
    std::vector<char> buffer(kFileCheckReadStep);
    std::string path, hex;
    for (std::size_t index; (index = next_.fetch_add(1)) < names_.size();) {
        // A stop is checked only between files; a file being read stops through the stopping_ flag
        // passed to Md5HexOfFile.
        if (stopping_.load() || (stop_ && stop_->load()))
            return;
        if (!ResolveResourcePath(gameFolder_, names_[index], path) ||
            !Md5HexOfFile(path, buffer, hex, nullptr, &stopping_) || hex.size() != digests_[index].size())
            continue;
        std::copy(hex.begin(), hex.end(), digests_[index].begin());
        // The flag is set after the copy, so a slot counts only once all 32 characters are in it.
        hashed_[index] = 1;
    }
}
