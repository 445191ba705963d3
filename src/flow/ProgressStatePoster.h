#pragma once

#include "resources/ResourceManagerProgressInfo.h"

#include <functional>
#include <memory>
#include <mutex>

// The way from worker threads to the thread that runs the update flow. Callbacks handed to the
// notice request and the resource manager hold this object (shared), never the flow or its face,
// because they may fire after both are gone: once detached, reports are dropped with their records
// instead of being delivered to a destroyed receiver.
//
// The face supplies the delivery: the window posts an event to itself, the console pushes onto
// the queue its loop drains. Delivery runs on the reporting thread under the poster's lock (a
// leaf lock: the delivery only hands the report on and takes no other lock of the system but
// its own queue's).
class ProgressStatePoster {
public:
    // `state` is a ResourceManagerProgressState (18 for the notice answer); `record` may be null.
    using Delivery = std::function<void(int state, std::unique_ptr<ResourceManagerProgressInfoBase> record)>;

    explicit ProgressStatePoster(Delivery delivery);

    // Hands `record`, owned from here on, to the delivery. Any thread.
    void Post(int state, std::unique_ptr<ResourceManagerProgressInfoBase> record);
    // Later posts are dropped; returns once no delivery runs any more. The receiver's thread,
    // before the receiver is destroyed.
    void Detach();

private:
    std::mutex lock_;
    Delivery delivery_;
};
