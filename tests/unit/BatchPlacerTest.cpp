/*
 * Checks that BatchPlacer gathers files added one at a time into batches and hands each batch to
 * the placing callback on a thread other than the one that called Add; Drain reports the failures
 * that callback returned. The first test adds two runs of fifty files with the limits 4 and 1 <<
 * 20 and checks order, batch size, the failure count of each Drain and the calling thread. The
 * second test holds the callback on a condition variable to show that Add goes on filling the next
 * batch while one is placed, and blocks only once that next batch is full.
 */
#include "resources/BatchPlacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds a processor for a bare task that carries only a name and a length; the length defaults to
// 10 and is what counts towards the byte limit in the second test.
std::unique_ptr<CDNResourceDataProcessor> File(const std::string& name, std::uint32_t length = 10) {
    DownloadTaskInfo task;
    task.name = name;
    task.length = length;
    return std::make_unique<CDNResourceDataProcessor>(task);
}

// Reduces a batch to its task names so batches can be compared as plain strings.
std::vector<std::string> Names(const BatchPlacer::Batch& files) {
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file->task().name);
    return names;
}

TEST(BatchPlacerTest, EveryFileIsPlacedOnceInOrderOffTheAddingThreadAndItsFailuresCountedOnce) {
    std::mutex lock;
    std::vector<std::vector<std::string>> batches;
    std::vector<std::thread::id> threads;
    // The callback counts every name ending in '7' as a failed file: of "0-0" to "0-49" those are
    // 0-7, 0-17, 0-27, 0-37 and 0-47, so five per run.
    BatchPlacer placer(
        [&](BatchPlacer::Batch& files) {
            std::lock_guard<std::mutex> guard(lock);
            batches.push_back(Names(files));
            threads.push_back(std::this_thread::get_id());
            std::size_t failed = 0;
            for (const std::string& name : batches.back())
                failed += name.back() == '7' ? 1 : 0;
            return failed;
        },
        4, 1 << 20);
    std::vector<std::string> added;
    for (int run = 0; run < 2; ++run) {
        for (int i = 0; i < 50; ++i) {
            added.push_back(std::to_string(run) + "-" + std::to_string(i));
            placer.Add(File(added.back()));
        }
        // Each Drain reports only the failures since the previous Drain, so the second run also
        // gives 5 and not 10.
        EXPECT_EQ(placer.Drain(), 5u) << "run " << run;
    }
    // Nothing was added after the last Drain, so there is nothing left to fail.
    EXPECT_EQ(placer.Drain(), 0u);
    std::vector<std::string> placed;
    for (const auto& batch : batches) {
        EXPECT_LE(batch.size(), 4u);
        placed.insert(placed.end(), batch.begin(), batch.end());
    }
    EXPECT_EQ(placed, added);
    // No batch may be placed on the thread that called Add and Drain.
    for (std::thread::id id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST(BatchPlacerTest, AWorkerGoesOnWhileABatchIsPlacedAndWaitsOnlyWhenTheNextOneIsFull) {
    const struct {
        const char* why;
        std::vector<std::uint32_t> lengths;  // of the files that fill the next batch
    } cases[] = {
        {"three files", {10, 10, 10}},
        {"a hundred bytes", {10, 95}},
    };
    for (const auto& c : cases) {
        std::mutex lock;
        std::condition_variable changed;
        bool open = false;
        std::vector<std::vector<std::string>> batches;
        BatchPlacer placer(
            [&](BatchPlacer::Batch& files) {
                std::unique_lock<std::mutex> guard(lock);
                batches.push_back(Names(files));
                changed.notify_all();
                // Keeps the batch holding "first" inside the callback until `open` is set, so the
                // placer stays busy with it.
                changed.wait(guard, [&] { return open; });  // a disk that does not answer yet
                return std::size_t(0);
            },
            3, 100);
        placer.Add(File("first"));
        {
            std::unique_lock<std::mutex> guard(lock);
            // Waits until "first" is inside the callback, so the files added next cannot join its
            // batch and must start a new one.
            changed.wait(guard, [&] { return !batches.empty(); });
        }
        std::vector<std::string> next;
        // Case one fills the next batch with three files, the limit of 3; case two fills it with
        // 10 + 95 = 105 bytes, which reaches the limit of 100.
        for (std::uint32_t length : c.lengths) {
            next.push_back("next" + std::to_string(next.size()));
            placer.Add(File(next.back(), length));  // does not wait for the sync of "first"
        }
        // "last" is added on its own thread because that Add is expected to block while the next
        // batch is full and the placer is still busy.
        auto last = std::async(std::launch::async, [&] { placer.Add(File("last")); });
        // 200 ms without returning is taken as proof that Add is waiting.
        EXPECT_EQ(last.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
            << c.why << ": a full batch waits for the placer";
        {
            std::lock_guard<std::mutex> guard(lock);
            open = true;
        }
        changed.notify_all();
        // get() waits for the blocked Add to finish, so "last" is queued before Drain is called.
        last.get();
        EXPECT_EQ(placer.Drain(), 0u);
        const std::vector<std::vector<std::string>> expected = {{"first"}, next, {"last"}};
        EXPECT_EQ(batches, expected) << c.why;
    }
}

}  // namespace
