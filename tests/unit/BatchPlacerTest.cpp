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

std::unique_ptr<CDNResourceDataProcessor> File(const std::string& name, std::uint32_t length = 10) {
    DownloadTaskInfo task;
    task.name = name;
    task.length = length;
    return std::make_unique<CDNResourceDataProcessor>(task);
}

std::vector<std::string> Names(const BatchPlacer::Batch& files) {
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file->task().name);
    return names;
}

TEST(BatchPlacerTest, BatchesCloseAtTheirFileOrByteCountAndArePlacedInOrderOffTheAddingThread) {
    std::mutex lock;
    std::vector<std::vector<std::string>> placed;
    std::vector<std::thread::id> threads;
    BatchPlacer placer(
        [&](BatchPlacer::Batch& files) {
            std::lock_guard<std::mutex> guard(lock);
            placed.push_back(Names(files));
            threads.push_back(std::this_thread::get_id());
            return files.size() == 2 ? std::size_t(1) : std::size_t(0);
        },
        3, 100);
    placer.Add(File("a"));
    placer.Add(File("b"));
    placer.Add(File("c"));  // three files
    placer.Add(File("d"));
    placer.Add(File("e", 150));  // past the bytes
    placer.Add(File("f"));
    EXPECT_EQ(placer.Drain(), 1u) << "the failures of every batch, counted once";
    EXPECT_EQ(placer.Drain(), 0u);
    const std::vector<std::vector<std::string>> expected = {{"a", "b", "c"}, {"d", "e"}, {"f"}};
    EXPECT_EQ(placed, expected);
    for (std::thread::id id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST(BatchPlacerTest, AWorkerGoesOnWhileABatchIsPlacedAndWaitsOnlyWhenAnotherOneWaits) {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::vector<std::string> placed;
    BatchPlacer placer(
        [&](BatchPlacer::Batch& files) {
            std::unique_lock<std::mutex> guard(lock);
            opened.wait(guard, [&] { return open; });  // a disk that does not answer yet
            placed.push_back(files.front()->task().name);
            return std::size_t(0);
        },
        1, 1 << 20);
    auto adding = std::async(std::launch::async, [&] {
        placer.Add(File("placing"));
        placer.Add(File("waiting"));
    });
    ASSERT_EQ(adding.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "handing over a batch must not wait for the one being placed";
    auto third = std::async(std::launch::async, [&] { placer.Add(File("third")); });
    EXPECT_EQ(third.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "with one batch placed and one waiting, the next one waits for room";
    {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
    }
    opened.notify_all();
    third.get();
    EXPECT_EQ(placer.Drain(), 0u);
    const std::vector<std::string> expected = {"placing", "waiting", "third"};
    EXPECT_EQ(placed, expected);
}

}  // namespace
