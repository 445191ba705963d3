/*
 * A mutex-guarded deque with a condition variable. Any thread pushes an owned copy of a report,
 * and one consumer pops with a timeout and takes ownership of what it pops.
 */
#include "flow/ProgressEventQueue.h"

#include "download/DownloaderTaskDispatcher.h"

CResourceManager::ProgressCallback ProgressEventQueue::Callback() {
    return
        [this](ResourceManagerProgressState state, const ResourceManagerProgressInfoBase* info) { Push(state, info); };
}

void ProgressEventQueue::DetachFrom(CResourceManager& manager) {
    manager.SetProgressCallback(nullptr);
    // The callback is cleared first so that no new report starts, then the dispatcher's workers
    // are awaited. Without a dispatcher there is nothing to wait for.
    if (DownloaderTaskDispatcher* dispatcher = CCDNResourceDownloader::GetInstance().GetDispatcher())
        dispatcher->WaitUntilIdle();
}

void ProgressEventQueue::Push(ResourceManagerProgressState state, const ResourceManagerProgressInfoBase* info) {
    Push(static_cast<int>(state), info ? info->Clone() : nullptr);
}

void ProgressEventQueue::Push(int state, std::unique_ptr<ResourceManagerProgressInfoBase> info) {
    Event event{state, std::move(info)};
    // Notified under the lock: once the consumer has popped the last event, no reporter still
    // touches the queue.
    std::lock_guard<std::mutex> guard(lock_);
    events_.push_back(std::move(event));
    arrived_.notify_one();
}

bool ProgressEventQueue::Pop(Event& event, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock_);
    // The predicate guards against spurious wakeups. On a timeout the caller's event is left
    // untouched.
    if (!arrived_.wait_for(guard, timeout, [this] { return !events_.empty(); }))
        return false;
    event = std::move(events_.front());
    events_.pop_front();
    return true;
}
