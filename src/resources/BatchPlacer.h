#pragma once

#include "download/CDNResourceDataProcessor.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Collects checked game files and hands them, a batch at a time, to a thread of its own that
// places them (their bytes synced, written down, renamed): the workers that fetched them go on
// fetching while a sync waits for the disk.
//
// At most one full batch waits for the thread while it places another; a worker that fills a
// third waits until the thread takes the waiting one, so staged files never pile up without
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

    // A batch is full at `batchFiles` files or `batchBytes` bytes of their ranges.
    BatchPlacer(PlaceFunction place, std::size_t batchFiles, std::int64_t batchBytes);
    // Places everything still collected or waiting first.
    ~BatchPlacer();
    BatchPlacer(const BatchPlacer&) = delete;
    BatchPlacer& operator=(const BatchPlacer&) = delete;

    void Add(std::unique_ptr<CDNResourceDataProcessor> file);
    // Hands over what was collected, waits until every batch is placed and returns the files that
    // failed since the last Drain.
    std::size_t Drain();

private:
    // With the lock held; false when the thread could not be started.
    bool StartThread();
    void Run();
    // Places on the calling thread; the lock is not held.
    void PlaceHere(Batch& files);

    const PlaceFunction place_;
    const std::size_t batchFiles_;
    const std::int64_t batchBytes_;

    std::mutex lock_;
    std::condition_variable changed_;
    Batch collecting_;
    std::int64_t collectingBytes_ = 0;
    std::deque<Batch> full_;  // handed over, oldest first; at most one waits
    bool placing_ = false;    // the thread holds a batch it took from full_
    bool closing_ = false;
    std::size_t failed_ = 0;
    std::thread thread_;
};
