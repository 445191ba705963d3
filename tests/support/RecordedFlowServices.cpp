/*
 * Replaces an update flow's outward services with closures that append their arguments to this
 * object's public fields and answer from its scripted settings. Each closure captures this, so
 * every call lands in the same object.
 */
#include "support/RecordedFlowServices.h"

namespace testsupport {

void RecordedFlowServices::Record(UpdateFlow::Services& services) {
    services.endProcess = [this](int code) { endings.push_back(code); };
    services.requestNotice = [this](std::unique_ptr<NoticeRequestParams> params) {
        noticeRequests.push_back(*params);
        return noticeStarts;
    };
    services.startUpdateCheck = [this](const std::string& launcherRoot, const std::string& gameRoot,
                                       const std::string& address, const std::vector<std::string>& mirrors) {
        updateChecks.push_back({launcherRoot, gameRoot, address, mirrors});
    };
    // Each measurement consumes the next scripted reading in order; once the queue is empty, a
    // default-constructed verdict is returned.
    services.measureDiskSpace = [this](const std::string& gameRoot, std::uint64_t total) {
        measuredRoots.push_back(gameRoot);
        measuredTotals.push_back(total);
        DiskSpaceVerdict verdict;
        if (!diskReadings.empty()) {
            verdict = diskReadings.front();
            diskReadings.pop_front();
        }
        return verdict;
    };
    services.continueAfterDiskCheck = [this] {
        ++continued;
        return dispatcherExists;
    };
}

DiskSpaceVerdict RecordedFlowServices::Reading(bool measured, std::uint64_t freeBytes, std::uint64_t total) {
    DiskSpaceVerdict verdict;
    verdict.measured = measured;
    verdict.freeBytes = freeBytes;
    verdict.enough = measured && total <= freeBytes;
    // With total 10 and 4 free, enough is false and shortfall is 6; with 12 free, enough is true
    // and shortfall is 0.
    verdict.shortfall = verdict.enough ? 0 : total - freeBytes;
    verdict.drive = "/data/";
    return verdict;
}

}  // namespace testsupport
