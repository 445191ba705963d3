#pragma once

// The update flow: every decision of an update run, whatever face shows it. Wait until the game
// is not running, ask the update-address service where the CDN is (or take the config address a
// face was given), hand the address to the resource manager, follow its progress reports, check
// the disk before a download, and end: restart the launcher after a launcher update, start the
// game once the resources are current, or, for a face that does not hand over, just end with the
// outcome. Every failure ends in a question (retry from the address request, or quit) or a notice
// followed by the end.
//
// The flow shows and asks through an UpdateView, gets time and timers from an UpdateClock, and
// does everything beyond them through its Services, which hold the product's behaviour until a
// face or a test replaces an entry. The launcher window and tolm-update are its two faces.
//
// Threads: the flow runs on its face's thread alone: Start, OnTimer, OnProgressState and the
// operations below. The notice request and the resource manager report from their worker threads
// only through the flow's ProgressStatePoster, whose delivery the face supplies; the face hands
// each report back to OnProgressState on the flow's thread. The poster's lock is held only while
// it delivers (see docs/architecture.md, lock order).
//
// Re-entrancy: a question or notice may handle further reports and timer ticks before it returns
// (the window's modal box runs an event loop). The flow therefore keeps nothing of its own across
// a question: each report carries its own record, and every step reads the fields afresh.

#include "download/DownloadTimings.h"
#include "flow/DiskSpaceCheck.h"
#include "flow/DownloadProgressModel.h"
#include "flow/ProgressStatePoster.h"
#include "flow/UpdateClock.h"
#include "flow/UpdateView.h"
#include "notice/TKNoticeRequest.h"
#include "resources/ResourceManagerProgressInfo.h"
#include "shell/CommandLine.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct ProgressStageRow;
class RateLimiter;

class UpdateFlow {
public:
    enum TimerId : int {
        ProgressBarTimer = 50000,      // 50 ms, repeating: the bar follows the progress
        GameWatchTimer = 50001,        // 500 ms, repeating until no game runs
        StartGameTimer = 50002,        // 30 ms, one shot after state 17
        RestartLauncherTimer = 50003,  // 1000 ms, one shot after the state 16 notice
        StatusLineTimer = 50005,       // 1000 ms, repeating: speed, remaining time, sizes, tip
    };
    struct TimerSetting {
        TimerId id;
        const char* name;
        std::chrono::milliseconds period;
        bool oneShot;  // stopped by the flow on its first tick
    };
    // Every timer the flow starts, with its name and period.
    static std::span<const TimerSetting> Timers();

    // What a face chooses.
    struct Settings {
        // Wait until the game is not running before the first address request.
        bool watchGame = true;
        // At the end, restart the launcher or start the game; otherwise end with the outcome.
        bool handOver = true;
        // Hash the installed files before comparing, fetch the damaged ones again, and tell the
        // player what was repaired before the game starts.
        bool checkInstalledFiles = false;
        // Not empty: the CDN config's address; every run starts from it without asking the
        // update-address service. `mirrorUrls`: config addresses of CDNs that serve the same files.
        std::string configUrl;
        std::vector<std::string> mirrorUrls;
        // Bytes per second all the run's transfers may receive together; 0: no limit. The
        // launcher's LIMIT_RATE key unless a face sets it.
        std::uint64_t rateLimit = CommandLineRateLimit();
        // The update-address service's base URL, and the waits of its request.
        std::string noticeUrl;
        DownloadTimings noticeTimings;
    };

    // What the flow does to the world beyond its view. The constructor fills in the product's
    // behaviour; faces and tests replace single entries before Start.
    struct Services {
        // The game root R (with its separator); asked once per flow.
        std::function<std::string()> lookUpGameRoot;
        // True while a process runs from `executable`.
        std::function<bool(const std::string& executable)> isGameRunning;
        // Starts the update-address request, whose answer arrives as report 18; false when it
        // could not be started.
        std::function<bool(std::unique_ptr<NoticeRequestParams> params)> requestNotice;
        // Hands the address (and the other CDNs that serve the same files) to the resource manager,
        // whose reports then arrive through the poster.
        std::function<void(const std::string& launcherRoot,
                           const std::string& gameRoot,
                           const std::string& address,
                           const std::vector<std::string>& mirrors)>
            startUpdateCheck;
        // The free space of the game root's filesystem against a download's total size.
        std::function<DiskSpaceVerdict(const std::string& gameRoot, std::uint64_t totalBytes)> measureDiskSpace;
        // After a passed disk check: waits for the downloader's workers, then starts the launcher
        // files or the game resources. False, starting nothing, when the downloader has no
        // dispatcher yet.
        std::function<bool()> continueAfterDiskCheck;
        // A confirmed quit: stops a running check of the installed files, saves version.txt and
        // asks the downloader's workers to stop.
        std::function<void()> keepProgressAndStop;
        // Starts `executable` (see StartProcess in shell/ProcessControl.h).
        std::function<bool(const std::string& executable,
                           const std::string& workingFolder,
                           const std::string& parameters,
                           int& errorCode,
                           const std::vector<std::string>& environment)>
            startProcess;
        // Ends the process with `exitCode` (the product never returns from it).
        std::function<void(int exitCode)> endProcess;
    };

    // `view` and `clock` must outlive the flow; `delivery` hands a worker's report to the flow's
    // thread (see ProgressStatePoster).
    UpdateFlow(UpdateView& view, UpdateClock& clock, ProgressStatePoster::Delivery delivery, Settings settings);
    // Later reports are dropped; waits for the notice request's worker.
    ~UpdateFlow();
    UpdateFlow(const UpdateFlow&) = delete;
    UpdateFlow& operator=(const UpdateFlow&) = delete;

    Services& services() { return services_; }
    // Login values handed to the game under "auth_key", "uid" and "extraInfo"; nothing in the
    // launcher fills them, so the game receives empty values unless an embedder does.
    std::map<std::string, std::string>& LoginData() { return loginData_; }

    // Starts the timers, then the game watch or, without it, the first run.
    void Start();
    // Every tick of the timers the flow started.
    void OnTimer(int id);
    // Every report, on the flow's thread; `record` stays the caller's.
    void OnProgressState(int state, const ResourceManagerProgressInfoBase* record);
    // Callbacks for worker threads: they post a copy (PostProgressState) or a new record.
    void PostNoticeResult(const std::string& address,
                          RequestNoticeResult result,
                          const std::vector<std::string>& mirrors = {});
    void PostProgressState(int state, const ResourceManagerProgressInfoBase* info);

    // The start of every run and of every retry: asks the update-address service again (or goes
    // straight to the check of the given config).
    void RequestUpdateAddress();
    // The service's answer (report 18).
    void OnNoticeResult(const std::string& address, int result, const std::vector<std::string>& mirrors = {});
    // Report 7: makes sure the game root's filesystem has room for `totalBytes`, asking while it
    // has not, then lets the resource manager go on. Ends the run when the player gives up or the
    // space cannot be measured.
    void CheckDiskSpaceAndContinue(std::uint64_t totalBytes);
    // Starts the game with its launch parameters, once the resources are current.
    void StartGame();
    // "ENTRANCE=%s DEVICE_ID=%s RESOURCE_HASH=%s LOGIN_DATA=%s PLATFORM=%s" as the game receives it.
    std::string BuildLaunchParameters();
    // Writes the launch log, starts the game with `parameters` and ends the run; a failed start
    // is reported first.
    void OpenGame(const std::string& parameters);
    // Starts the entrance program (ENTRANCE, else the one installed with the launcher, see
    // EntranceProgram.h) with the reboot key and ends the run; when none can be started, that is
    // reported first.
    void RestartLauncher();
    // The player closed the window and confirmed: keeps the run's progress, then ends.
    void Quit();

    // The game root, looked up once: the lookup probes the per-user folder with a file and may
    // write the root record, which the game watch must not do twice a second. The launcher's own
    // files live under the same root.
    std::string GameRootFolder();
    std::string LauncherRoot() { return GameRootFolder(); }

    const DownloadProgressModel& Progress() const { return progress_; }
    // True while the latest report was one of a running download.
    bool IsDownloading() const { return isDownloading_; }

private:
    void StartTimer(TimerId id);
    void OnGameWatchTick();
    void OnStatusLineTick();
    // The first run, once: after the game watch, or at the start without it.
    void BeginRun();
    // Asks about the failure `text` (the stage line shows it already): "重试" starts a new run from
    // the address request (true), "退出" does not (false).
    bool AskRetry(const std::string& text);
    // A notice with one button, then the end with `outcome`.
    void NotifyAndEnd(const std::string& text, UpdateOutcome outcome);
    // A face that hands over does so when `timer` ticks; any other ends the run as `row` says.
    void HandOverLater(TimerId timer, const ProgressStageRow& row);
    // The run ends as `row` says (ProgressStageRow::ending).
    void EndAsReported(const ProgressStageRow& row);
    void End(UpdateOutcome outcome);
    // Reports 20 and 21 of a repair: the bar, the status line and, at the `end`, the summary.
    void OnFileCheckProgress(const FileCheckProgressInfo& info, bool end);

    UpdateView& view_;
    UpdateClock& clock_;
    const Settings settings_;
    std::shared_ptr<RateLimiter> rateLimit_;  // shared by every transfer of the flow's runs; null: none
    std::shared_ptr<ProgressStatePoster> poster_;
    TKNoticeRequest noticeRequest_;
    Services services_;
    std::map<std::string, std::string> loginData_;
    DownloadProgressModel progress_;
    std::string gameRoot_;  // empty until first looked up
    bool runBegun_ = false;
    bool isDownloading_ = false;
    FileCheckProgressInfo fileCheck_{0, 0, 0, 0, 0};  // the latest report of the check
    std::chrono::steady_clock::time_point fileCheckStart_;
};
