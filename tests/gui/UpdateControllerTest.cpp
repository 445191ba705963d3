/*
 * Drives the launcher's main foreground window through its update flow and checks what the player
 * sees and what the window does. A ControllerFixture delivers progress-state reports, optionally
 * with a record, then reads the stage and status labels, the tips ratio, the bar and the download
 * flag. It also reads the fixture's lists of notice requests, update checks, disk measurements and
 * process endings. Parameter tables cover each report state and each failure question, and single
 * tests cover worker-thread posting, repair mode, the game watch, the delayed start and restart,
 * the disk check and drawing. A report that opens a question runs the box's own loop until it is
 * answered, so each answer is set up first with AnswerNextBox, and timer effects are awaited with
 * WaitFor.
 */
#include "ControllerFixture.h"

#include "base/FileUtilities.h"
#include "flow/ProgressStatePoster.h"
#include "shell/InstallLocations.h"
#include "shell/LaunchLog.h"
#include "support/ProgressStateNames.h"
#include "support/TestHttpServer.h"
#include "support/TrackedRecord.h"
#include "ui/CCustomProgress.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <thread>

namespace {

using guitest::AnswerNextBox;
using guitest::ControllerFixture;
using guitest::SeenBox;
using guitest::StandInGame;
using guitest::WaitFor;
using guitest::WaitForFile;
using testsupport::TrackedRecord;

// Progress record that counts its own destruction through the caller's counter, so a test can
// prove the window frees each record it is handed; the counter must outlive the record.
struct TrackedProgress : ResourceManagerUpdateProgressInfo {
    TrackedProgress(std::int64_t done, std::int64_t total, int* freed)
        : ResourceManagerUpdateProgressInfo(done, total), freed_(freed) {}
    ~TrackedProgress() override { ++*freed_; }
    int* freed_;
};

// Writes a shell script and makes it runnable by its owner, for the restart and game-start tests
// whose scripts write their arguments and working folder to started.txt.
void WriteExecutable(const std::string& path, const std::string& content) {
    testsupport::WriteFileBytes(path, content);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
}

// ---- the report table ------------------------------------------------------------------------

struct ReportCase {
    // The report delivered; some rows give bare numbers that have no named state here.
    int state;
    bool progressRecord;     // a download-progress record (half of the bytes) instead of a plain one
    const char* stageText;   // null: the stage label keeps the text of the download stage
    const char* statusLine;  // null: the status line keeps the download's line
    // Expected tips ratio after the report; 0.2 means the running download's value was left alone.
    float ratio;
    // Expected IsDownloading() afterwards; only the two download begins and a progress record keep
    // it set.
    bool downloading;
};

// Lets gtest print a row by its state in failure output instead of as raw bytes.
void PrintTo(const ReportCase& c, std::ostream* out) {
    *out << "state " << c.state;
}

// Fixture and parameter in one class, so each table row gets a fresh window.
class ReportTableTest : public ControllerFixture, public ::testing::WithParamInterface<ReportCase> {};

// Every row starts from the same running download, delivers one report and compares labels, ratio
// and download flag with the row.
TEST_P(ReportTableTest, EachReportSetsItsStageAndStatusLineAndFreesItsRecord) {
    const ReportCase c = GetParam();
    // Start from a running download, so "changes nothing" is visible.
    Deliver(ResourceDownloadBegin);
    // Ratio() follows the tips' sweep, not the plain byte share: 10 of 100 bytes is 0.1 of the
    // download, and the first sweep spans the first half, so 0.1 / 0.5 = 0.2.
    Deliver(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(10, 100));
    ASSERT_TRUE(window->IsDownloading());
    ASSERT_FLOAT_EQ(Ratio(), 0.2f);
    const std::string downloadLine = "速度:1 KB/秒 预计:1秒 下载进度:1 KB/1 KB";
    // A recognisable line, so rows with a null statusLine can prove the report left it untouched.
    window->StatusLabel()->SetTextAndRedraw(downloadLine);

    // Both record kinds count into this, so the freeing check holds for progress records and plain
    // ones alike.
    int freed = 0;
    std::unique_ptr<ResourceManagerProgressInfoBase> record;
    if (c.progressRecord)
        record = std::make_unique<TrackedProgress>(50, 100, &freed);
    else
        record = std::make_unique<TrackedRecord>(&freed);
    Deliver(c.state, std::move(record));

    // Exactly one free per delivery, including rows whose state the window does not handle.
    EXPECT_EQ(freed, 1) << "the window frees every record it receives";
    EXPECT_EQ(StageText(), c.stageText ? c.stageText : "美女指挥官正在为您调配游戏资源...");
    EXPECT_EQ(StatusText(), c.statusLine ? c.statusLine : downloadLine);
    EXPECT_FLOAT_EQ(Ratio(), c.ratio);
    EXPECT_EQ(window->IsDownloading(), c.downloading);
    // No row may end the process, send a notice request or let the download continue.
    EXPECT_TRUE(endings.empty());
    EXPECT_TRUE(noticeRequests.empty());
    EXPECT_EQ(continued, 0);
}

// The line both download-begin rows show until the first progress tick.
constexpr const char* kConnecting = "正在连接下载服务器...";

// Each row is named after its state through ProgressStateName, so a failing row reads as a state
// name rather than an index.
INSTANTIATE_TEST_SUITE_P(
    States,
    ReportTableTest,
    ::testing::Values(
        ReportCase{LocalCheckBegin, false, "开始校验本地资源...", "", 0.0f, false},
        ReportCase{LocalCheckEnd, false, "校验本地资源完成...", "", 1.0f, false},
        ReportCase{LauncherManifestBegin, false, nullptr, "", 0.2f, false},
        ReportCase{LauncherManifestEnd, false, nullptr, "", 0.2f, false},
        ReportCase{CdnCheckBegin, false, "开始比对服务器资源...", "", 0.0f, false},
        ReportCase{CdnCheckEnd, false, "比对服务器资源完成...", "", 1.0f, false},
        // A size notice without its size record, a notice answer without its record: nothing
        // happens but the end of the download's line.
        ReportCase{DownloadSizeNotice, false, nullptr, "", 0.2f, false},
        ReportCase{NoticeResultArrived, false, nullptr, "", 0.2f, false},
        ReportCase{ResourceDownloadBegin, false, "美女指挥官正在为您调配游戏资源...", kConnecting, 0.0f, true},
        ReportCase{LauncherDownloadBegin, false, "加载Launcher资源中,请耐心等待...", kConnecting, 0.0f, true},
        ReportCase{13, false, nullptr, nullptr, 0.2f, false},
        ReportCase{14, false, nullptr, nullptr, 0.2f, false},
        // The repair's check; 20 and 21 without their counts move nothing but the end
        // fills the bar, and the check's own line stays.
        ReportCase{FileCheckBegin, false, "正在校验游戏文件...", "", 0.0f, false},
        ReportCase{FileCheckProgress, false, nullptr, nullptr, 0.2f, false},
        ReportCase{FileCheckEnd, false, nullptr, nullptr, 1.0f, false},
        // An attempt of the address request without its record changes nothing.
        ReportCase{NoticeAttemptBegin, false, nullptr, nullptr, 0.2f, false},
        // The disk filled up mid-run; without its size record no question opens, but the
        // download has ended.
        ReportCase{DownloadNoDiskSpace, false, nullptr, "", 1.0f, false},
        ReportCase{24, false, nullptr, nullptr, 0.2f, false},
        ReportCase{1000, false, nullptr, nullptr, 0.2f, false},
        // Half of the bytes end the tips' first sweep; the line is the status tick's.
        ReportCase{DownloadProgress, true, nullptr, nullptr, 1.0f, true}),
    [](const ::testing::TestParamInfo<ReportCase>& row) { return testsupport::ProgressStateName(row.param.state); });

// The reports that open a question or end the run: the line behind the question, or the last
// one the player reads, says what is happening then, never what a finished step said.
TEST_F(ControllerFixture, TheStatusLineBehindQuestionsAndAtTheEndIsCurrent) {
    // Leaves the window in a nearly finished download with its own status line, so a case can tell
    // a stale download line from a current one.
    const auto download = [this] {
        Deliver(LocalCheckBegin);
        Deliver(ResourceDownloadBegin);
        // 7,350,000 of 7,424,000 bytes, close to the end.
        Deliver(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(7'350'000, 7'424'000));
        window->StatusLabel()->SetTextAndRedraw("速度:1.00MB/秒 预计:1秒 下载进度:7.01MB/7.08MB");
    };
    const struct {
        int state;
        bool downloaded;
        // Set when the state opens a box; the status line is then read from inside the box's
        // callback.
        bool asks;  // a question or notice opens
        // Status text the player should read behind the question or after the report.
        const char* line;
    } cases[] = {
        {ResourceDownloadFailed, true, true, ""},
        {LauncherDownloadFailed, true, true, ""},
        {CdnCheckFailed, false, true, ""},
        {LauncherUpdateDone, true, true, "下载进度:7.08MB/7.08MB"},
        {ResourceUpdateDone, true, false, "下载进度:7.08MB/7.08MB"},
        // Nothing needed fetching: no line at all, not the start-up text.
        {ResourceUpdateDone, false, false, ""},
    };
    // All cases share one window; each begins again with LocalCheckBegin before its own download
    // or none.
    for (const auto& c : cases) {
        if (c.downloaded)
            download();
        else
            Deliver(LocalCheckBegin);
        // A value no case expects, so a callback that never ran fails the comparison instead of
        // passing silently.
        std::string behind = "-";
        SeenBox seen;
        // Answer 1 is the first button; the callback reads the status line while the box is still
        // open.
        if (c.asks)
            AnswerNextBox(seen, 1, [&] { behind = StatusText(); });
        Deliver(c.state);
        // The ending states start the start-game and restart timers; stopping them keeps a tick
        // from firing into the next case.
        window->StopTimer(CMainForegroundDialog::StartGameTimer);
        window->StopTimer(CMainForegroundDialog::RestartLauncherTimer);
        EXPECT_EQ(seen.opened, c.asks) << "state " << c.state;
        // No box opened, so the line is read after the report returned.
        if (!c.asks)
            behind = StatusText();
        EXPECT_EQ(behind, c.line) << "state " << c.state;
    }
}

// Reports delivered bare only do what needs no record: the ratio stays, no measurement or check
// starts, but the download flag clears.
TEST_F(ControllerFixture, ReportsWithoutRecordsChangeOnlyWhatNeedsNoRecord) {
    Deliver(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(25, 100));
    // A progress report without a record keeps 25 of 100 bytes, ratio 0.25 / 0.5 = 0.5.
    Deliver(DownloadProgress);
    EXPECT_FLOAT_EQ(Ratio(), 0.5f);
    EXPECT_TRUE(window->IsDownloading());
    Deliver(DownloadSizeNotice);
    Deliver(NoticeResultArrived);
    EXPECT_TRUE(measuredTotals.empty());
    EXPECT_TRUE(updateChecks.empty());
    EXPECT_FALSE(window->IsDownloading());
}

// PostProgressState from another thread queues a copy of the record; the reporter keeps and frees
// its own.
TEST_F(ControllerFixture, WorkerCallbacksPostCopiesAndKeepTheirOwnRecords) {
    int freed = 0;
    {
        TrackedRecord own(&freed);
        // The record lives on this thread's stack and dies at the end of the block, so the window
        // can only rely on its own copy.
        std::thread worker([&] { window->PostProgressState(LauncherManifestBegin, &own); });
        worker.join();
        // Posted but not yet delivered: nothing is freed until DeliverPosted runs the queue on the
        // test thread.
        EXPECT_EQ(freed, 0);
        guitest::DeliverPosted(*window);
        // The delivered copy was freed by the window.
        EXPECT_EQ(freed, 1) << "the copy was delivered and freed";
    }
    // Leaving the block destroyed the reporter's original: the second count.
    EXPECT_EQ(freed, 2) << "the reporter's own record stayed the reporter's";

    // The address string is posted from a worker thread; delivered with a success result, it turns
    // into exactly one update check for that address.
    std::thread notice([&] { window->PostNoticeResult("http://127.0.0.1:9/cdn/config/v1.txt", NoticeResultSuccess); });
    notice.join();
    guitest::DeliverPosted(*window);
    ASSERT_EQ(updateChecks.size(), 1u);
    EXPECT_EQ(updateChecks[0].address, "http://127.0.0.1:9/cdn/config/v1.txt");
}

// Uses a bare dialog as receiver, so the poster's lifetime rules are checked without a controller
// window.
TEST(ProgressStatePoster, ReportsAfterTheWindowIsGoneAreDroppedWithTheirRecords) {
    int freed = 0;
    auto receiver = std::make_unique<CDialogBase>();
    // The poster sends to the receiver's native handle until detached.
    ProgressStatePoster poster(PostedReport::PostingTo(receiver->Native()));
    poster.Post(LocalCheckBegin, std::make_unique<TrackedRecord>(&freed));
    EXPECT_EQ(freed, 0) << "on its way";
    // What the window's destructor does: detach, then go away with a report still queued.
    poster.Detach();
    receiver.reset();
    // Destroying the receiver frees the report that was still in its queue.
    EXPECT_EQ(freed, 1) << "the queued report is freed with its receiver";
    // After detaching, Post drops the report and frees its record before returning.
    poster.Post(LocalCheckBegin, std::make_unique<TrackedRecord>(&freed));
    EXPECT_EQ(freed, 2) << "a late report is dropped at once";
}

// ---- a repair ------------------------------------------------------------------------------------

// The window of a launcher started with --repair.
class RepairFixture : public ControllerFixture {
protected:
    // The command line is set before the base SetUp runs, so whatever it creates sees --repair.
    void SetUp() override {
        const char* argv[] = {"/p/Tolmqrvo", "--repair"};
        platform::SetCommandLine(2, const_cast<char**>(argv));
        ControllerFixture::SetUp();
    }
};

// In repair mode the file check reports its own stage, a bar that follows hashed bytes, and a
// summary at the end.
TEST_F(RepairFixture, TheCheckShowsItsStageTheBarFollowsTheBytesHashedAndTheEndSaysWhatWasRepaired) {
    constexpr std::int64_t kMiB = 1024 * 1024;
    CCustomProgress* bar = window->ProgressBar();
    Deliver(FileCheckBegin);
    EXPECT_EQ(StageText(), "正在校验游戏文件...");
    EXPECT_FLOAT_EQ(Ratio(), 0.0f);
    const struct {
        std::int64_t hashed;
        int checked;
        float ratio;
        const char* status;
    } steps[] = {
        {1 * kMiB, 1, 0.25f, "校验进度:1/3个文件 1.0/4.0 MiB "},
        {3 * kMiB, 2, 0.75f, "校验进度:2/3个文件 3.0/4.0 MiB "},
    };
    for (const auto& step : steps) {
        // 1 MiB of 4 MiB hashed gives 0.25 and 3 of 4 gives 0.75: here the ratio is the plain byte
        // share, with file counts 1/3 and 2/3 in the line.
        Deliver(FileCheckProgress, std::make_unique<FileCheckProgressInfo>(step.hashed, 4 * kMiB, step.checked, 3, 0));
        EXPECT_FLOAT_EQ(Ratio(), step.ratio);
        // The bar moves on its own timer, so the test waits for it to reach the ratio.
        ASSERT_TRUE(WaitFor([&] { return bar->Progress == step.ratio; }, 2000)) << bar->Progress;
        // rfind at position 0 is a prefix test; the line may carry more after the counts.
        EXPECT_EQ(StatusText().rfind(step.status, 0), 0u) << StatusText();
        EXPECT_EQ(StageText(), "正在校验游戏文件...");
        EXPECT_FALSE(window->IsDownloading());
    }
    // The last count is the number of files needing repair, shown in the stage text as 1 of 3.
    Deliver(FileCheckEnd, std::make_unique<FileCheckProgressInfo>(4 * kMiB, 4 * kMiB, 3, 3, 1));
    EXPECT_EQ(StageText(), "校验完成,共3个文件,1个需要修复");
    EXPECT_FLOAT_EQ(Ratio(), 1.0f);

    // Once the damaged file is back, the player is told what the repair did, then the game starts.
    SeenBox seen;
    AnswerNextBox(seen, 1);
    // In repair mode the end opens a one-button box with the repair summary before the game is
    // started.
    Deliver(ResourceUpdateDone);
    EXPECT_EQ(seen.text, "修复完成,已校验3个文件,修复1个");
    EXPECT_FALSE(seen.secondVisible);
    // The game starts from the timer, so the call count is awaited rather than read at once.
    ASSERT_TRUE(WaitFor([&] { return window->startGameCalls == 1; }));
}

// ---- notice answers and the retry question -----------------------------------------------------

TEST_F(ControllerFixture, ASuccessfulAnswerResetsTheCountersAndStartsTheCheck) {
    Deliver(ResourceDownloadBegin);
    Deliver(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(80, 100));
    // 80 of 100 bytes puts the tips in their second sweep, so the reset below is visible.
    ASSERT_EQ(window->Progress().stageKey(), 1);
    // A notice answer carrying an address zeroes the counters and starts the update check for it.
    Deliver(NoticeResultArrived, std::make_unique<LauncherNoticeUpgradeInfo>("http://127.0.0.1:1/c/v1.txt", 1));
    EXPECT_FLOAT_EQ(Ratio(), 0.0f);
    EXPECT_EQ(window->Progress().stageKey(), 0);
    EXPECT_EQ(window->Progress().doneBytes(), 0);
    EXPECT_EQ(window->Progress().totalBytes(), 0);
    EXPECT_EQ(window->Progress().averageSpeed(), 0u);
    EXPECT_FALSE(window->IsDownloading());
    ASSERT_EQ(updateChecks.size(), 1u);
    // Both the launcher root and the game root are the fixture's root folder.
    EXPECT_EQ(updateChecks[0].launcherRoot, root);
    EXPECT_EQ(updateChecks[0].gameRoot, root);
    EXPECT_EQ(updateChecks[0].address, "http://127.0.0.1:1/c/v1.txt");
    EXPECT_TRUE(OpenSkinMessageBoxes().empty());
}

struct FailureCase {
    int state;
    // The result code is only used when state is NoticeResultArrived; other rows leave it 0.
    int noticeResult;  // for state 18
    const char* text;
    // Tips ratio read inside the box callback while the question is open.
    float ratioWhileAsking;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << "state " << c.state << ", notice result " << c.noticeResult;
}

class FailureQuestionTest : public ControllerFixture, public ::testing::WithParamInterface<FailureCase> {
protected:
    // A notice answer needs its record: an empty address with the row's result code; the other
    // failures are delivered bare.
    void Fail() {
        const FailureCase c = GetParam();
        if (c.state == NoticeResultArrived)
            Deliver(c.state, std::make_unique<LauncherNoticeUpgradeInfo>(std::string(), c.noticeResult));
        else
            Deliver(c.state);
    }
};

TEST_P(FailureQuestionTest, RetryStartsANewRunFromTheNoticeRequest) {
    const FailureCase c = GetParam();
    SeenBox seen;
    float ratio = -1;
    std::string stage;
    // Captures the stage and ratio while the box is open, before the retry resets them.
    AnswerNextBox(seen, 1, [&] {
        ratio = Ratio();
        stage = StageText();
    });
    Fail();
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(stage, c.text) << "the stage label shows the failure while the question is open";
    EXPECT_FLOAT_EQ(ratio, c.ratioWhileAsking);
    EXPECT_EQ(seen.first, "重试");
    EXPECT_EQ(seen.second, "退出");
    EXPECT_TRUE(seen.secondVisible);
    // A completely new request, with fresh parameters.
    ASSERT_EQ(noticeRequests.size(), 1u);
    EXPECT_EQ(noticeRequests[0].packageName, "com.pemto.qrvo.pc.tolm");
    EXPECT_EQ(noticeRequests[0].language, "0");
    EXPECT_EQ(noticeRequests[0].version, "1.0.0.1") << "the marker of this build";
    // The window is back at the first step of a run: fetching the address, ratio 0.
    EXPECT_EQ(StageText(), "获取游戏更新地址...");
    EXPECT_FLOAT_EQ(Ratio(), 0.0f);
    EXPECT_TRUE(endings.empty());
}

TEST_P(FailureQuestionTest, QuitEndsTheProcessWithCodeZero) {
    SeenBox seen;
    // Answer 7 clicks the second button, quit: the process ends with code 0 and nothing is
    // requested.
    AnswerNextBox(seen, 7);
    Fail();
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(endings, std::vector<int>{0});
    EXPECT_TRUE(noticeRequests.empty());
}

// The three check and download failures ask with the ratio at 1.0, the notice answers with it at
// 0.0; a result code with no name here still asks, with an empty text.
INSTANTIATE_TEST_SUITE_P(
    Failures,
    FailureQuestionTest,
    ::testing::Values(
        FailureCase{CdnCheckFailed, 0, "比对服务器资源失败!", 1.0f},
        FailureCase{ResourceDownloadFailed, 0, "加载服务器资源失败!", 1.0f},
        FailureCase{LauncherDownloadFailed, 0, "加载Launcher资源失败!", 1.0f},
        FailureCase{NoticeResultArrived, NoticeResultNoAddress, "无法完成游戏资源更新，未配置更新地址!", 0.0f},
        FailureCase{NoticeResultArrived, NoticeResultParseError, "无法完成游戏资源更新，解析失败!", 0.0f},
        FailureCase{NoticeResultArrived, NoticeResultRequestError, "无法完成游戏资源更新，请求失败!", 0.0f},
        FailureCase{NoticeResultArrived, 9, "", 0.0f}),
    [](const ::testing::TestParamInfo<FailureCase>& row) {
        // The four NoticeResultArrived rows share a state, so the result code is added to keep
        // test names unique.
        return testsupport::ProgressStateName(row.param.state) + "Result" + std::to_string(row.param.noticeResult);
    });

// The product's end of the process: "退出" on a retry question, with the services as built.
void QuitFromTheRetryQuestion() {
    // Runs in the death test's child: a host and window with the services as built, so quitting
    // really ends the process.
    guitest::TestForeground* window = nullptr;
    // The host builds the window through this factory; the pointer is kept so the test can drive
    // it.
    CFlashDialog host([&](CDialogBase* owner) {
        auto made = std::make_unique<guitest::TestForeground>(owner, "/nonexistent/");
        window = made.get();
        return made;
    });
    host.InitDialog();
    host.Show();
    QCoreApplication::processEvents();
    // The game watch's tick would start a notice request; stopping it leaves only the posted
    // failure.
    window->StopTimer(CMainForegroundDialog::GameWatchTimer);
    // Prints the text EXPECT_EXIT matches on stderr, then clicks quit.
    guitest::WhenBoxOpens([](CSkinDialog& frame) {
        std::fprintf(stderr, "retry question asked\n");
        guitest::MessageBoxOf(frame).SecondButton()->Click();
    });
    // Posted and then delivered from the queue, as a worker's report would arrive.
    guitest::Post(*window, CdnCheckFailed);
    guitest::DeliverPosted(*window);
    // Exits with 3 without destructors if quit did not end the process, so the exit-code check
    // fails.
    std::_Exit(3);  // not reached when the answer ended the process
}

TEST(UpdateControllerDeathTest, QuitEndsTheProcessWithExitCodeZero) {
    // The threadsafe style re-runs the test program for the child instead of forking a process
    // that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QuitFromTheRetryQuestion(), ::testing::ExitedWithCode(0), "retry question asked");
}

TEST_F(ControllerFixture, ARequestThatCannotStartIsAskedAboutLikeAFailedOne) {
    // Makes the fixture's request fail to start.
    noticeStarts = false;
    SeenBox seen;
    AnswerNextBox(seen, 7);
    window->RequestUpdateAddress();
    // The request returns first; the failure is posted and only opens the question when the queue
    // is delivered.
    EXPECT_FALSE(seen.opened) << "the failure arrives as a report, not from inside the request";
    guitest::DeliverPosted(*window);
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.text, "无法完成游戏资源更新，请求失败!");
    EXPECT_EQ(endings, std::vector<int>{0});
}

// While a question's box runs its own loop, posted progress still reaches the window.
TEST_F(ControllerFixture, ProgressKeepsFlowingWhileAQuestionIsOpen) {
    bool asked = false;
    guitest::WhenBoxOpens([&](CSkinDialog& frame) {
        asked = true;
        // Posted while the question is open: the question's own loop delivers it, and the
        // question is answered only once the bar has moved.
        guitest::Post(*window, DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(1, 4));
        // Quit is clicked only once the ratio reached 0.5, so the check after the report proves
        // the nested loop delivered the post.
        guitest::WhenReady([&] { return Ratio() == 0.5f; },
                           [&frame] { guitest::MessageBoxOf(frame).SecondButton()->Click(); });
    });
    Deliver(ResourceDownloadFailed);
    EXPECT_TRUE(asked);
    EXPECT_FLOAT_EQ(Ratio(), 0.5f);
    EXPECT_EQ(endings, std::vector<int>{0});
}

// ---- the game watch and the real notice request --------------------------------------------------

TEST_F(ControllerFixture, ARetriedAddressRequestShowsItsAttempt) {
    // One request starts; the attempt reports below must not start another.
    window->RequestUpdateAddress();
    const struct {
        int attempt;
        const char* stage;
    } attempts[] = {
        {1, "获取游戏更新地址..."},
        {2, "获取游戏更新地址...(2/5)"},
        {5, "获取游戏更新地址...(5/5)"},
    };
    for (const auto& a : attempts) {
        // Attempt 1 shows the plain stage; later attempts append their number out of the total,
        // e.g. (2/5).
        Deliver(NoticeAttemptBegin, std::make_unique<NoticeAttemptInfo>(a.attempt, 5));
        EXPECT_EQ(StageText(), a.stage);
        EXPECT_EQ(StatusText(), "");
    }
    EXPECT_EQ(noticeRequests.size(), 1u) << "telling an attempt asks nothing again";
}

TEST_F(ControllerFixture, TheRequestWaitsUntilTheGameHasEnded) {
    // A running game below the root blocks the address request until it ends.
    StandInGame game(root);
    ASSERT_TRUE(game.running());

    // The watch ticks every 500 ms; while the game runs it shows the wait stage with an empty
    // status line.
    window->StartFlowTimer(CMainForegroundDialog::GameWatchTimer);
    ASSERT_TRUE(WaitFor([&] { return StageText() == "等待游戏结束..."; }));
    EXPECT_EQ(StatusText(), "") << "no start-up line beside the wait";
    EXPECT_TRUE(noticeRequests.empty());

    game.End();
    // Once the game ends, the next tick sends the request and stops the watch.
    ASSERT_TRUE(WaitFor([&] { return !noticeRequests.empty(); }));
    EXPECT_EQ(StageText(), "获取游戏更新地址...");
    EXPECT_EQ(window->TimerPeriod(CMainForegroundDialog::GameWatchTimer), 0) << "the watch has stopped";
    EXPECT_EQ(noticeRequests.size(), 1u);
}

// Uses the real notice request against a local server, not the fixture's recorder.
TEST(UpdateController, RetryAfterANoticeAnswerSendsACompletelyNewRequest) {
    // The real request against a service that answers without any CDN address.
    testsupport::TestHttpServer service;
    // Every path answers with an empty resdata list, so each request ends in a no-address
    // question.
    service.Serve("/", testsupport::Route(R"({"resdata":[]})"));
    testsupport::ScopedEnvironment environment;
    // The notice URL comes from this variable; the request count below proves both requests
    // reached this server.
    environment.Set("TOLM_NOTICE_URL", service.Url(""));
    testsupport::TempFolder work;

    guitest::TestForeground* window = nullptr;
    std::vector<int> endings;
    CFlashDialog host([&](CDialogBase* owner) {
        auto made = std::make_unique<guitest::TestForeground>(owner, work.path());
        window = made.get();
        // Quitting records the exit code instead of ending the test process.
        window->Flow().services().endProcess = [&endings](int code) { endings.push_back(code); };
        return made;
    });
    host.InitDialog();
    host.Show();
    QCoreApplication::processEvents();
    ASSERT_NE(window, nullptr);

    SeenBox first;
    SeenBox second;
    // The first question is answered retry, and its callback sets up the second answer, quit,
    // before the new request can bring the next question.
    AnswerNextBox(first, 1, [&] { AnswerNextBox(second, 7); });
    // The game watch's first tick asks; the answer comes back as a posted report.
    ASSERT_TRUE(WaitFor([&] { return !endings.empty(); }, 20000));
    EXPECT_EQ(first.text, "无法完成游戏资源更新，未配置更新地址!");
    EXPECT_EQ(second.text, "无法完成游戏资源更新，未配置更新地址!");
    EXPECT_EQ(endings, std::vector<int>{0});
    const auto requests = service.Requests();
    // Retry really sent a second POST, each carrying the package name and the build's version in
    // its body.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_NE(request.body.find("com.pemto.qrvo.pc.tolm"), std::string::npos) << request.body;
        EXPECT_NE(request.body.find("1.0.0.1"), std::string::npos) << request.body;
    }
}

// ---- the two delayed endings ----------------------------------------------------------------------

TEST_F(ControllerFixture, TheGameStartsFromTheTimerNotFromTheReport) {
    // The report only shows the ready stage and starts StartGameTimer; the game itself starts on
    // the timer's first tick.
    Deliver(ResourceUpdateDone);
    EXPECT_EQ(StageText(), "资源更新完成,准备启动游戏.");
    EXPECT_FLOAT_EQ(Ratio(), 1.0f);
    EXPECT_EQ(window->startGameCalls, 0);
    // TimerPeriod is 0 for a stopped timer, so 30 means it is running.
    EXPECT_EQ(window->TimerPeriod(CMainForegroundDialog::StartGameTimer), 30) << "running, every 30 ms";
    ASSERT_TRUE(WaitFor([&] { return window->startGameCalls > 0; }, 2000));
    // After its one tick the timer is stopped, so the game is started once.
    EXPECT_EQ(window->TimerPeriod(CMainForegroundDialog::StartGameTimer), 0) << "stopped after one tick";
    EXPECT_EQ(window->startGameCalls, 1);
}

// LauncherUpdateDone first asks for acknowledgment; the restart timer starts only after the box
// closes.
TEST_F(ControllerFixture, TheRestartWaitsASecondAfterTheNoticeIsAcknowledged) {
    const auto restartPeriod = [this] { return window->TimerPeriod(CMainForegroundDialog::RestartLauncherTimer); };
    SeenBox seen;
    bool timerActiveWhileOpen = true;
    AnswerNextBox(seen, 1, [&] { timerActiveWhileOpen = restartPeriod() != 0; });
    Deliver(LauncherUpdateDone);
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.text, "Launcher更新完成,准备重启Launcher!");
    EXPECT_EQ(seen.first, "确定");
    EXPECT_FALSE(seen.secondVisible);
    EXPECT_FALSE(timerActiveWhileOpen);
    EXPECT_EQ(restartPeriod(), 1000) << "running, a second";
    // One-shot: the restart runs once, a second after the answer.
    EXPECT_TRUE(guitest::FlowTimer(CMainForegroundDialog::RestartLauncherTimer).oneShot);
    EXPECT_EQ(StageText(), "Launcher更新完成,正在重启Launcher...");
    EXPECT_FLOAT_EQ(Ratio(), 1.0f);

    // This test program has no ENTRANCE on its command line: the restart reports and ends.
    SeenBox failure;
    AnswerNextBox(failure, 1);
    ASSERT_TRUE(WaitFor([&] { return !endings.empty(); }, 3000));
    EXPECT_EQ(failure.text, "重启Launcher失败，参数错误");
    EXPECT_EQ(StageText(), "重启Launcher失败，参数错误");
    EXPECT_EQ(endings, std::vector<int>{0});
}

// Each flow timer's configured name and period, and whether it runs in a fresh window.
TEST_F(ControllerFixture, TimersHaveTheirNamesAndPeriods) {
    const struct {
        CMainForegroundDialog::TimerId id;
        const char* name;
        int period;
        bool running;
    } expected[] = {
        {CMainForegroundDialog::ProgressBarTimer, "ProgressBarTimer", 50, true},
        {CMainForegroundDialog::StartGameTimer, "StartGameTimer", 30, false},
        {CMainForegroundDialog::RestartLauncherTimer, "RestartLauncherTimer", 1000, false},
        {CMainForegroundDialog::StatusLineTimer, "StatusLineTimer", 1000, true},
    };
    // FlowTimer returns a timer's settings: name, period and whether it is one-shot.
    const auto setting = guitest::FlowTimer;
    for (const auto& e : expected) {
        EXPECT_STREQ(setting(e.id).name, e.name);
        EXPECT_EQ(setting(e.id).period.count(), e.period) << e.name;
        // Running timers report their period; StartGameTimer and RestartLauncherTimer start
        // stopped.
        EXPECT_EQ(window->TimerPeriod(e.id), e.running ? e.period : 0) << e.name;
    }
    // The game watch ticks every 500 ms, twice a second.
    EXPECT_EQ(setting(CMainForegroundDialog::GameWatchTimer).period.count(), 500);
    // The timer ids are fixed numbers; changing them fails here.
    EXPECT_EQ(CMainForegroundDialog::GameWatchTimer, 50001);
    EXPECT_EQ(CMainForegroundDialog::StatusLineTimer, 50005);
}

// ---- restarting the launcher ----------------------------------------------------------------------

TEST_F(ControllerFixture, RestartStartsTheEntranceProgramWithTheRebootKey) {
    // The entrance program records its arguments and working folder; the path is given with
    // backslashes, as a Windows-minded caller writes it.
    const std::string folder = work.path() + "entrance dir";
    std::filesystem::create_directories(folder);
    WriteExecutable(folder + "/entrance.sh", "#!/bin/sh\nprintf '%s|%s' \"$*\" \"$(pwd)\" > \"$(pwd)/started.txt\"\n");
    // The entrance path is written with a backslash and its space as %20; the restart must turn
    // both back into a usable path.
    std::string backslashed = folder + "\\entrance.sh";
    std::string token = "ENTRANCE=" + backslashed;
    // The space travels as %20, as the entrance program writes it.
    token.replace(token.find(' '), 1, "%20");
    char program[] = "Tolmqrvo";
    std::vector<char*> argv = {program, token.data(), nullptr};
    platform::SetCommandLine(2, argv.data());
    // Sets ConfirmClose on the window and its linked background, so the restart can be seen
    // clearing both.
    SetConfirmCloseChain(window, true);

    // A usable entrance starts the program, ends with code 0 and lets both windows close without
    // asking.
    window->RestartLauncher();
    EXPECT_EQ(endings, std::vector<int>{0});
    EXPECT_EQ(StageText(), "重启Launcher成功");
    EXPECT_FALSE(window->ConfirmClose);
    EXPECT_FALSE(window->LinkedDialog->ConfirmClose) << "the background closes without asking too";
    ASSERT_TRUE(WaitForFile(folder + "/started.txt"));
    // The script saw the single argument LAUNCHER_REBOOT=TRUE and ran in the entrance's own
    // folder, with the path decoded back.
    EXPECT_EQ(testsupport::ReadFileBytes(folder + "/started.txt"), "LAUNCHER_REBOOT=TRUE|" + folder);
}

// Each unusable ENTRANCE gives the same one-button notice and ending, and leaves ConfirmClose set.
TEST_F(ControllerFixture, RestartReportsEveryUnusableEntranceAndEnds) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no ENTRANCE key", ""},
        {"a bare name the starting folder does not hold", "ENTRANCE=tolm-entrance"},
        {"a program that does not exist", "ENTRANCE=" + work.path() + "missing/tolm-entrance"},
    };
    for (const auto& [label, token] : cases) {
        endings.clear();
        std::string copy = token;
        char program[] = "Tolmqrvo";
        std::vector<char*> argv = {program, copy.data(), nullptr};
        // An empty token is left off the command line, so the ENTRANCE key is absent.
        platform::SetCommandLine(token.empty() ? 1 : 2, argv.data());
        SeenBox seen;
        AnswerNextBox(seen, 1);
        window->RestartLauncher();
        EXPECT_TRUE(seen.opened) << label;
        EXPECT_EQ(seen.text, "重启Launcher失败，参数错误") << label;
        EXPECT_FALSE(seen.secondVisible) << label;
        EXPECT_EQ(StageText(), "重启Launcher失败，参数错误") << label;
        EXPECT_EQ(endings, std::vector<int>{0}) << label;
        EXPECT_TRUE(window->ConfirmClose) << label;
    }
}

// ---- starting the game ----------------------------------------------------------------------------

std::vector<std::string> LogPayloads() {
    // Reads the launch log and returns each line's payload without its timestamp and line ending.
    std::ifstream log(GetLogFilePath(), std::ios::binary);
    std::vector<std::string> payloads;
    std::string line;
    while (std::getline(log, line)) {
        // "[YYYY-MM-DD HH:MM:SS] payload\r"
        EXPECT_GE(line.size(), 23u);
        EXPECT_EQ(line.back(), '\r');
        // Skips "[YYYY-MM-DD HH:MM:SS] ", 22 characters, and the final \r: a 27-character line
        // holding "1126" yields substr(22, 4).
        payloads.push_back(line.substr(22, line.size() - 23));
    }
    return payloads;
}

TEST_F(ControllerFixture, AFailedGameStartIsLoggedThenReportedWithTheSystemError) {
    // Clears the log so only this test's lines are read.
    DeleteFileIfExists(GetLogFilePath());
    SeenBox seen;
    std::vector<std::string> logBeforeNotice;
    // Reads the log inside the box callback, proving the three lines are written before the notice
    // opens.
    AnswerNextBox(seen, 1, [&] { logBeforeNotice = LogPayloads(); });
    window->OpenGame("ENTRANCE=x PLATFORM=1");
    // With no game program below the root, starting fails and the notice shows the system error
    // number.
    EXPECT_EQ(seen.text, "启动失败，错误代码:2") << "no game below the root: ENOENT";
    EXPECT_FALSE(seen.secondVisible);
    EXPECT_EQ(logBeforeNotice,
              (std::vector<std::string>{"1126", "CMainForegroundDialog::OpenGame", "ENTRANCE=x PLATFORM=1"}));
    EXPECT_EQ(endings, std::vector<int>{0});
    EXPECT_EQ(StageText(), "游戏初始化中...") << "the stage label is left as it was";
}

TEST_F(ControllerFixture, TheGameRunsInItsFolderWithTheLaunchParameters) {
    DeleteFileIfExists(GetLogFilePath());
    // The script writes started.txt relative to its working folder, so the file's location proves
    // where it ran.
    WriteExecutable(root + "game/qrvo_game", "#!/bin/sh\nprintf '%s|%s' \"$*\" \"$(pwd)\" > started.txt\n");
    // Lets the start-game tick run the real start instead of only counting calls.
    window->runStartGame = true;
    Deliver(ResourceUpdateDone);
    ASSERT_TRUE(WaitFor([&] { return !endings.empty(); }, 2000));
    EXPECT_EQ(endings, std::vector<int>{0});
    EXPECT_FALSE(window->ConfirmClose);
    EXPECT_FALSE(window->LinkedDialog->ConfirmClose);
    ASSERT_TRUE(WaitForFile(root + "game/started.txt"));
    const std::string started = testsupport::ReadFileBytes(root + "game/started.txt");
    const std::string parameters = started.substr(0, started.find('|'));
    // pwd prints no trailing slash, so one is added before comparing with the game folder.
    EXPECT_EQ(started.substr(started.find('|') + 1) + "/", root + "game/");
    // The parameters start with the module path as ENTRANCE, then DEVICE_ID.
    EXPECT_EQ(parameters.rfind("ENTRANCE=" + GetModulePath() + " DEVICE_ID=", 0), 0u) << parameters;
    EXPECT_NE(parameters.find(" LOGIN_DATA=YXV0aF9rZXk9LHVpZD0sZXh0cmFJbmZvPQ== PLATFORM=1"), std::string::npos)
        << parameters;
    const auto payloads = LogPayloads();
    // The third log line is the full parameter string the game received.
    ASSERT_EQ(payloads.size(), 3u);
    EXPECT_EQ(payloads[2], parameters);
}

// ---- the disk check -------------------------------------------------------------------------------

TEST_F(ControllerFixture, AShortfallOfAHundredBytesAsksAndConfirmingMeasuresAgain) {
    // The readings are used in order, one per measurement: the first falls short of 1000 bytes, so
    // the question opens; confirming measures again, the second passes and the download continues
    // once.
    diskReadings = {Reading(true, 900, 1000), Reading(true, 5000, 1000)};
    SeenBox seen;
    AnswerNextBox(seen, 1);
    Deliver(DownloadSizeNotice, std::make_unique<RequestDownloadTotalSizeNoticeInfo>(1000));
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.text, "/data/磁盘空间不足，无法完成此次更新，请确保释放出1 KB空间后继续");
    EXPECT_EQ(seen.first, "确定");
    EXPECT_EQ(seen.second, "取消");
    EXPECT_EQ(measuredTotals, (std::vector<std::uint64_t>{1000, 1000}));
    // Both measurements are taken on the game root's filesystem.
    EXPECT_EQ(measuredRoots, (std::vector<std::string>{root, root})) << "the game root's filesystem";
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(endings.empty());
}

TEST_F(ControllerFixture, CancellingTheShortfallQuestionEndsWithoutDownloading) {
    // A reading that falls short; answer 7 cancels, which ends the process without continuing.
    diskReadings = {Reading(true, 0, 1)};
    SeenBox seen;
    AnswerNextBox(seen, 7);
    Deliver(DownloadSizeNotice, std::make_unique<RequestDownloadTotalSizeNoticeInfo>(1));
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(endings, std::vector<int>{0});
    EXPECT_EQ(continued, 0);
}

// Two conditions that end the run with a one-button notice instead of a question.
TEST_F(ControllerFixture, DiskCheckNoticesThatEndTheRun) {
    const struct {
        const char* name;
        bool measured;
        bool dispatcher;
        const char* text;
    } cases[] = {
        {"free space unreadable", false, true, "无法完成下载，没有成功获取磁盘大小!"},
        {"no downloader dispatcher yet", true, false, "加载服务器资源失败!"},
    };
    for (const auto& c : cases) {
        endings.clear();
        continued = 0;
        // The first argument says whether the free space could be read.
        diskReadings = {Reading(c.measured, 1 << 20, 10)};
        // Without a downloader dispatcher the run ends with the resource-load failure text
        // instead.
        dispatcherExists = c.dispatcher;
        SeenBox seen;
        AnswerNextBox(seen, 1);
        Deliver(DownloadSizeNotice, std::make_unique<RequestDownloadTotalSizeNoticeInfo>(10));
        EXPECT_EQ(seen.text, c.text) << c.name;
        EXPECT_FALSE(seen.secondVisible) << c.name;
        EXPECT_EQ(endings, std::vector<int>{0}) << c.name;
    }
}

// A root with no path separator ends with the unreadable-size notice before anything is measured.
TEST(UpdateController, ARootWithoutSeparatorEndsWithANoticeInsteadOfWaiting) {
    guitest::TestForeground* window = nullptr;
    std::vector<int> endings;
    int measured = 0;
    CFlashDialog host([&](CDialogBase* owner) {
        auto made = std::make_unique<guitest::TestForeground>(owner, "Tolm");
        window = made.get();
        window->Flow().services().endProcess = [&endings](int code) { endings.push_back(code); };
        // Counts calls and returns a default verdict; a count of 0 proves the measurement was
        // never reached.
        window->Flow().services().measureDiskSpace = [&measured](const std::string&, std::uint64_t) {
            ++measured;
            return DiskSpaceVerdict();
        };
        return made;
    });
    host.InitDialog();
    host.Show();
    QCoreApplication::processEvents();
    ASSERT_NE(window, nullptr);
    // Stops the game watch so its tick cannot ask anything during the check.
    window->StopTimer(CMainForegroundDialog::GameWatchTimer);
    SeenBox seen;
    AnswerNextBox(seen, 1);
    // Called directly with 10 bytes needed, without a size report.
    window->CheckDiskSpaceAndContinue(10);
    EXPECT_EQ(seen.text, "无法完成下载，没有成功获取磁盘大小!");
    EXPECT_EQ(measured, 0);
    EXPECT_EQ(endings, std::vector<int>{0});
}

// The edition window with its own game-root look-up, as the product runs it.
class ProductRootWindow : public CTolmMainForegroundDialog {
public:
    using CTolmMainForegroundDialog::CTolmMainForegroundDialog;
    using CTolmMainForegroundDialog::GetGameRootFolder;
    using CTolmMainForegroundDialog::GetLauncherRoot;
};

// The first look-up writes a record file; later look-ups answer from memory.
TEST(UpdateController, TheGameRootIsLookedUpOncePerRun) {
    // A private home folder, so the root and its record are built below it.
    testsupport::IsolatedHome home;
    ProductRootWindow window(nullptr);
    const std::string root = window.GetGameRootFolder();
    EXPECT_EQ(root, home.home() + "QRVO/Tolm/");
    const std::string record = home.userFolder() + kGameRootRecordName;
    ASSERT_TRUE(testsupport::PathExists(record));
    // With the record removed, any later write would show up as the file reappearing.
    std::filesystem::remove(record);
    // Every later look-up (the game watch asks twice a second) answers from memory: no file is
    // written again.
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(window.GetGameRootFolder(), root);
        EXPECT_EQ(window.GetLauncherRoot(), root);
    }
    EXPECT_FALSE(testsupport::PathExists(record));
}

TEST_F(ControllerFixture, TheProductsMeasurementOfTheRootPassesASmallDownload) {
    // Uses the real measurement on the fixture's root; one byte fits, so the download continues
    // without a question.
    window->Flow().services().measureDiskSpace = CheckDiskSpace;
    Deliver(DownloadSizeNotice, std::make_unique<RequestDownloadTotalSizeNoticeInfo>(1));
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(OpenSkinMessageBoxes().empty());
}

// ---- presentation ---------------------------------------------------------------------------------

TEST_F(ControllerFixture, TheBarFillsOnceOverTheWholeDownload) {
    CCustomProgress* bar = window->ProgressBar();
    // The empty bar is pictured first, so the filled picture can be compared pixel for pixel.
    const QImage empty = guitest::Picture(*bar);
    // 30 % of the bytes: 30 % of the bar.
    Deliver(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(300, 1000));
    // The bar animates on its timer; wait until it has moved before reading the value.
    ASSERT_TRUE(WaitFor([&] { return bar->Progress > 0.0f; }, 1000));
    EXPECT_FLOAT_EQ(bar->Progress, 0.3f);
    QCoreApplication::processEvents();
    const QImage filled = guitest::Picture(*bar);
    const int row = 2;  // the artwork is 4 pixels high, drawn at the top of the bar
    // At 30 % of the bytes the point at 20 % of the width is drawn filled and the point at 40 % is
    // not.
    EXPECT_NE(filled.pixel(bar->Width() * 20 / 100, row), empty.pixel(bar->Width() * 20 / 100, row));
    EXPECT_EQ(filled.pixel(bar->Width() * 40 / 100, row), empty.pixel(bar->Width() * 40 / 100, row));

    // Where the tips change sweep, the bar goes on growing: it never fills early and starts over.
    const struct {
        std::int64_t done;  // of 1000 bytes
        int stageKey;       // the tips' sweep
    } steps[] = {{500, 0}, {501, 1}, {885, 2}, {1000, 2}};
    float shown = 0.3f;
    for (const auto& step : steps) {
        Deliver(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(step.done, 1000));
        const float share = static_cast<float>(step.done) / 1000.0f;
        // Exact comparison, since the bar settles on the byte share itself.
        ASSERT_TRUE(WaitFor([&] { return bar->Progress == share; }, 1000)) << step.done;
        // Each step's bar value is at least the last one: the sweep change never restarts the bar.
        EXPECT_GE(bar->Progress, shown) << step.done;
        EXPECT_EQ(window->Progress().stageKey(), step.stageKey) << step.done;
        shown = bar->Progress;
    }
    // More bytes than the total never draw beyond full.
    Deliver(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(2000, 1000));
    // Waits for one bar tick, so the capped value is what the tick drew.
    ASSERT_TRUE(window->WaitForTick(CMainForegroundDialog::ProgressBarTimer, 1000));
    EXPECT_EQ(bar->Progress, 1.0f) << "the bar never shows more than full";
}

struct TipCase {
    std::int64_t done;  // of 1000 bytes
    const char* tip;
};

TEST_F(ControllerFixture, TheStatusTickShowsTheTipAndTheSpeedLine) {
    const TipCase cases[] = {
        {100, "美女指挥官正在为您调配游戏资源..."},  // ratio 0.2, first sweep
        {450, "正在加载精致战舰模型"},               // ratio 0.9, first sweep
        {600, "正在加载精致战舰模型"},               // second sweep
        {950, "正在加载世界各大海域资源"},           // third sweep
    };
    Deliver(ResourceDownloadBegin);
    for (const TipCase& c : cases) {
        Deliver(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(c.done, 1000));
        // Overwrites the stage so the wait can tell when the next status tick has written the tip
        // again.
        window->StageLabel()->SetTextAndRedraw("-");
        ASSERT_TRUE(WaitFor([&] { return StageText() != "-"; }, 3000)) << c.done;
        EXPECT_EQ(StageText(), c.tip) << c.done;
        // The tick writes a line that starts with the speed and contains the download progress.
        EXPECT_EQ(StatusText().rfind("速度:", 0), 0u) << StatusText();
        EXPECT_NE(StatusText().find(" 下载进度:"), std::string::npos) << StatusText();
    }
    EXPECT_EQ(window->TimerPeriod(CMainForegroundDialog::StatusLineTimer), 1000);

    // Outside a download the tick leaves both labels alone.
    Deliver(ResourceUpdateDone);
    // Stops the start-game timer so the game is not started while the status tick is watched.
    window->StopTimer(CMainForegroundDialog::StartGameTimer);
    const std::string line = StatusText();
    // One whole tick after the download ended must leave both labels as they were.
    ASSERT_TRUE(window->WaitForTick(CMainForegroundDialog::StatusLineTimer, 2000));
    EXPECT_EQ(StageText(), "资源更新完成,准备启动游戏.");
    EXPECT_EQ(StatusText(), line);
}

}  // namespace
