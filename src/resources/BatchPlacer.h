#pragma once

#include "download/CDNResourceDataProcessor.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Collects checked game files and places them on a thread of its own (their bytes synced, written
// down, renamed), so that the workers that fetched them go on fetching while a sync waits for the
// disk. The thread takes whatever was collected each time it is free: while one batch is placed
// the next one gathers, so the disk is kept busy and little is left to write when the run ends.
//
// A batch is at most `batchFiles` files or `batchBytes` bytes of their ranges: a worker that
// would add to a full one waits until the thread takes it, so staged files never pile up without
// bound when the disk is slower than the network.
//
// Threads: Add from any worker, Drain from one thread at a time, the placing function on the
// placer's thread (or on the caller's, when no thread could be started). Its lock is a leaf: never
// held while placing.
class BatchPlacer {
public:
    using Batch = std::vector<std::unique_ptr<CDNResourceDataProcessor>>;
    // Places one batch in its order and returns how many of its files failed.
    using PlaceFunction = std::function<std::size_t(Batch& files)>;

    BatchPlacer(PlaceFunction place, std::size_t batchFiles, std::int64_t batchBytes);
    // Places everything still collected first.
    ~BatchPlacer();
    BatchPlacer(const BatchPlacer&) = delete;
    BatchPlacer& operator=(const BatchPlacer&) = delete;

    void Add(std::unique_ptr<CDNResourceDataProcessor> file);
    // Waits until every file added is placed and returns the files that failed since the last
    // Drain.
    std::size_t Drain();

private:
    // With the lock held; false when the thread could not be started.
    bool StartThread();
    void Run();
    // Places on the calling thread, without the lock.
    void PlaceHere(Batch& files);
    bool Full() const { return collecting_.size() >= batchFiles_ || collectingBytes_ >= batchBytes_; }

    const PlaceFunction place_;
    const std::size_t batchFiles_;
    const std::int64_t batchBytes_;

    std::mutex lock_;
    std::condition_variable changed_;
    Batch collecting_;
    std::int64_t collectingBytes_ = 0;
    bool placing_ = false;  // the thread holds a batch it took
    bool closing_ = false;
    std::size_t failed_ = 0;
    std::thread thread_;
};
