#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// The room a run leaves on the game root's file system: writing stops before that file system
// would fall below a reserve, the larger of 64 MiB and 1 % of its size, so the player's other
// programs can still write and the run ends in the disk question instead of filling the disk
// (endless data inflates without limit otherwise, signed or not). One per run, shared by the run's
// file processors on every worker thread.
//
// The free space is measured again after every kMeasureStep bytes taken (over all workers), so
// the floor holds to within that and the write buffers of the open files.
class FreeSpaceFloor {
public:
    static constexpr std::uint64_t kMinimumReserve = std::uint64_t(64) << 20;
    static constexpr std::uint64_t kMeasureStep = std::uint64_t(1) << 20;
    // The reserve kept on a file system of `size` bytes.
    static std::uint64_t ReserveFor(std::uint64_t size);

    // `folder`: an existing folder on the file system to watch.
    explicit FreeSpaceFloor(std::string folder);
    FreeSpaceFloor(const FreeSpaceFloor&) = delete;
    FreeSpaceFloor& operator=(const FreeSpaceFloor&) = delete;

    // Told once, on the thread that reached the floor (or found the disk full), so the owner can
    // stop the run at once. Bound before the run.
    void SetReachedCallback(std::function<void()> callback) { callback_ = std::move(callback); }

    // `bytes` more are about to be written: false once the floor is reached, and from then on.
    bool Take(std::uint64_t bytes);
    // A write failed because the file system is full all the same (filled from elsewhere).
    void MarkFull();
    // The floor stopped the run's writing (or the disk was full).
    bool Reached() const { return reached_.load(); }
    // The reserve of the file system, once measured.
    std::uint64_t reserve() const { return reserve_.load(); }

private:
    void Reach();

    std::string folder_;
    std::function<void()> callback_;
    std::atomic<bool> reached_{false};
    std::atomic<std::uint64_t> reserve_{0};
    // Bytes taken since the last measurement; starts at the step, so the first take measures.
    std::atomic<std::uint64_t> sinceMeasured_{kMeasureStep};
    std::mutex measureLock_;  // a leaf: one measurement at a time
};
