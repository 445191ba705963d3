#pragma once

#include "flow/UpdateFlow.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace testsupport {

struct UpdateCheckCall {
    std::string launcherRoot;
    std::string gameRoot;
    std::string address;
    std::vector<std::string> mirrors;
};

// What an update flow asks of the world beyond its view, recorded instead of done: the address
// requests, the update checks, the disk measurements (answered from scripted readings), the
// go-aheads after the disk check and the ends of the process. The flow's other services keep
// the product's behaviour.
struct RecordedFlowServices {
    // Puts the recording entries in place of the flow's own; this object must outlive the flow.
    void Record(UpdateFlow::Services& services);

    // A reading of the filesystem "/data/" with `freeBytes` free, for a download of `total`.
    static DiskSpaceVerdict Reading(bool measured, std::uint64_t freeBytes, std::uint64_t total);

    std::vector<int> endings;  // exit codes, one per end of the process
    std::vector<NoticeRequestParams> noticeRequests;
    bool noticeStarts = true;  // whether a request starts
    std::vector<UpdateCheckCall> updateChecks;
    std::deque<DiskSpaceVerdict> diskReadings;  // one per measurement; an unmeasured one when none is left
    std::vector<std::string> measuredRoots;
    std::vector<std::uint64_t> measuredTotals;
    int continued = 0;
    bool dispatcherExists = true;  // whether the go-ahead finds the downloader's dispatcher
};

}  // namespace testsupport
