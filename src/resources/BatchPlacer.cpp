/*
 * Gathers finished files under one lock and passes them, a batch at a time, to the placing
 * function on a thread started by the first Add; when no thread can start, the Add that finds the
 * batch full places it on its own thread, and Drain places the rest. placing_ lets Drain wait
 * until a taken batch is done, and failure counts pile up until Drain returns and resets them.
 */
#include "resources/BatchPlacer.h"

#include <system_error>
#include <utility>

BatchPlacer::BatchPlacer(PlaceFunction place, std::size_t batchFiles, std::int64_t batchBytes)
    : place_(std::move(place)), batchFiles_(batchFiles), batchBytes_(batchBytes) {}

// Drain runs first so nothing collected is lost; closing_ then wakes Run, which returns as soon as
// it finds the batch empty.
BatchPlacer::~BatchPlacer() {
    Drain();
    {
        std::lock_guard<std::mutex> guard(lock_);
        closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool BatchPlacer::StartThread() {
    if (thread_.joinable())
        return true;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void BatchPlacer::Add(std::unique_ptr<CDNResourceDataProcessor> file) {
    Batch here;
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (StartThread()) {
            changed_.wait(guard, [this] { return !Full(); });
        } else if (Full()) {
            here.swap(collecting_);
            collectingBytes_ = 0;
        }
        collectingBytes_ += file->task().length;
        collecting_.push_back(std::move(file));
    }
    changed_.notify_all();
    PlaceHere(here);
}

std::size_t BatchPlacer::Drain() {
    Batch here;
    std::unique_lock<std::mutex> guard(lock_);
    if (!thread_.joinable()) {
        here.swap(collecting_);
        collectingBytes_ = 0;
        guard.unlock();
        PlaceHere(here);
        guard.lock();
    }
    changed_.wait(guard, [this] { return collecting_.empty() && !placing_; });
    return std::exchange(failed_, 0);
}

void BatchPlacer::PlaceHere(Batch& files) {
    if (files.empty())
        return;
    std::size_t failed = place_(files);
    files.clear();  // staged files of failed ones go with their processors
    std::lock_guard<std::mutex> guard(lock_);
    failed_ += failed;
}

void BatchPlacer::Run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return closing_ || !collecting_.empty(); });
        // Only an empty batch ends the thread: files still collected when closing_ was set are
        // placed first.
        if (collecting_.empty())
            return;
        Batch files;
        files.swap(collecting_);
        collectingBytes_ = 0;
        // Set before the lock is let go, so Drain, seeing collecting_ empty, still waits for this
        // batch to be placed.
        placing_ = true;
        guard.unlock();
        changed_.notify_all();  // workers waiting for room
        PlaceHere(files);
        guard.lock();
        placing_ = false;
        changed_.notify_all();
    }
}
