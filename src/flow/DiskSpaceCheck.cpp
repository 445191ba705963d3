/*
 * Measures the free space of the filesystem that holds the game root against a download's total,
 * and builds the question shown when that space falls short.
 */
#include "flow/DiskSpaceCheck.h"

#include "flow/ProgressText.h"
#include "platform/DiskSpace.h"

DiskSpaceVerdict CheckDiskSpace(const std::string& gameRoot, std::uint64_t totalBytes) {
    DiskSpaceVerdict verdict;
    if (!platform::FreeDiskSpace(gameRoot, verdict.freeBytes, verdict.drive))
        return verdict;
    verdict.measured = true;
    verdict.enough = totalBytes <= verdict.freeBytes;
    // Example: 5 GiB needed with 3 GiB free gives a 2 GiB shortfall. The subtraction runs only
    // when the total exceeds the free bytes, so it never wraps.
    verdict.shortfall = verdict.enough ? 0 : totalBytes - verdict.freeBytes;
    return verdict;
}

std::string FormatDiskShortfallText(const std::string& drive, std::uint64_t shortfall) {
    return drive + "磁盘空间不足，无法完成此次更新，请确保释放出" + FormatByteSize(shortfall) + "空间后继续";
}
