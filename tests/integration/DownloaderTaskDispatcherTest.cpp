/*
 * Integration tests that drive a DownloaderTaskDispatcher against a local test HTTP server, with
 * an Owner standing in for both the processor source and the result sink. Each test builds tasks,
 * serves their URLs as whole, cut, stalled or failing answers, and hands the tasks to AddTasks. It
 * then waits on the Owner until a drained run is announced through OnAllTasksFinished. Per-task
 * results, processor contents, captured trace lines, requested ranges and the dispatcher's worker
 * and pending counts are compared with what the scenario must yield.
 */
#include "download/CDNResourceDataProcessor.h"
#include "download/DownloadTextProcessor.h"
#include "download/DownloaderTaskDispatcher.h"
#include "download/DownloaderTaskProcessor.h"
#include "support/CapturedOutput.h"
#include "support/GzipData.h"
#include "support/TestFolders.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

using testsupport::Route;
using testsupport::TestHttpServer;

namespace {

// A 1 ms poll and a 10 ms pause between retries keep retry-heavy tests quick, while the 10 s idle
// limit stays far above the gaps of any answer a local server sends.
DownloadTimings FastTimings() {
    DownloadTimings timings;
    timings.poll = std::chrono::milliseconds(1);
    timings.retryPause = std::chrono::milliseconds(10);
    timings.receiveIdle = std::chrono::milliseconds(10000);
    return timings;
}

// The dispatcher's owner: makes one processor per task (text, or a file below `fileRoot`),
// keeps each result with what its processor held, and counts drained runs.
class Owner : public DownloaderTaskProcessor {
public:
    std::string fileRoot;                    // not empty: file processors below this folder
    std::set<std::string> withoutProcessor;  // names that get none

    // Runs inside OnAllTasksFinished, on the worker thread.
    void WhenAllFinished(std::function<void()> action) {
        // The lock guards whenAllFinished_ because OnAllTasksFinished reads it on the worker
        // thread while a test thread may be replacing it.
        std::lock_guard<std::mutex> guard(mutex_);
        whenAllFinished_ = std::move(action);
    }

    // The processor stays owned by processors_; the dispatcher gets a raw pointer that stays valid
    // until OnTaskResult for the same name erases it. A name in withoutProcessor yields null: the
    // tests below show -1 and no request when no task of the segment has a processor, and -4 for
    // the whole segment when another task in it does.
    DownloadDataProcessor* GetProcessor(const DownloadTaskInfo& task) override {
        std::lock_guard<std::mutex> guard(mutex_);
        if (withoutProcessor.count(task.name))
            return nullptr;
        std::unique_ptr<DownloadDataProcessor> processor;
        if (fileRoot.empty()) {
            processor = std::make_unique<DownloadTextProcessor>(task);
        } else {
            auto file = std::make_unique<CDNResourceDataProcessor>(task);
            file->SetBaseDir(fileRoot);
            // Staged files go to a staging subfolder of the same root; the first test checks that
            // it ends empty.
            file->SetStagingFolder(fileRoot + "staging/");
            processor = std::move(file);
        }
        DownloadDataProcessor* raw = processor.get();
        // A second task with the same name replaces the map entry, which destroys the earlier
        // processor.
        processors_[task.name] = std::move(processor);
        return raw;
    }

    void OnTaskResult(const DownloadTaskResultInfo& result) override {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // results_ is keyed by name, so a repeated name keeps only its last result, and
            // WaitForResults counts distinct names.
            results_[result.name] = result.result;
            auto found = processors_.find(result.name);
            if (found != processors_.end()) {
                // The content is read out before the processor is destroyed; a result for a task
                // that got no processor leaves contents_ untouched.
                found->second->GetContent(contents_[result.name]);
                processors_.erase(found);
            }
        }
        // Waiters re-check their predicate after the lock is released, so both result and run
        // waits see the new state.
        changed_.notify_all();
    }

    void OnAllTasksFinished() override {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            ++finishedRuns_;
            // The action is copied under the lock but run after it is released, so it may call
            // AddTasks, which can reenter GetProcessor and take mutex_ again without deadlocking.
            action = whenAllFinished_;
        }
        changed_.notify_all();
        if (action)
            action();
    }

    // Waits up to 60 s; false means the count was not reached, which callers turn into a failed
    // assertion.
    bool WaitForResults(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return results_.size() >= count; });
    }
    bool WaitForFinishedRuns(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return finishedRuns_ >= count; });
    }
    std::map<std::string, int> Results() {
        std::lock_guard<std::mutex> guard(mutex_);
        return results_;
    }
    // operator[] makes an unknown name return an empty string (and stores an empty entry).
    std::string Content(const std::string& name) {
        std::lock_guard<std::mutex> guard(mutex_);
        return contents_[name];
    }
    int FinishedRuns() {
        std::lock_guard<std::mutex> guard(mutex_);
        return finishedRuns_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> whenAllFinished_;
    std::map<std::string, std::unique_ptr<DownloadDataProcessor>> processors_;
    std::map<std::string, int> results_;
    std::map<std::string, std::string> contents_;
    int finishedRuns_ = 0;
};

// A package: files packed back to back, each described by a task.
struct Package {
    std::string bytes;
    std::vector<DownloadTaskInfo> tasks;

    // Each stored piece is appended after the earlier ones, so its offset is the package size
    // before the append: pieces of 5 and 7 bytes get offset 0 length 5, then offset 5 length 7.
    void Add(const std::string& url, const std::string& name, const std::string& stored) {
        DownloadTaskInfo task;
        task.url = url;
        task.name = name;
        task.kind = 2;
        task.packageDir = "p01";
        task.offset = static_cast<std::int64_t>(bytes.size());
        task.length = static_cast<std::uint32_t>(stored.size());
        bytes += stored;
        tasks.push_back(task);
    }
};

// Splits on CRLF only; text after the last CRLF is dropped, so "a\r\nb" gives {"a"} and text
// without any CRLF gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// regex_match needs the whole line to match; a URL spliced into the pattern keeps its dots as
// any-character wildcards, which still match the URL itself.
std::size_t CountMatching(const std::vector<std::string>& lines, const std::string& pattern) {
    std::regex expression(pattern);
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return std::regex_match(line, expression); }));
}

class DispatcherTest : public ::testing::Test {
protected:
    // Each dispatcher reports to the fixture's owner and runs with the fast timings.
    std::unique_ptr<DownloaderTaskDispatcher> MakeDispatcher(int maxThreads) {
        auto dispatcher = std::make_unique<DownloaderTaskDispatcher>(&owner, maxThreads);
        dispatcher->SetTimings(FastTimings());
        return dispatcher;
    }

    // The defaults, offset -1 and length 0, ask for the whole resource; a non-negative offset with
    // a length selects that byte range of the URL.
    DownloadTaskInfo Task(const std::string& path,
                          const std::string& name,
                          std::int64_t offset = -1,
                          std::uint32_t length = 0) {
        DownloadTaskInfo task;
        task.url = server.Url(path);
        task.name = name;
        task.offset = offset;
        task.length = length;
        return task;
    }

    testsupport::IsolatedHome home;
    TestHttpServer server;
    Owner owner;  // outlives every dispatcher of a test
};

TEST_F(DispatcherTest, FilesOfTwoPackagesArriveIntactDespiteACutConnection) {
    testsupport::TempFolder root;
    owner.fileRoot = root.path();
    Package first, second;
    std::map<std::string, std::string> expected;
    // Six gzip-compressed files of 1000, 4000, ... 16000 bytes (1000 + 3000 * i), each from its
    // own seed so their contents differ.
    for (int i = 0; i < 6; ++i) {
        std::string name = "maps\\m" + std::to_string(i) + ".dat";
        expected[name] = testsupport::RandomBytes(1000 + 3000 * static_cast<std::size_t>(i), 20 + i);
        first.Add(server.Url("/p01/kx_game.kxpkg"), name, testsupport::GzipBytes(expected[name]));
    }
    for (int i = 0; i < 3; ++i) {
        std::string name = "ui\\u" + std::to_string(i) + ".txt";
        expected[name] = "text file " + std::to_string(i);
        second.Add(server.Url("/p02/kx_game.kxpkg"), name, expected[name]);  // stored uncompressed
    }
    Route cut(first.bytes);
    // The cut falls halfway through the first package, so its data spans the first attempt and the
    // retry.
    cut.cutAfter = static_cast<std::int64_t>(first.bytes.size() / 2);
    server.Serve("/p01/kx_game.kxpkg", cut);
    server.Serve("/p02/kx_game.kxpkg", Route(second.bytes));

    std::vector<DownloadTaskInfo> tasks = first.tasks;
    tasks.insert(tasks.end(), second.tasks.begin(), second.tasks.end());
    // A fixed seed interleaves the two packages' tasks in the same order on every run.
    std::shuffle(tasks.begin(), tasks.end(), std::mt19937(5));
    auto dispatcher = MakeDispatcher(3);
    EXPECT_EQ(dispatcher->AddTasks(tasks), 1);
    ASSERT_TRUE(owner.WaitForFinishedRuns(1));

    for (const auto& [name, result] : owner.Results())
        EXPECT_EQ(result, 200) << name;
    EXPECT_EQ(owner.Results().size(), expected.size());
    for (const auto& [name, data] : expected) {
        std::string path = root.path() + name;
        // Task names use backslashes as separators; the files are read back through forward
        // slashes.
        std::replace(path.begin(), path.end(), '\\', '/');
        EXPECT_EQ(testsupport::ReadFileBytes(path), data) << name;
    }
    // Every staged file was renamed over its target, the cut attempt's included.
    EXPECT_EQ(testsupport::SnapshotFiles(root.path() + "staging"), (std::map<std::string, std::string>{}));
    // One request per package, plus the one retry after the cut, which asks only for the bytes
    // the cut left.
    std::vector<std::string> ranges;
    for (const auto& request : server.Requests())
        ranges.push_back(request.path + " " + request.Header("Range"));
    // Sorting makes the comparison independent of which package's request came first.
    std::sort(ranges.begin(), ranges.end());
    // Worked: for a first package of N bytes the first request asks bytes=0-(N-1) and the retry
    // bytes=(N/2)-(N-1), since cutAfter is N/2.
    std::string whole1 = "bytes=0-" + std::to_string(first.bytes.size() - 1);
    std::string rest1 = "bytes=" + std::to_string(cut.cutAfter) + "-" + std::to_string(first.bytes.size() - 1);
    std::string whole2 = "bytes=0-" + std::to_string(second.bytes.size() - 1);
    EXPECT_EQ(ranges, (std::vector<std::string>{"/p01/kx_game.kxpkg " + whole1, "/p01/kx_game.kxpkg " + rest1,
                                                "/p02/kx_game.kxpkg " + whole2}));
}

TEST_F(DispatcherTest, OneSegmentStartsOneWorkerAndTracesItsLife) {
    server.Serve("/file", Route("content"));
    Route missing;
    missing.status = 404;
    server.Serve("/missing", missing);
    testsupport::CapturedOutput output;
    {
        // Three threads are allowed, yet the single segment needs only one, and the trace must say
        // so.
        auto dispatcher = MakeDispatcher(3);
        std::vector<DownloadTaskInfo> tasks = {Task("/file", "a")};
        dispatcher->AddTasks(tasks);
        ASSERT_TRUE(owner.WaitForFinishedRuns(1));
    }  // joins the worker, which writes its last line before it ends
    std::vector<std::string> lines = Lines(output.Text());
    ASSERT_EQ(lines.size(), 5u) << output.Text();
    EXPECT_EQ(lines[0], "开始建立下载任务，剩余可用线程\t3");
    EXPECT_EQ(lines[1], "检测到只需要使用线程数\t1");
    // The number captured from the start line must equal the one from the exit line, tying both
    // lines to the same worker.
    std::smatch started, exited;
    ASSERT_TRUE(std::regex_match(lines[2], started, std::regex("启动下载线程\t([0-9]+)")));
    EXPECT_EQ(lines[3], "下载成功\t" + server.Url("/file"));
    ASSERT_TRUE(std::regex_match(lines[4], exited, std::regex("下载线程退出\t([0-9]+)")));
    EXPECT_EQ(started[1], exited[1]);
    EXPECT_EQ(owner.Content("a"), "content");
}

TEST_F(DispatcherTest, FailedSegmentIsTracedWithItsCodeAndReportedForEveryTask) {
    Route missing;
    missing.status = 404;
    server.Serve("/missing", missing);
    testsupport::CapturedOutput output;
    auto dispatcher = MakeDispatcher(1);
    // Both tasks are ranges of one URL and travel as one segment: one failure trace, yet a 404 for
    // each task.
    std::vector<DownloadTaskInfo> tasks = {Task("/missing", "a", 0, 10), Task("/missing", "b", 10, 10)};
    dispatcher->AddTasks(tasks);
    ASSERT_TRUE(owner.WaitForFinishedRuns(1));
    EXPECT_EQ(owner.Results(), (std::map<std::string, int>{{"a", 404}, {"b", 404}}));
    EXPECT_EQ(server.RequestCount(), 10u);  // the worker's ten attempts
    EXPECT_EQ(CountMatching(Lines(output.Text()), "下载失败\t" + server.Url("/missing") + "\t错误代码:404"), 1u);
}

TEST_F(DispatcherTest, FullPoolQueuesNewSegmentsForTheRunningWorkers) {
    // Stalling after 100 bytes keeps each of the three workers busy until ReleaseStalls.
    Route stalled(testsupport::RandomBytes(4000, 30));
    stalled.stallAfter = 100;
    for (const char* path : {"/s1", "/s2", "/s3"})
        server.Serve(path, stalled);
    for (const char* path : {"/q1", "/q2"})
        server.Serve(path, Route("queued"));
    testsupport::CapturedOutput output;
    auto dispatcher = MakeDispatcher(3);
    std::vector<DownloadTaskInfo> busy = {Task("/s1", "s1"), Task("/s2", "s2"), Task("/s3", "s3")};
    dispatcher->AddTasks(busy);
    // Waiting for three requests makes sure all three workers are running before more tasks
    // arrive.
    ASSERT_TRUE(server.WaitForRequests(3));

    std::vector<DownloadTaskInfo> more = {Task("/q1", "q1"), Task("/q2", "q2")};
    dispatcher->AddTasks(more);
    // With the pool full, the two new segments wait in the queue instead of starting a fourth
    // worker.
    EXPECT_EQ(dispatcher->ActiveWorkerCount(), 3u);
    EXPECT_EQ(dispatcher->PendingSegmentCount(), 2u);
    server.ReleaseStalls();
    ASSERT_TRUE(owner.WaitForFinishedRuns(1));
    EXPECT_EQ(owner.Results().size(), 5u);
    for (const auto& [name, result] : owner.Results())
        EXPECT_EQ(result, 200) << name;
    EXPECT_EQ(owner.Content("q2"), "queued");

    std::vector<std::string> lines = Lines(output.Text());
    EXPECT_EQ(CountMatching(lines, "下载线程已达到上限\t3"), 1u);
    // Only three start lines: after the stalls were released the queued segments were taken by the
    // workers already running.
    EXPECT_EQ(CountMatching(lines, "启动下载线程\t[0-9]+"), 3u);
}

TEST_F(DispatcherTest, NothingToDoStartsNoWorkerAndFinishesNothing) {
    testsupport::CapturedOutput output;
    auto dispatcher = MakeDispatcher(3);
    std::vector<DownloadTaskInfo> none;
    dispatcher->AddTasks(none);
    EXPECT_EQ(dispatcher->ActiveWorkerCount(), 0u);
    EXPECT_EQ(Lines(output.Text()),
              (std::vector<std::string>{"开始建立下载任务，剩余可用线程\t3", "检测到只需要使用线程数\t0"}));
    // Destroying a dispatcher that never started a worker must not announce a run.
    dispatcher.reset();
    EXPECT_EQ(owner.FinishedRuns(), 0);
}

TEST_F(DispatcherTest, TasksWithoutProcessorReportMinusOneAndAreNotRequested) {
    owner.withoutProcessor = {"x", "y"};
    server.Serve("/pkg", Route("0123456789"));
    auto dispatcher = MakeDispatcher(2);
    std::vector<DownloadTaskInfo> tasks = {Task("/pkg", "x", 0, 5), Task("/pkg", "y", 5, 5)};
    dispatcher->AddTasks(tasks);
    ASSERT_TRUE(owner.WaitForFinishedRuns(1));
    EXPECT_EQ(owner.Results(), (std::map<std::string, int>{{"x", -1}, {"y", -1}}));
    // With no task of the segment having a processor, the URL is never requested.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(DispatcherTest, BytesForATaskWithoutProcessorFailTheWholeSegment) {
    owner.withoutProcessor = {"gap"};
    server.Serve("/pkg", Route("0123456789"));
    auto dispatcher = MakeDispatcher(1);
    std::vector<DownloadTaskInfo> tasks = {Task("/pkg", "kept", 0, 5), Task("/pkg", "gap", 5, 5)};
    dispatcher->AddTasks(tasks);
    ASSERT_TRUE(owner.WaitForFinishedRuns(1));
    // One task lacking a processor makes each task of the shared segment report -4, including the
    // one that had a processor.
    EXPECT_EQ(owner.Results(), (std::map<std::string, int>{{"gap", -4}, {"kept", -4}}));
}

TEST_F(DispatcherTest, EachDrainedRunIsAnnouncedOnce) {
    server.Serve("/pkg", Route("0123456789"));
    auto dispatcher = MakeDispatcher(3);
    // a and b are adjacent ranges of one URL (bytes 0..3 and 4..9) fetched as one request; with
    // c's run that makes two requests over two runs.
    std::vector<DownloadTaskInfo> firstRun = {Task("/pkg", "a", 0, 4), Task("/pkg", "b", 4, 6)};
    dispatcher->AddTasks(firstRun);
    ASSERT_TRUE(owner.WaitForFinishedRuns(1));
    // The announcement comes after the last worker left the active list.
    EXPECT_EQ(dispatcher->ActiveWorkerCount(), 0u);
    std::vector<DownloadTaskInfo> secondRun = {Task("/pkg", "c", 2, 3)};
    dispatcher->AddTasks(secondRun);
    ASSERT_TRUE(owner.WaitForFinishedRuns(2));
    // reset joins the workers before the count is read, so an extra announcement would already be
    // counted.
    dispatcher.reset();

    EXPECT_EQ(owner.FinishedRuns(), 2);
    EXPECT_EQ(owner.Content("a"), "0123");
    EXPECT_EQ(owner.Content("b"), "456789");
    EXPECT_EQ(owner.Content("c"), "234");
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(DispatcherTest, StopCancelsRunningTransfersAndKeepsTheQueue) {
    Route stalled(testsupport::RandomBytes(4000, 31));
    stalled.stallAfter = 100;
    server.Serve("/a-stall", stalled);
    server.Serve("/later", Route("later"));
    // One thread, so only the first segment runs and the others stay queued.
    auto dispatcher = MakeDispatcher(1);
    // "/a-stall" sorts first, so its segment is the one in flight.
    std::vector<DownloadTaskInfo> tasks = {Task("/a-stall", "a", 0, 2000), Task("/a-stall", "b", 2000, 2000),
                                           Task("/later", "c"), Task("/later", "d", 0, 5)};
    dispatcher->AddTasks(tasks);
    ASSERT_TRUE(server.WaitForRequests(1));
    // Stop cancels the in-flight segment, whose two tasks report -2, and leaves the queued
    // segments as they are.
    dispatcher->Stop();
    ASSERT_TRUE(owner.WaitForFinishedRuns(1));
    EXPECT_EQ(owner.Results(), (std::map<std::string, int>{{"a", -2}, {"b", -2}}));
    // The two /later tasks, one whole and one ranged, are counted as two pending segments.
    EXPECT_EQ(dispatcher->PendingSegmentCount(), 2u);
    EXPECT_EQ(server.RequestCount(), 1u);

    // ClearPending drops the queued segments, so c and d never get a result; only a, b and e are
    // counted later.
    dispatcher->ClearPending();
    EXPECT_EQ(dispatcher->PendingSegmentCount(), 0u);
    std::vector<DownloadTaskInfo> next = {Task("/later", "e")};
    dispatcher->AddTasks(next);
    ASSERT_TRUE(owner.WaitForFinishedRuns(2));
    EXPECT_EQ(owner.Results().size(), 3u);
    EXPECT_EQ(owner.Content("e"), "later");
}

TEST_F(DispatcherTest, DestroyingTheDispatcherCancelsAndJoinsItsWorkers) {
    Route stalled(testsupport::RandomBytes(4000, 32));
    // Stalling after 5 bytes leaves both 10-byte ranges incomplete while their workers wait.
    stalled.stallAfter = 5;
    server.Serve("/stall", stalled);
    auto dispatcher = MakeDispatcher(2);
    std::vector<DownloadTaskInfo> tasks = {Task("/stall", "a", 0, 10), Task("/stall", "b", 100, 10)};
    dispatcher->AddTasks(tasks);
    ASSERT_TRUE(server.WaitForRequests(2));
    // Destruction cancels both transfers and joins the workers before returning, so both -2
    // results are recorded by the time they are checked.
    dispatcher.reset();
    EXPECT_EQ(owner.Results(), (std::map<std::string, int>{{"a", -2}, {"b", -2}}));
}

TEST_F(DispatcherTest, WorkAddedWhileTheLastWorkerLeavesIsServed) {
    server.Serve("/pkg", Route("0123456789"));
    auto dispatcher = MakeDispatcher(1);
    // From inside the exit of the last worker: the worker has already left the active list and
    // its loop; it must come back for the new task.
    bool added = false;
    owner.WhenAllFinished([&] {
        // The flag keeps the callback from adding again when the run it started drains in turn.
        if (added)
            return;
        added = true;
        std::vector<DownloadTaskInfo> more = {Task("/pkg", "from-exit", 3, 3)};
        dispatcher->AddTasks(more);
    });
    std::vector<DownloadTaskInfo> tasks = {Task("/pkg", "first", 0, 3)};
    dispatcher->AddTasks(tasks);
    // Two announcements: the first run, then the run added from inside the exit.
    ASSERT_TRUE(owner.WaitForFinishedRuns(2));
    EXPECT_EQ(owner.Content("from-exit"), "345");

    // From another thread, right when each run's result arrives, again and again.
    owner.WhenAllFinished(nullptr);
    // Each pass adds one single-byte task, its offset cycling through 0..9, then waits for its
    // result, so AddTasks often lands while the previous run's worker is leaving.
    for (int i = 0; i < 40; ++i) {
        std::vector<DownloadTaskInfo> next = {Task("/pkg", "run" + std::to_string(i), i % 10, 1)};
        dispatcher->AddTasks(next);
        // Two results exist before the loop and pass i adds the (i+1)th, so pass 0 waits for 3 and
        // pass 39 for 42.
        ASSERT_TRUE(owner.WaitForResults(3 + static_cast<std::size_t>(i))) << i;
    }
    ASSERT_TRUE(owner.WaitForResults(42));
    for (const auto& [name, result] : owner.Results())
        EXPECT_EQ(result, 200) << name;
}

}  // namespace
