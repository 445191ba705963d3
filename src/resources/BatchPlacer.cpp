#include "resources/BatchPlacer.h"

#include <system_error>
#include <utility>

BatchPlacer::BatchPlacer(PlaceFunction place, std::size_t batchFiles, std::int64_t batchBytes)
    : place_(std::move(place)), batchFiles_(batchFiles), batchBytes_(batchBytes) {}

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
        collectingBytes_ += file->task().length;
        collecting_.push_back(std::move(file));
        if (collecting_.size() < batchFiles_ && collectingBytes_ < batchBytes_)
            return;
        if (StartThread()) {
            changed_.wait(guard, [this] { return full_.empty(); });
            full_.push_back(std::move(collecting_));
        } else {
            here = std::move(collecting_);
        }
        collecting_ = Batch();
        collectingBytes_ = 0;
    }
    changed_.notify_all();
    PlaceHere(here);
}

std::size_t BatchPlacer::Drain() {
    Batch here;
    std::unique_lock<std::mutex> guard(lock_);
    if (!collecting_.empty()) {
        if (StartThread())
            full_.push_back(std::move(collecting_));
        else
            here = std::move(collecting_);
        collecting_ = Batch();
        collectingBytes_ = 0;
    }
    if (!here.empty()) {
        guard.unlock();
        PlaceHere(here);
        guard.lock();
    }
    changed_.notify_all();
    changed_.wait(guard, [this] { return full_.empty() && !placing_; });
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
        changed_.wait(guard, [this] { return closing_ || !full_.empty(); });
        if (full_.empty())
            return;
        Batch files = std::move(full_.front());
        full_.pop_front();
        placing_ = true;
        guard.unlock();
        changed_.notify_all();  // a worker waiting to hand over the next batch
        PlaceHere(files);
        guard.lock();
        placing_ = false;
        changed_.notify_all();
    }
}
