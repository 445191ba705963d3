#include "flow/ProgressStatePoster.h"

#include <utility>

ProgressStatePoster::ProgressStatePoster(Delivery delivery) : delivery_(std::move(delivery)) {}

void ProgressStatePoster::Post(int state, std::unique_ptr<ResourceManagerProgressInfoBase> record) {
    // Held while delivering, so Detach cannot return while a report is on its way to the receiver
    // (the receiver then drops it with the other reports it has not handled).
    std::lock_guard<std::mutex> guard(lock_);
    if (delivery_)
        delivery_(state, std::move(record));
}

void ProgressStatePoster::Detach() {
    std::lock_guard<std::mutex> guard(lock_);
    delivery_ = nullptr;
}
