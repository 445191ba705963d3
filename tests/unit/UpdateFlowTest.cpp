/*
 * Drives UpdateFlow with no window, network or real timers. A fake view logs each line, question
 * and ending as text and answers questions from a script. A fake clock only records which timers
 * are armed and returns a time set by hand, and the fixture's services record each request or
 * answer it from fields. Reports the flow posts are queued until a test calls DeliverPosted, while
 * Deliver feeds one report in directly; tests fire timers by calling OnTimer, so each step runs in
 * an order the test picks. A last test checks the poster that carries reports from worker threads.
 */
#include "flow/UpdateFlow.h"

#include "platform/Process.h"
#include "shell/EntranceProgram.h"
#include "shell/GameProcessContract.h"
#include "shell/InstallLocations.h"
#include "shell/LaunchLog.h"
#include "support/RecordedFlowServices.h"
#include "support/TestFolders.h"
#include "support/TrackedRecord.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using std::chrono::milliseconds;

// What a face was told, in order: "stage <text>", "status <line>", "tip <text>",
// "ask <text>|<first>|<second>", "notify <text>", "end <outcome>".
using ViewLog = std::vector<std::string>;

// Builds the same entry FakeView::End logs, using the outcome's integer value.
std::string EndEntry(UpdateOutcome outcome) {
    return "end " + std::to_string(static_cast<int>(outcome));
}

// Each call from the flow becomes one ViewLog entry, except progress, which only sets bar, so
// tests read the bar apart from the lines.
class FakeView : public UpdateView {
public:
    ViewLog log;
    // A value of -1 shows that ShowProgress has not been called.
    float bar = -1;
    std::deque<UpdateAnswer> answers;  // one per question, in order
    // Lets a test look at the flow while a question or notice is still open, for example whether a
    // timer is already armed.
    std::function<void()> whileOpen;   // runs inside each question and notice

    void ShowStage(const std::string& text) override { log.push_back("stage " + text); }
    void ShowStatus(const std::string& line) override { log.push_back("status " + line); }
    void ShowTip(const std::string& text) override { log.push_back("tip " + text); }
    void ShowProgress(float ratio) override { bar = ratio; }
    UpdateAnswer Ask(const std::string& text, const std::string& first, const std::string& second) override {
        log.push_back("ask " + text + "|" + first + "|" + second);
        if (whileOpen)
            whileOpen();
        // A question with no scripted answer fails the test and gets the second answer, which in
        // these tests means quit. A stray question therefore ends the flow instead of repeating a
        // request.
        if (answers.empty()) {
            ADD_FAILURE() << "an unexpected question: " << text;
            return UpdateAnswer::Second;
        }
        const UpdateAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Notify(const std::string& text) override {
        log.push_back("notify " + text);
        if (whileOpen)
            whileOpen();
    }
    int End(UpdateOutcome outcome) override {
        log.push_back(EndEntry(outcome));
        // The 40 offset keeps the returned code apart from the outcome's own value, and the tests
        // expect endings to hold exactly this code.
        return 40 + static_cast<int>(outcome);
    }
};

// Wound by hand: the running timers with their periods, and the time Now() tells.
class FakeClock : public UpdateClock {
public:
    // StartTimer on an armed id only replaces its period, and StopTimer removes it, so the map is
    // the set of armed timers. Nothing fires on its own; tests call OnTimer by hand.
    std::map<int, milliseconds> running;
    // Starts at the clock's epoch and moves only when a test adds to it, as the repair test does
    // to produce a rate.
    std::chrono::steady_clock::time_point now{};

    void StartTimer(int id, milliseconds period) override { running[id] = period; }
    void StopTimer(int id) override { running.erase(id); }
    std::chrono::steady_clock::time_point Now() override { return now; }
};

struct ProcessStart {
    std::string executable;
    std::string folder;
    std::string parameters;
    std::vector<std::string> environment;
};

// Default settings are the window's run. The tests show it watches the game, hands over at the end
// and takes its rate limit from the command line.
UpdateFlow::Settings WindowSettings() {
    return UpdateFlow::Settings();
}

// An empty configUrl makes Start ask the notice service first; a set one goes straight to the
// update check.
UpdateFlow::Settings ConsoleSettings(const std::string& configUrl = std::string()) {
    UpdateFlow::Settings settings;
    settings.watchGame = false;
    settings.handOver = false;
    settings.configUrl = configUrl;
    return settings;
}

// One flow over a fake view, a fake clock and recording services; the reports its poster takes are
// handed back with DeliverPosted.
class UpdateFlowTest : public ::testing::Test, protected testsupport::RecordedFlowServices {
protected:
    // The hand-over tests install a fake command line, and clearing it keeps ENTRANCE and
    // LIMIT_RATE out of later tests.
    void TearDown() override { platform::SetCommandLine(0, nullptr); }

    // Each call replaces the flow and destroys the old one. The fixture's fields and the recording
    // base's lists are not cleared, so tests that loop clear what they compare.
    UpdateFlow& Make(UpdateFlow::Settings settings = WindowSettings()) {
        settings.noticeUrl = "http://127.0.0.1:9";
        flow = std::make_unique<UpdateFlow>(
            view, clock,
            [this](int state, std::unique_ptr<ResourceManagerProgressInfoBase> record) {
                // The poster only queues the report, so anything the flow posts reaches it again
                // only through DeliverPosted, as it would from another thread.
                posted.emplace_back(state, std::move(record));
            },
            std::move(settings));
        UpdateFlow::Services& services = flow->services();
        // The game root comes from the fixture's field, and each lookup is counted so a test can
        // show it happens once.
        services.lookUpGameRoot = [this] {
            ++rootLookUps;
            return root;
        };
        services.isGameRunning = [this](const std::string& executable) {
            watched.push_back(executable);
            return gameRunning;
        };
        services.keepProgressAndStop = [this] { view.log.push_back("keep progress and stop"); };
        services.startProcess = [this](const std::string& executable, const std::string& folder,
                                       const std::string& parameters, int& errorCode,
                                       const std::vector<std::string>& environment) {
            starts.push_back({executable, folder, parameters, environment});
            // A nonzero startError is handed back as the error code and also makes the start fail.
            errorCode = startError;
            return startError == 0;
        };
        Record(services);
        return *flow;
    }

    // The test keeps ownership of the record: the flow sees only a raw pointer, and the record is
    // freed when Deliver returns.
    void Deliver(int state, std::unique_ptr<ResourceManagerProgressInfoBase> record = nullptr) {
        flow->OnProgressState(state, record.get());
    }

    // Hands every report the poster took to the flow, as a face's loop or event queue does.
    void DeliverPosted() {
        // Because emptiness is checked on each pass, reports posted while an earlier one is
        // handled are delivered too.
        while (!posted.empty()) {
            // The pair is moved out before pop_front, which would otherwise destroy the record
            // along with the entry.
            auto [state, record] = std::move(posted.front());
            posted.pop_front();
            flow->OnProgressState(state, record.get());
        }
    }

    bool Running(int id) const { return clock.running.count(id) > 0; }
    // The period of a running timer; zero when it does not run.
    milliseconds Period(int id) const {
        const auto found = clock.running.find(id);
        return found == clock.running.end() ? milliseconds(0) : found->second;
    }

    FakeView view;
    FakeClock clock;
    std::unique_ptr<UpdateFlow> flow;
    std::deque<std::pair<int, std::unique_ptr<ResourceManagerProgressInfoBase>>> posted;

    // The root ends in a slash, and tests compare it unchanged with the roots the update check
    // receives.
    std::string root = "/games/tolm/";
    int rootLookUps = 0;
    bool gameRunning = false;
    std::vector<std::string> watched;
    std::vector<ProcessStart> starts;
    int startError = 0;
};

// ---- each report --------------------------------------------------------------------------------

TEST_F(UpdateFlowTest, EachReportTellsTheViewItsLinesAndMovesTheBar) {
    // Each row gives a report, the record it carries, the lines the view must get, the ratio
    // afterwards and whether a download still counts as running.
    const struct {
        int state;
        std::function<std::unique_ptr<ResourceManagerProgressInfoBase>()> record;
        ViewLog shown;
        float ratio;
        bool downloading;
    } cases[] = {
        {LocalCheckBegin, nullptr, {"stage 开始校验本地资源...", "status "}, 0.0f, false},
        {LocalCheckEnd, nullptr, {"stage 校验本地资源完成...", "status "}, 1.0f, false},
        {LauncherManifestBegin, nullptr, {"status "}, 0.2f, false},
        {CdnCheckBegin, nullptr, {"stage 开始比对服务器资源...", "status "}, 0.0f, false},
        {LauncherDownloadBegin,
         nullptr,
         {"stage 加载Launcher资源中,请耐心等待...", "status 正在连接下载服务器..."},
         0.0f,
         true},
        // Half of the bytes end the tips' first sweep; the line is the status tick's.
        {DownloadProgress, [] { return std::make_unique<ResourceManagerUpdateProgressInfo>(50, 100); }, {}, 1.0f, true},
        {NoticeAttemptBegin,
         [] { return std::make_unique<NoticeAttemptInfo>(2, 5); },
         {"stage 获取游戏更新地址...(2/5)"},
         0.2f,
         false},
        // Without their records, a size notice measures nothing and a notice answer asks nothing.
        {DownloadSizeNotice, nullptr, {"status "}, 0.2f, false},
        {NoticeResultArrived, nullptr, {"status "}, 0.2f, false},
        {FileCheckProgress, nullptr, {}, 0.2f, false},
        {13, nullptr, {}, 0.2f, false},
        {1000, nullptr, {}, 0.2f, false},
    };
    // Rows 13 and 1000 are bare numbers, and they must have no effect at all.
    for (const auto& c : cases) {
        view.log.clear();
        Make();
        // A running download, so "changes nothing" shows.
        Deliver(ResourceDownloadBegin);
        // Ten of a hundred bytes put the ratio at 0.2, and 50 of 100 put it at 1.0. So the rows
        // that expect 0.2 and a running download are the reports that change neither.
        Deliver(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(10, 100));
        ASSERT_TRUE(flow->IsDownloading());
        view.log.clear();
        Deliver(c.state, c.record ? c.record() : nullptr);
        EXPECT_EQ(view.log, c.shown) << "state " << c.state;
        EXPECT_FLOAT_EQ(flow->Progress().progressRatio(), c.ratio) << "state " << c.state;
        EXPECT_EQ(flow->IsDownloading(), c.downloading) << "state " << c.state;
        // No report alone measures the disk, starts a check, asks for the address, ends the run or
        // arms a timer.
        EXPECT_TRUE(measuredTotals.empty() && updateChecks.empty() && noticeRequests.empty() && endings.empty())
            << "state " << c.state;
        EXPECT_TRUE(clock.running.empty()) << "state " << c.state;
    }
}

TEST_F(UpdateFlowTest, TheTicksShowTheBarAndWhileDownloadingTheTipAndTheSpeedLine) {
    Make();
    Deliver(ResourceDownloadBegin);
    Deliver(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(300, 1000));
    // The bar tick shows the plain share of bytes, 300 / 1000 = 0.3, apart from the flow's own
    // ratio.
    flow->OnTimer(UpdateFlow::ProgressBarTimer);
    EXPECT_FLOAT_EQ(view.bar, 0.3f) << "the bar is the share of the bytes";
    view.log.clear();
    // During a download, each status tick shows a tip and then a line with the speed, the time
    // left and the byte count.
    flow->OnTimer(UpdateFlow::StatusLineTimer);
    ASSERT_EQ(view.log.size(), 2u);
    EXPECT_EQ(view.log[0], "tip 美女指挥官正在为您调配游戏资源...");
    EXPECT_EQ(view.log[1], "status 速度:1 KB/秒 预计:14秒 下载进度:1 KB/1 KB");

    // Outside a download the tick shows nothing.
    Deliver(ResourceUpdateDone);
    view.log.clear();
    flow->OnTimer(UpdateFlow::StatusLineTimer);
    EXPECT_TRUE(view.log.empty());
}

// ---- the start and the game watch -------------------------------------------------------------------

TEST_F(UpdateFlowTest, TheWindowsRunWaitsForTheGameThenAsksForTheAddressOnce) {
    // Start arms the bar at 50 ms, the game watch at 500 ms and the status line at 1000 ms, and
    // shows nothing yet.
    Make().Start();
    EXPECT_EQ(clock.running, (std::map<int, milliseconds>{{UpdateFlow::ProgressBarTimer, milliseconds(50)},
                                                          {UpdateFlow::GameWatchTimer, milliseconds(500)},
                                                          {UpdateFlow::StatusLineTimer, milliseconds(1000)}}));
    EXPECT_TRUE(view.log.empty());

    gameRunning = true;
    // Each tick while the game runs checks the game executable under the root and shows the
    // waiting stage again with a blank status line.
    flow->OnTimer(UpdateFlow::GameWatchTimer);
    flow->OnTimer(UpdateFlow::GameWatchTimer);
    EXPECT_EQ(watched, std::vector<std::string>(2, GameExecutablePath(root)));
    EXPECT_EQ(view.log, (ViewLog{"stage 等待游戏结束...", "status ", "stage 等待游戏结束...", "status "}));
    EXPECT_TRUE(noticeRequests.empty());

    gameRunning = false;
    view.log.clear();
    // The first tick that finds no game stops the watch and asks the notice service for the update
    // address.
    flow->OnTimer(UpdateFlow::GameWatchTimer);
    EXPECT_FALSE(Running(UpdateFlow::GameWatchTimer));
    EXPECT_EQ(view.log, (ViewLog{"stage 获取游戏更新地址...", "status "}));
    ASSERT_EQ(noticeRequests.size(), 1u);
    const NoticeRequestParams& params = noticeRequests[0];
    EXPECT_EQ(params.language, "0");
    EXPECT_EQ(params.packageName, "com.pemto.qrvo.pc.tolm");
    EXPECT_EQ(params.version, "1.0.0.1") << "the marker of this build";
    // The device identifier may be empty; when it is present, it has 32 characters.
    EXPECT_TRUE(params.deviceId.empty() || params.deviceId.size() == 32) << params.deviceId;

    // A later tick (the watch started again) asks nothing again; the root was looked up once.
    flow->OnTimer(UpdateFlow::GameWatchTimer);
    EXPECT_EQ(noticeRequests.size(), 1u);
    EXPECT_EQ(rootLookUps, 1);
}

TEST_F(UpdateFlowTest, ASuccessfulAnswerResetsTheCountersAndStartsTheCheckBelowTheRoot) {
    Make();
    Deliver(ResourceDownloadBegin);
    Deliver(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(80, 100));
    // Stage key 1 marks the running download, and a successful answer sets it back to 0.
    ASSERT_EQ(flow->Progress().stageKey(), 1);
    // Result 1 is the success the failure table leaves out. The flow clears the ratio, stage and
    // byte total before it starts the check.
    Deliver(NoticeResultArrived, std::make_unique<LauncherNoticeUpgradeInfo>("http://127.0.0.1:1/c/v1.txt", 1));
    EXPECT_FLOAT_EQ(flow->Progress().progressRatio(), 0.0f);
    EXPECT_EQ(flow->Progress().stageKey(), 0);
    EXPECT_EQ(flow->Progress().totalBytes(), 0);
    EXPECT_FALSE(flow->IsDownloading());
    ASSERT_EQ(updateChecks.size(), 1u);
    // The check receives the looked-up game root as both its launcher root and its game root.
    EXPECT_EQ(updateChecks[0].launcherRoot, root);
    EXPECT_EQ(updateChecks[0].gameRoot, root);
    EXPECT_EQ(updateChecks[0].address, "http://127.0.0.1:1/c/v1.txt");
}

TEST_F(UpdateFlowTest, TheOtherCdnsOfTheAnswerOrOfTheConsoleReachTheCheck) {
    Make();
    Deliver(NoticeResultArrived,
            std::make_unique<LauncherNoticeUpgradeInfo>(
                "http://a/c/v1.txt", 1, std::vector<std::string>{"http://b/c/v1.txt", "http://c/v1.txt"}));
    ASSERT_EQ(updateChecks.size(), 1u);
    EXPECT_EQ(updateChecks[0].mirrors, (std::vector<std::string>{"http://b/c/v1.txt", "http://c/v1.txt"}));

    UpdateFlow::Settings console = ConsoleSettings("http://a/c/v1.txt");
    // A console passes its mirrors through its settings instead of through a notice answer.
    console.mirrorUrls = {"http://b/c/v1.txt"};
    Make(console).Start();
    // The base's records carried over from the first flow, so the console's check is the second
    // one recorded.
    ASSERT_EQ(updateChecks.size(), 2u);
    EXPECT_EQ(updateChecks[1].address, "http://a/c/v1.txt");
    EXPECT_EQ(updateChecks[1].mirrors, std::vector<std::string>{"http://b/c/v1.txt"});
}

// ---- retry or quit ----------------------------------------------------------------------------------

TEST_F(UpdateFlowTest, AFailureAsksRetryOrQuitAndRetryStartsOverFromTheAddressRequest) {
    // Each failing report is tried with both answers. noticeResult is used only for
    // NoticeResultArrived, where results 2, 3 and 4 have their own texts and 9 has none.
    const struct {
        int state;
        int noticeResult;  // for report 18
        const char* text;
        UpdateOutcome outcome;
    } cases[] = {
        {CdnCheckFailed, 0, "比对服务器资源失败!", UpdateOutcome::ConfigFailed},
        {ResourceDownloadFailed, 0, "加载服务器资源失败!", UpdateOutcome::DownloadFailed},
        {LauncherDownloadFailed, 0, "加载Launcher资源失败!", UpdateOutcome::DownloadFailed},
        {NoticeResultArrived, 2, "无法完成游戏资源更新，未配置更新地址!", UpdateOutcome::NoticeFailed},
        {NoticeResultArrived, 3, "无法完成游戏资源更新，解析失败!", UpdateOutcome::NoticeFailed},
        {NoticeResultArrived, 4, "无法完成游戏资源更新，请求失败!", UpdateOutcome::NoticeFailed},
        {NoticeResultArrived, 9, "", UpdateOutcome::NoticeFailed},
    };
    for (const auto& c : cases) {
        for (const UpdateAnswer answer : {UpdateAnswer::First, UpdateAnswer::Second}) {
            SCOPED_TRACE("state " + std::to_string(c.state) + ", result " + std::to_string(c.noticeResult) +
                         (answer == UpdateAnswer::First ? ", retry" : ", quit"));
            // The base's records outlive Make, so each round clears them first.
            noticeRequests.clear();
            endings.clear();
            view.log.clear();
            Make();
            view.answers = {answer};
            float ratioWhileAsking = -1;
            // Reads the ratio while the question is open: 1.0 for a failed step, and 0 once a
            // notice answer has reset the progress.
            view.whileOpen = [&] { ratioWhileAsking = flow->Progress().progressRatio(); };
            if (c.state == NoticeResultArrived)
                Deliver(c.state, std::make_unique<LauncherNoticeUpgradeInfo>(std::string(), c.noticeResult));
            else
                Deliver(c.state);
            const std::string text = c.text;
            // The failed step's line goes: with the step's own text, or before the service's answer.
            ViewLog expected = {"stage " + text, "status ", "ask " + text + "|重试|退出"};
            // For a failed notice answer, the blank status line comes before the stage; for the
            // other failures the stage comes first.
            if (c.state == NoticeResultArrived)
                std::swap(expected[0], expected[1]);
            EXPECT_FLOAT_EQ(ratioWhileAsking, c.state == NoticeResultArrived ? 0.0f : 1.0f);
            // A retry goes back to a new address request, with the ratio at zero and no ending.
            if (answer == UpdateAnswer::First) {
                expected.insert(expected.end(), {"stage 获取游戏更新地址...", "status "});
                EXPECT_EQ(view.log, expected);
                EXPECT_EQ(noticeRequests.size(), 1u) << "a completely new request";
                EXPECT_FLOAT_EQ(flow->Progress().progressRatio(), 0.0f);
                EXPECT_TRUE(endings.empty());
            } else {
                // Quitting ends with the failure's outcome, and endings records the code End
                // returned.
                expected.push_back(EndEntry(c.outcome));
                EXPECT_EQ(view.log, expected);
                EXPECT_TRUE(noticeRequests.empty());
                EXPECT_EQ(endings, std::vector<int>{40 + static_cast<int>(c.outcome)}) << "the view's exit code";
            }
        }
    }
}

TEST_F(UpdateFlowTest, ARequestThatCannotStartIsReportedLikeAFailedOne) {
    // The notice request is made to fail to start.
    noticeStarts = false;
    Make();
    view.answers = {UpdateAnswer::Second};
    flow->RequestUpdateAddress();
    // The failure is posted instead of handled at once, so only the request's own lines show until
    // the posted report is delivered.
    EXPECT_EQ(view.log, (ViewLog{"stage 获取游戏更新地址...", "status "})) << "the failure arrives as a report";
    DeliverPosted();
    EXPECT_EQ(view.log.back(), EndEntry(UpdateOutcome::NoticeFailed));
    // A request that never started gets the same wording as result 4 and ends as NoticeFailed once
    // quit is chosen.
    EXPECT_EQ(view.log[view.log.size() - 2], "ask 无法完成游戏资源更新，请求失败!|重试|退出");
}

// ---- the disk check ---------------------------------------------------------------------------------

TEST_F(UpdateFlowTest, TheDiskCheckAsksForRoomMeasuresAgainAndEndsWhenItCannotGoOn) {
    // The shortfall question is asked with two empty button labels.
    const std::string shortfall = "ask /data/磁盘空间不足，无法完成此次更新，请确保释放出1 KB空间后继续||";
    // Each row gives the root, the disk readings returned in turn, the scripted answers, whether a
    // downloader dispatcher exists, the lines after the report's own, and how often the disk was
    // measured and the flow went on. A reading whose two numbers are equal passes like a larger
    // one. A root naming no filesystem is never measured. Without a dispatcher the flow still goes
    // on, then fails as a download failure.
    const struct {
        const char* name;
        std::string root;
        std::vector<DiskSpaceVerdict> readings;
        std::vector<UpdateAnswer> answers;
        bool dispatcher;
        ViewLog shown;
        int measured;
        int continued;
    } cases[] = {
        {"room enough", root, {Reading(true, 5000, 1000)}, {}, true, {}, 1, 1},
        {"exactly enough", root, {Reading(true, 1000, 1000)}, {}, true, {}, 1, 1},
        {"freed while asked",
         root,
         {Reading(true, 900, 1000), Reading(true, 5000, 1000)},
         {UpdateAnswer::First},
         true,
         {shortfall},
         2,
         1},
        {"refused",
         root,
         {Reading(true, 900, 1000)},
         {UpdateAnswer::Second},
         true,
         {shortfall, EndEntry(UpdateOutcome::NoDiskSpace)},
         1,
         0},
        {"unreadable",
         root,
         {Reading(false, 0, 1000)},
         {},
         true,
         {"notify 无法完成下载，没有成功获取磁盘大小!", EndEntry(UpdateOutcome::NoDiskSpace)},
         1,
         0},
        {"a root naming no filesystem",
         "Tolm",
         {},
         {},
         true,
         {"notify 无法完成下载，没有成功获取磁盘大小!", EndEntry(UpdateOutcome::NoDiskSpace)},
         0,
         0},
        {"no downloader dispatcher yet",
         root,
         {Reading(true, 5000, 1000)},
         {},
         false,
         {"notify 加载服务器资源失败!", EndEntry(UpdateOutcome::DownloadFailed)},
         1,
         1},
    };
    const std::string gameRoot = root;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root = c.root;
        // One reading is used per measurement, so a retry after the first answer gets the second
        // reading.
        diskReadings.assign(c.readings.begin(), c.readings.end());
        measuredRoots.clear();
        measuredTotals.clear();
        continued = 0;
        dispatcherExists = c.dispatcher;
        Make();
        view.answers.assign(c.answers.begin(), c.answers.end());
        view.log.clear();
        Deliver(DownloadSizeNotice, std::make_unique<RequestDownloadTotalSizeNoticeInfo>(1000));
        // A DownloadSizeNotice report first shows its own status line; only what follows differs
        // from row to row.
        view.log.erase(view.log.begin());  // the report's own status line
        EXPECT_EQ(view.log, c.shown);
        EXPECT_EQ(measuredTotals, std::vector<std::uint64_t>(static_cast<std::size_t>(c.measured), 1000));
        EXPECT_EQ(measuredRoots, std::vector<std::string>(static_cast<std::size_t>(c.measured), gameRoot));
        EXPECT_EQ(continued, c.continued);
        EXPECT_TRUE(view.answers.empty()) << "every question asked";
        // Puts the root back so the next row starts from the game root.
        root = gameRoot;
    }
}

// ---- the two hand-overs ----------------------------------------------------------------------------

TEST_F(UpdateFlowTest, TheRestartBeginsASecondAfterTheNoticeIsAcknowledged) {
    std::string entrance = "ENTRANCE=/opt/tolm/tolm-entrance";
    char program[] = "Tolmqrvo";
    char* argv[] = {program, entrance.data(), nullptr};
    // The fake argv's ENTRANCE= value becomes the first entrance-program candidate, and TearDown
    // clears it.
    platform::SetCommandLine(2, argv);
    const std::vector<std::string> candidates = EntranceProgramCandidates();
    ASSERT_EQ(candidates.front(), "/opt/tolm/tolm-entrance");

    for (const int error : {0, 2}) {
        SCOPED_TRACE(error == 0 ? "started" : "no entrance program starts");
        starts.clear();
        startError = error;
        Make();
        bool timerWhileOpen = true;
        // Records whether the restart timer was armed while the notice was open. It must not be,
        // so the restart waits for the notice to be acknowledged.
        view.whileOpen = [&] { timerWhileOpen = Running(UpdateFlow::RestartLauncherTimer); };
        view.log.clear();
        Deliver(LauncherUpdateDone);
        EXPECT_EQ(view.log, (ViewLog{"stage Launcher更新完成,正在重启Launcher...", "status ",
                                     "notify Launcher更新完成,准备重启Launcher!"}));
        EXPECT_FALSE(timerWhileOpen);
        EXPECT_EQ(Period(UpdateFlow::RestartLauncherTimer), milliseconds(1000));
        EXPECT_TRUE(starts.empty());

        view.log.clear();
        // The timer fires once: its tick stops it and starts the entrance program in that
        // program's folder with LAUNCHER_REBOOT=TRUE, passing this program's path in the
        // environment.
        flow->OnTimer(UpdateFlow::RestartLauncherTimer);
        EXPECT_FALSE(Running(UpdateFlow::RestartLauncherTimer)) << "one shot";
        // On failure each candidate is tried in turn before the failure is shown, so starts holds
        // one entry per candidate, with the ENTRANCE one first.
        ASSERT_EQ(starts.size(), error == 0 ? 1u : candidates.size());
        EXPECT_EQ(starts[0].executable, "/opt/tolm/tolm-entrance");
        EXPECT_EQ(starts[0].folder, "/opt/tolm");
        EXPECT_EQ(starts[0].parameters, "LAUNCHER_REBOOT=TRUE");
        EXPECT_EQ(starts[0].environment, std::vector<std::string>{"TOLM_CALLING_LAUNCHER=" + GetModulePath()});
        if (error == 0)
            EXPECT_EQ(view.log, (ViewLog{"stage 重启Launcher成功", EndEntry(UpdateOutcome::LauncherRestarted)}));
        else
            EXPECT_EQ(view.log, (ViewLog{"stage 重启Launcher失败，参数错误", "notify 重启Launcher失败，参数错误",
                                         EndEntry(UpdateOutcome::RestartFailed)}));
    }
}

TEST_F(UpdateFlowTest, TheLaunchersRateLimitComesFromItsCommandLineAndGoesToTheEntranceProgram) {
    std::string entrance = "ENTRANCE=/opt/tolm/tolm-entrance";
    std::string limit = "LIMIT_RATE=2M";
    char program[] = "Tolmqrvo";
    char* argv[] = {program, entrance.data(), limit.data(), nullptr};
    platform::SetCommandLine(3, argv);
    // LIMIT_RATE=2M parses to 2 × 2^20 = 2097152 when the settings are built, so both faces get it
    // unless they set another.
    EXPECT_EQ(WindowSettings().rateLimit, 2u << 20);
    EXPECT_EQ(ConsoleSettings().rateLimit, 2u << 20) << "a face that sets none keeps the key's";

    Make();
    Deliver(LauncherUpdateDone);
    flow->OnTimer(UpdateFlow::RestartLauncherTimer);
    ASSERT_EQ(starts.size(), 1u);
    // The entrance program gets the limit back in its given text, after the reboot flag.
    EXPECT_EQ(starts[0].parameters, "LAUNCHER_REBOOT=TRUE LIMIT_RATE=2M");
}

std::vector<std::string> LaunchLogPayloads() {
    std::ifstream log(GetLogFilePath(), std::ios::binary);
    std::vector<std::string> payloads;
    std::string line;
    while (std::getline(log, line))
        payloads.push_back(line.substr(22, line.size() - 23));  // "[YYYY-MM-DD HH:MM:SS] payload\r"
    return payloads;
}

TEST_F(UpdateFlowTest, TheGameStartsFromTheTimerWithItsLaunchParameters) {
    testsupport::IsolatedHome home;
    for (const int error : {0, 2}) {
        SCOPED_TRACE(error == 0 ? "started" : "missing game");
        starts.clear();
        startError = error;
        Make();
        std::vector<std::string> logWhileOpen;
        view.whileOpen = [&] { logWhileOpen = LaunchLogPayloads(); };
        view.log.clear();
        // The report only arms the 30 ms start timer; the game is started on that timer's tick.
        Deliver(ResourceUpdateDone);
        EXPECT_EQ(view.log, (ViewLog{"stage 资源更新完成,准备启动游戏.", "status "}));
        EXPECT_EQ(Period(UpdateFlow::StartGameTimer), milliseconds(30));
        EXPECT_TRUE(starts.empty()) << "the game starts from the timer, not from the report";

        view.log.clear();
        flow->OnTimer(UpdateFlow::StartGameTimer);
        EXPECT_FALSE(Running(UpdateFlow::StartGameTimer)) << "one shot";
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].executable, GameExecutablePath(root));
        EXPECT_EQ(starts[0].folder, GameFolder(root));
        const std::string& parameters = starts[0].parameters;
        // The parameters begin with ENTRANCE= and this program's path, then DEVICE_ID=. They also
        // carry the resource hash, the encoded login data with empty values and PLATFORM=1, and
        // unlike the restart they add no environment.
        EXPECT_EQ(parameters.rfind("ENTRANCE=" + GetModulePath() + " DEVICE_ID=", 0), 0u) << parameters;
        EXPECT_NE(parameters.find(" RESOURCE_HASH="), std::string::npos) << parameters;
        EXPECT_NE(parameters.find(" LOGIN_DATA=YXV0aF9rZXk9LHVpZD0sZXh0cmFJbmZvPQ== PLATFORM=1"), std::string::npos)
            << parameters;
        EXPECT_TRUE(starts[0].environment.empty());
        if (error == 0) {
            EXPECT_EQ(view.log, ViewLog{EndEntry(UpdateOutcome::GameStarted)});
        } else {
            EXPECT_EQ(view.log, (ViewLog{"notify 启动失败，错误代码:2", EndEntry(UpdateOutcome::GameStartFailed)}));
            // On failure, the launch log's last three entries, ending with the parameters, are
            // written before the notice opens.
            const std::vector<std::string> logged = {"1126", "CMainForegroundDialog::OpenGame", parameters};
            ASSERT_GE(logWhileOpen.size(), logged.size());
            EXPECT_TRUE(std::equal(logged.begin(), logged.end(), logWhileOpen.end() - 3))
                << "the launch log is written before the failure is shown";
        }
    }
}

TEST_F(UpdateFlowTest, LoginValuesTravelInBase64) {
    Make();
    flow->LoginData()["auth_key"] = "k1";
    flow->LoginData()["uid"] = "42";
    flow->LoginData()["extraInfo"] = "舰长";
    // Base64 of the UTF-8 bytes of "auth_key=k1,uid=42,extraInfo=舰长".
    EXPECT_NE(flow->BuildLaunchParameters().find(" LOGIN_DATA=YXV0aF9rZXk9azEsdWlkPTQyLGV4dHJhSW5mbz3oiLDplb8= "),
              std::string::npos);
}

// ---- a repair -----------------------------------------------------------------------------------------

TEST_F(UpdateFlowTest, ARepairShowsItsCheckAndTellsWhatItRepairedBeforeTheGameStarts) {
    constexpr std::int64_t kMiB = 1024 * 1024;
    // checked says whether the check's reports arrive, and told says whether the repair summary
    // notice must appear.
    const struct {
        const char* name;
        bool repair;
        bool checked;  // the check's reports arrived
        bool told;
    } cases[] = {
        {"a repair", true, true, true},
        {"a repair of an install whose config lists nothing to check", true, false, false},
        {"an ordinary run", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFlow::Settings settings = WindowSettings();
        settings.checkInstalledFiles = c.repair;
        Make(settings);
        view.log.clear();
        if (c.checked) {
            Deliver(FileCheckBegin);
            // Two seconds pass before the first progress report and none after it, so both rates
            // count from FileCheckBegin: 1 MiB / 2 s = 0.5 MiB/s and 4 MiB / 2 s = 2.0 MiB/s.
            clock.now += std::chrono::seconds(2);
            // Going by the lines shown, the record holds bytes done, total bytes, files done,
            // total files and files needing repair. 1 of 4 MiB gives the ratio 0.25.
            Deliver(FileCheckProgress, std::make_unique<FileCheckProgressInfo>(1 * kMiB, 4 * kMiB, 1, 3, 0));
            EXPECT_FLOAT_EQ(flow->Progress().progressRatio(), 0.25f);
            Deliver(FileCheckEnd, std::make_unique<FileCheckProgressInfo>(4 * kMiB, 4 * kMiB, 3, 3, 1));
            EXPECT_EQ(
                view.log,
                (ViewLog{"stage 正在校验游戏文件...", "status ", "status 校验进度:1/3个文件 1.0/4.0 MiB 0.5 MiB/s",
                         "status 校验进度:3/3个文件 4.0/4.0 MiB 2.0 MiB/s", "stage 校验完成,共3个文件,1个需要修复"}));
            EXPECT_FLOAT_EQ(flow->Progress().progressRatio(), 1.0f);
        }
        bool timerWhileOpen = true;
        view.whileOpen = [&] { timerWhileOpen = Running(UpdateFlow::StartGameTimer); };
        view.log.clear();
        Deliver(ResourceUpdateDone);
        ViewLog expected = {"stage 资源更新完成,准备启动游戏.", "status "};
        // The summary appears only in a repair whose check reported, and it uses the counts from
        // the last check report.
        if (c.told)
            expected.emplace_back("notify 修复完成,已校验3个文件,修复1个");
        EXPECT_EQ(view.log, expected);
        // When the summary is shown, the start timer is armed only after the summary closes, and
        // it is armed in every case once the report is handled.
        EXPECT_FALSE(c.told && timerWhileOpen) << "the game starts once the summary is read";
        EXPECT_TRUE(Running(UpdateFlow::StartGameTimer));
    }
}

// ---- a console: no game watch, no hand-over, nobody to ask -----------------------------------------

TEST_F(UpdateFlowTest, AConsoleGoesStraightToTheCheckAndEndsWithTheOutcome) {
    Make(ConsoleSettings("http://127.0.0.1:1/cdn/config/v1.txt")).Start();
    // A console arms only the bar and status timers, with no game watch.
    EXPECT_EQ(clock.running, (std::map<int, milliseconds>{{UpdateFlow::ProgressBarTimer, milliseconds(50)},
                                                          {UpdateFlow::StatusLineTimer, milliseconds(1000)}}));
    EXPECT_TRUE(watched.empty());
    EXPECT_TRUE(noticeRequests.empty()) << "the config's address was given";
    ASSERT_EQ(updateChecks.size(), 1u);
    EXPECT_EQ(updateChecks[0].address, "http://127.0.0.1:1/cdn/config/v1.txt");
    EXPECT_TRUE(view.log.empty());

    // A retry starts over from the given config.
    view.answers = {UpdateAnswer::First};
    // In a console, a failed check answered with retry runs the check again from the given config
    // without asking the service.
    Deliver(CdnCheckFailed);
    EXPECT_EQ(updateChecks.size(), 2u);
    EXPECT_TRUE(noticeRequests.empty());

    const struct {
        int state;
        ViewLog shown;
    } ends[] = {
        {LauncherUpdateDone,
         {"stage Launcher更新完成,正在重启Launcher...", "status ", "notify Launcher更新完成,准备重启Launcher!",
          EndEntry(UpdateOutcome::LauncherUpdated)}},
        {ResourceUpdateDone, {"stage 资源更新完成,准备启动游戏.", "status ", EndEntry(UpdateOutcome::Current)}},
    };
    // In a console both endings finish at once with their own outcomes, arming no hand-over timer
    // and starting nothing.
    for (const auto& e : ends) {
        view.log.clear();
        Deliver(e.state);
        EXPECT_EQ(view.log, e.shown) << "state " << e.state;
        EXPECT_FALSE(Running(UpdateFlow::RestartLauncherTimer) || Running(UpdateFlow::StartGameTimer));
        EXPECT_TRUE(starts.empty()) << "nothing is started";
    }
}

TEST_F(UpdateFlowTest, AConsoleWithoutAConfigAsksTheServiceAtOnce) {
    // Without a config address, the console's Start asks the notice service at once and skips the
    // game watch.
    Make(ConsoleSettings()).Start();
    EXPECT_TRUE(watched.empty());
    EXPECT_EQ(noticeRequests.size(), 1u);
    EXPECT_EQ(view.log, (ViewLog{"stage 获取游戏更新地址...", "status "}));
}

// ---- quitting -----------------------------------------------------------------------------------------

TEST_F(UpdateFlowTest, AConfirmedQuitKeepsTheProgressThenEnds) {
    Make();
    // Quit first has the progress kept and stopped, then the view ends with Quit.
    flow->Quit();
    EXPECT_EQ(view.log, (ViewLog{"keep progress and stop", EndEntry(UpdateOutcome::Quit)}));
    EXPECT_EQ(endings, std::vector<int>{40 + static_cast<int>(UpdateOutcome::Quit)});
}

// ---- the hand-off from worker threads -------------------------------------------------------------

TEST(ProgressStatePosterTest, ReportsReachTheDeliveryUntilDetachedThenAreDroppedWithTheirRecords) {
    using testsupport::TrackedRecord;
    int freed = 0;
    std::vector<int> delivered;
    // The delivery takes ownership of each record, and here the record is freed when the lambda
    // returns, which the freed counter shows.
    ProgressStatePoster poster([&](int state, std::unique_ptr<ResourceManagerProgressInfoBase> record) {
        delivered.push_back(state);
        EXPECT_NE(record, nullptr);
    });
    // By the time the worker is joined, the report has reached the delivery and its record has
    // been freed.
    std::thread worker([&] { poster.Post(LocalCheckBegin, std::make_unique<TrackedRecord>(&freed)); });
    worker.join();
    EXPECT_EQ(delivered, std::vector<int>{LocalCheckBegin});
    EXPECT_EQ(freed, 1) << "the delivery owned the record";
    // After Detach, a post calls no delivery and frees its record at once.
    poster.Detach();
    poster.Post(LocalCheckEnd, std::make_unique<TrackedRecord>(&freed));
    EXPECT_EQ(delivered, std::vector<int>{LocalCheckBegin});
    EXPECT_EQ(freed, 2) << "a late report is dropped at once";
}

}  // namespace
