#pragma once

#include "resources/ResourceManagerProgressInfo.h"

#include <memory>

namespace testsupport {

// A report's record that counts its own destruction (and its copies').
struct TrackedRecord : ResourceManagerProgressInfoBase {
    explicit TrackedRecord(int* freed) : freed_(freed) {}
    ~TrackedRecord() override { ++*freed_; }
    std::unique_ptr<ResourceManagerProgressInfoBase> Clone() const override {
        return std::make_unique<TrackedRecord>(freed_);
    }
    int* freed_;
};

}  // namespace testsupport
