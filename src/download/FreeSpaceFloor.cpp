#include "download/FreeSpaceFloor.h"

#include "base/Trace.h"
#include "platform/DiskSpace.h"

#include <algorithm>

std::uint64_t FreeSpaceFloor::ReserveFor(std::uint64_t size) {
    return std::max(kMinimumReserve, size / 100);
}

FreeSpaceFloor::FreeSpaceFloor(std::string folder) : folder_(std::move(folder)) {}

bool FreeSpaceFloor::Take(std::uint64_t bytes) {
    if (reached_.load())
        return false;
    if (sinceMeasured_.fetch_add(bytes) + bytes < kMeasureStep)
        return true;
    std::lock_guard<std::mutex> guard(measureLock_);
    if (sinceMeasured_.load() < kMeasureStep)
        return !reached_.load();  // measured meanwhile by another worker
    sinceMeasured_.store(0);
    std::uint64_t available = 0, size = 0;
    // A file system that cannot be measured is not stopped on a guess; a full one still fails
    // its writes (MarkFull).
    if (!platform::FileSystemSpace(folder_, available, size))
        return true;
    reserve_.store(ReserveFor(size));
    if (available > reserve_.load() + bytes)
        return true;
    TraceLine("磁盘剩余空间已到保留下限\t" + std::to_string(available));
    Reach();
    return false;
}

void FreeSpaceFloor::MarkFull() {
    Reach();
}

void FreeSpaceFloor::Reach() {
    if (!reached_.exchange(true) && callback_)
        callback_();
}
