#pragma once

#include <array>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Hashes the installed game files a manifest names while the CDN config is still on its way, so
// that the check against the config (CheckInstalledFiles) finds part of its work done: a worker
// pauses before it fetches the config, and a check of many small files spends that long hashing.
// A digest belongs to its file as it was when hashed; a file being read when the hashing stopped,
// or one that could not be read, has none and is hashed by the check as before.
//
// Threads: Start, Stop and DigestOf from one thread at a time. The hashing threads each write the
// slots of the files they take and nothing else; those are read only after Stop joined them.
class EarlyFileDigests {
public:
    EarlyFileDigests() = default;
    ~EarlyFileDigests();
    EarlyFileDigests(const EarlyFileDigests&) = delete;
    EarlyFileDigests& operator=(const EarlyFileDigests&) = delete;

    // Forgets earlier digests and starts hashing the file of each name (in ordinal name order,
    // each once; views of text that outlives this object's use) below `gameFolder` on `threads`
    // threads. They also end when `stop` is set, after the file each is reading.
    void Start(std::vector<std::string_view> names,
               const std::string& gameFolder,
               unsigned threads,
               const std::atomic<bool>* stop);
    // Ends the hashing (a file being read is left without a digest) and waits for its threads.
    void Stop();
    // Stops and forgets every digest.
    void Clear();
    // After Stop: the upper-case hexadecimal MD5 of the file named `name`, or empty when it has
    // none.
    std::string_view DigestOf(std::string_view name) const;

private:
    void Hash();

    std::vector<std::string_view> names_;
    std::vector<std::array<char, 32>> digests_;
    std::vector<char> hashed_;  // 1 where digests_ holds the file's digest
    std::string gameFolder_;
    std::atomic<std::size_t> next_{0};   // the next file a hashing thread takes
    mutable std::size_t nextAsked_ = 0;  // where DigestOf looks first
    std::atomic<bool> stopping_{false};
    const std::atomic<bool>* stop_ = nullptr;
    std::vector<std::thread> threads_;
};
