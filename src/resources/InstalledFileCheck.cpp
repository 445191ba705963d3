#include "resources/InstalledFileCheck.h"

#include "base/Md5.h"
#include "base/TextConversions.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

unsigned FileCheckThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

std::vector<FileVerdict> CheckInstalledFiles(const std::vector<FileToCheck>& files,
                                             unsigned threads,
                                             std::chrono::milliseconds interval,
                                             const FileCheckTick& tick,
                                             const std::atomic<bool>* stop) {
    FileCheckCounts progress;
    progress.fileCount = static_cast<int>(files.size());
    // The sizes are the total the progress runs up to. A file that gives its size is not measured:
    // with many small files measuring costs a fifth of the whole check, and a missing or changed
    // file is found by the hashing all the same. The others are measured first, on as many threads
    // as the hashing, the calling thread among them; one that is not there is damaged unread.
    std::vector<std::int64_t> sizes(files.size());
    std::vector<std::size_t> unknown;
    for (std::size_t i = 0; i < files.size(); ++i) {
        sizes[i] = files[i].size;
        if (files[i].size <= 0)
            unknown.push_back(i);
    }
    {
        constexpr std::size_t kSizesPerTake = 256;  // a stretch of its own for each thread to fill
        std::atomic<std::size_t> nextSize{0};
        auto measure = [&] {
            for (std::size_t first; (first = nextSize.fetch_add(kSizesPerTake)) < unknown.size();) {
                for (std::size_t k = first; k < std::min(first + kSizesPerTake, unknown.size()); ++k)
                    sizes[unknown[k]] = platform::FileSize(files[unknown[k]].path);
            }
        };
        std::vector<std::thread> measuring;
        for (unsigned i = 1; i < threads && i * kSizesPerTake < unknown.size(); ++i)
            measuring.emplace_back(measure);
        measure();
        for (std::thread& thread : measuring)
            thread.join();
    }
    std::vector<FileVerdict> verdicts(files.size(), FileVerdict::Unchecked);
    std::vector<std::size_t> damaged;
    std::vector<std::size_t> present;
    present.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::int64_t size = sizes[i];
        if (size < 0) {
            verdicts[i] = FileVerdict::Damaged;
            damaged.push_back(i);
            continue;
        }
        present.push_back(i);
        progress.totalBytes += size;
    }
    progress.filesChecked = static_cast<int>(damaged.size());
    progress.damaged = static_cast<int>(damaged.size());

    std::atomic<std::size_t> next{0};
    std::atomic<std::int64_t> hashed{0};
    std::atomic<int> checked{0};
    std::mutex lock;  // `found` and `running`
    std::condition_variable finished;
    std::vector<std::size_t> found;
    unsigned running = std::clamp<unsigned>(threads, 1, std::max<std::size_t>(present.size(), 1));
    auto work = [&] {
        std::vector<char> buffer(kFileCheckReadStep);
        std::string hex;
        for (std::size_t k; (k = next.fetch_add(1)) < present.size();) {
            std::size_t index = present[k];
            const FileToCheck& file = files[index];
            bool good;
            if (!file.digest.empty()) {
                good = EqualsIgnoringAsciiCase(file.digest, file.tag);
                hashed.fetch_add(sizes[index], std::memory_order_relaxed);
            } else {
                good = Md5HexOfFile(file.path, buffer, hex, &hashed, stop) && EqualsIgnoringAsciiCase(hex, file.tag);
            }
            if (!good && stop && stop->load())
                break;
            verdicts[index] = good ? FileVerdict::Intact : FileVerdict::Damaged;
            if (!good) {
                std::lock_guard<std::mutex> guard(lock);
                found.push_back(index);
            }
            checked.fetch_add(1, std::memory_order_relaxed);
        }
        std::lock_guard<std::mutex> guard(lock);
        if (--running == 0)
            finished.notify_all();
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0, count = running; i < count; ++i)
        workers.emplace_back(work);

    for (bool done = false; !done;) {
        {
            std::unique_lock<std::mutex> guard(lock);
            done = finished.wait_for(guard, interval, [&] { return running == 0; });
            damaged.insert(damaged.end(), found.begin(), found.end());
            progress.damaged += static_cast<int>(found.size());
            found.clear();
        }
        // A file that is not there or not its size moves the bytes hashed away from the total; a
        // check that went through to the end has looked at every byte it set out to.
        progress.bytesHashed = done && !(stop && stop->load())
                                   ? progress.totalBytes
                                   : std::min(hashed.load(std::memory_order_relaxed), progress.totalBytes);
        progress.filesChecked = static_cast<int>(files.size() - present.size()) + checked.load();
        tick(progress, damaged);
        damaged.clear();
    }
    for (std::thread& worker : workers)
        worker.join();
    return verdicts;
}
