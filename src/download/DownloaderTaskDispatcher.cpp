/*
 * Pools DownloaderTask workers over a queue of segments. AddTasks merges file tasks into a
 * SegmentQueue, appends them to pending_ and calls Dispatch, which starts up to maxThreads
 * workers, reusing idle ones before making new ones. Each worker pulls segments through
 * TakeSegment until the queue is empty, then calls OnWorkerExit. OnWorkerExit either restarts that
 * worker or moves it from active_ to idle_; when the last one leaves, it wakes WaitUntilIdle and
 * the destructor and tells the owner. A recursive lock guards the queue and both lists, because
 * owner callbacks on a worker thread may call AddTasks again.
 */
#include "download/DownloaderTaskDispatcher.h"

#include "base/Trace.h"
#include "download/DownloaderTask.h"
#include "download/DownloaderTaskProcessor.h"

#include <string>
#include <utility>

DownloaderTaskDispatcher::DownloaderTaskDispatcher(DownloaderTaskProcessor* owner, int maxThreads)
    : owner_(owner), maxThreads_(maxThreads) {}

DownloaderTaskDispatcher::~DownloaderTaskDispatcher() {
    std::vector<std::unique_ptr<DownloaderTask>> workers;
    {
        std::unique_lock<std::recursive_mutex> lock(lock_);
        // closing_ keeps Dispatch and OnWorkerExit from starting any worker again. The wait
        // releases the lock, so exiting workers can still run OnWorkerExit.
        closing_ = true;
        for (DownloaderTask* worker : active_)
            worker->RequestStop();
        workerExited_.wait(lock, [this] { return active_.empty(); });
        // The workers are moved out so that destroying them, which joins their threads, happens
        // after the lock is released.
        workers = std::move(workers_);
    }
    // Joins every thread; none of them needs the lock any more.
    workers.clear();
}

void DownloaderTaskDispatcher::SetTimings(const DownloadTimings& timings) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    timings_ = timings;
}

int DownloaderTaskDispatcher::AddTasks(std::vector<DownloadTaskInfo> tasks, const std::shared_ptr<MirrorSet>& mirrors) {
    // Merged outside the lock: workers of an earlier call may be taking segments meanwhile.
    SegmentQueue added;
    added.Add(std::move(tasks), mirrors);
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // A new batch clears an earlier Stop, so a worker that exits after this point may restart
        // itself in OnWorkerExit.
        stopped_ = false;
        pending_.Append(std::move(added));
    }
    Dispatch();
    return 1;
}

void DownloaderTaskDispatcher::ClearPending() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    pending_.Clear();
}

void DownloaderTaskDispatcher::Stop() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    stopped_ = true;
    for (DownloaderTask* worker : active_)
        worker->RequestStop();
}

std::size_t DownloaderTaskDispatcher::ActiveWorkerCount() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return active_.size();
}

void DownloaderTaskDispatcher::WaitUntilIdle() {
    std::unique_lock<std::recursive_mutex> guard(lock_);
    workerExited_.wait(guard, [this] { return active_.empty(); });
}

std::size_t DownloaderTaskDispatcher::PendingSegmentCount() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return pending_.Size();
}

void DownloaderTaskDispatcher::Dispatch() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (closing_)
        return;
    // With maxThreads 4, one active worker and 2 pending segments, free is 3, then capped at 2, so
    // two workers start.
    long free = maxThreads_ - static_cast<long>(active_.size());
    if (free < 1) {
        TraceLine("下载线程已达到上限\t" + std::to_string(maxThreads_));
        return;
    }
    TraceLine("开始建立下载任务，剩余可用线程\t" + std::to_string(free));
    if (static_cast<long>(pending_.Size()) < free) {
        free = static_cast<long>(pending_.Size());
        TraceLine("检测到只需要使用线程数\t" + std::to_string(free));
    }
    for (long i = 0; i < free; ++i) {
        DownloaderTask* worker = nullptr;
        if (idle_.empty()) {
            worker = MakeWorker();
        } else {
            worker = idle_.front();
            idle_.pop_front();
        }
        // A worker that fails to start goes back to idle for a later Dispatch; the segments stay
        // queued.
        if (worker->Start()) {
            active_.push_back(worker);
        } else {
            idle_.push_back(worker);
            TraceLine("启动下载线程失败\t");
        }
    }
}

DownloaderTask* DownloaderTaskDispatcher::MakeWorker() {
    auto worker = std::make_unique<DownloaderTask>();
    worker->SetTimings(timings_);
    // Bound once for the worker's life: the same four operations every time, and rebinding a
    // callback while the worker's thread may be running it is not safe.
    worker->GetNextSegment = [this](SegmentDownloadTaskInfo* segment) { return TakeSegment(segment); };
    worker->OnWorkerExit = [this](DownloaderTask* exiting) { OnWorkerExit(exiting); };
    worker->GetProcessor = [this](const DownloadTaskInfo& task) { return owner_->GetProcessor(task); };
    worker->OnTaskResult = [this](const DownloadTaskResultInfo& result) { owner_->OnTaskResult(result); };
    workers_.push_back(std::move(worker));
    return workers_.back().get();
}

int DownloaderTaskDispatcher::TakeSegment(SegmentDownloadTaskInfo* segment) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // 0 once the queue is empty, which ends the calling worker's loop.
    return pending_.Take(segment) ? 1 : 0;
}

void DownloaderTaskDispatcher::OnWorkerExit(DownloaderTask* worker) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Segments queued after this worker found the queue empty, while it still counted as active,
    // would otherwise wait for the next AddTasks: the worker serves them itself.
    if (!closing_ && !stopped_ && !pending_.Empty() && worker->Start())
        return;
    for (auto it = active_.begin(); it != active_.end();) {
        // Every entry matching by pointer or by instance id is moved, so no duplicate stays
        // active.
        if (*it == worker || (*it)->instanceId() == worker->instanceId()) {
            idle_.push_back(*it);
            it = active_.erase(it);
        } else {
            ++it;
        }
    }
    // Runs on the thread of the last worker to leave, with the lock still held.
    if (active_.empty()) {
        workerExited_.notify_all();
        owner_->OnAllTasksFinished();
    }
}
