#pragma once

#include "resources/CResourceManager.h"
#include "resources/ResourceManagerProgressInfo.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

// Carries reports from the worker threads to one consuming thread, the way the launcher window
// receives them as posted events: the consumer owns what it pops. The headless updater's poster
// delivers into it and its loop drains it; tests that drive the resource manager as the window
// does hand it the manager directly (Callback), which copies each record with Clone.
class ProgressEventQueue {
public:
    struct Event {
        int state;                                              // a ResourceManagerProgressState
        std::unique_ptr<ResourceManagerProgressInfoBase> info;  // null when the report had none
    };

    // The callback to hand to CResourceManager::SetProgressCallback. The queue must outlive every
    // report made through it: before it goes, detach it with DetachFrom.
    CResourceManager::ProgressCallback Callback();
    // Removes the manager's callback and waits until the CDN downloader's workers have ended, so
    // no report is still on its way into this queue.
    static void DetachFrom(CResourceManager& manager);

    // Queues a copy of `info`. Any thread.
    void Push(ResourceManagerProgressState state, const ResourceManagerProgressInfoBase* info);
    // Queues `info`, owned from here on. Any thread.
    void Push(int state, std::unique_ptr<ResourceManagerProgressInfoBase> info);
    // The next event; false when none arrived within `timeout`.
    bool Pop(Event& event, std::chrono::milliseconds timeout);

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<Event> events_;
};
