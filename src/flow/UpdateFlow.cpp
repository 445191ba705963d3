/*
 * Drives one update run on a single thread. It optionally waits for the game to exit, then asks
 * the update-address service for an address (or takes a configured one), starts the resource
 * manager's check, and reacts to each report by its row in the stage table. The run ends by
 * starting the game, restarting the launcher, or failing or quitting. Worker threads never call
 * the flow: their callbacks hold only the shared poster, whose delivery belongs to the face, and
 * OnProgressState handles one delivered report with its copied record. Timers from the clock drive
 * the bar, the once-a-second status line, the game watch and the deferred hand-overs. Outside work
 * goes through the services_ functions filled in by the constructor.
 */
#include "flow/UpdateFlow.h"

#include "base/Base64.h"
#include "base/FileUtilities.h"
#include "base/Trace.h"
#include "download/DownloaderTaskDispatcher.h"
#include "download/RateLimiter.h"
#include "flow/ProgressStageTable.h"
#include "flow/StageTexts.h"
#include "notice/DeviceId.h"
#include "notice/UpdateServers.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "resources/CCDNResourceDownloader.h"
#include "resources/CResourceManager.h"
#include "shell/EntranceProgram.h"
#include "shell/GameProcessContract.h"
#include "shell/InstallLocations.h"
#include "shell/LaunchLog.h"
#include "shell/LauncherVersion.h"
#include "shell/ProcessControl.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

using std::chrono::milliseconds;

// Every TimerId the flow starts has a row here. The last field is true on the two timers that
// OnTimer stops on their first tick. The one-second status period matches the model's one-second
// speed samples.
constexpr UpdateFlow::TimerSetting kTimers[] = {
    {UpdateFlow::ProgressBarTimer, "ProgressBarTimer", milliseconds(50), false},
    {UpdateFlow::GameWatchTimer, "GameWatchTimer", milliseconds(500), false},
    {UpdateFlow::StartGameTimer, "StartGameTimer", milliseconds(30), true},
    {UpdateFlow::RestartLauncherTimer, "RestartLauncherTimer", milliseconds(1000), true},
    {UpdateFlow::StatusLineTimer, "StatusLineTimer", milliseconds(1000), false},
};

// The reporter keeps and frees its own record; the flow always receives a copy.
void PostCopy(ProgressStatePoster& poster, int state, const ResourceManagerProgressInfoBase* info) {
    // Clone runs on the reporting thread before Post, so the reporter may free its record as soon
    // as its callback returns. A null info posts a null record.
    poster.Post(state, info ? info->Clone() : nullptr);
}

// An answer always travels as NoticeResultArrived with a LauncherNoticeUpgradeInfo, which the
// NoticeAnswer action unpacks into OnNoticeResult. Mirrors default to empty for failures found
// before any request ran.
void PostNotice(ProgressStatePoster& poster,
                const std::string& address,
                int result,
                const std::vector<std::string>& mirrors = {}) {
    poster.Post(NoticeResultArrived, std::make_unique<LauncherNoticeUpgradeInfo>(address, result, mirrors));
}

}  // namespace

std::span<const UpdateFlow::TimerSetting> UpdateFlow::Timers() {
    return kTimers;
}

// One RateLimiter, made only for a positive limit, is shared by the address request and the CDN
// downloader, so together they stay under settings_.rateLimit. The speed shown is capped at the
// same value.
UpdateFlow::UpdateFlow(UpdateView& view, UpdateClock& clock, ProgressStatePoster::Delivery delivery, Settings settings)
    : view_(view),
      clock_(clock),
      settings_(std::move(settings)),
      rateLimit_(settings_.rateLimit > 0 ? std::make_shared<RateLimiter>(settings_.rateLimit) : nullptr),
      poster_(std::make_shared<ProgressStatePoster>(std::move(delivery))),
      noticeRequest_(settings_.noticeUrl) {
    // The notice timings are copied so that the shared limiter can be set without changing
    // settings_.
    DownloadTimings noticeTimings = settings_.noticeTimings;
    noticeTimings.rateLimit = rateLimit_;
    noticeRequest_.SetTimings(noticeTimings);
    progress_.SetSpeedCeiling(settings_.rateLimit);
    // These callbacks capture the shared poster, not this, so a late answer from the request's
    // worker is dropped once the destructor detaches the poster.
    noticeRequest_.SetNoticeCallback(
        [poster = poster_](const std::string& address, RequestNoticeResult result,
                           const std::vector<std::string>& mirrors) { PostNotice(*poster, address, result, mirrors); });
    noticeRequest_.SetAttemptCallback([poster = poster_](int attempt, int maxAttempts) {
        poster->Post(NoticeAttemptBegin, std::make_unique<NoticeAttemptInfo>(attempt, maxAttempts));
    });

    services_.lookUpGameRoot = [] { return GetGameRoot(); };
    services_.isGameRunning = IsProcessRunning;
    services_.requestNotice = [this](std::unique_ptr<NoticeRequestParams> params) {
        return noticeRequest_.Start(std::move(params));
    };
    // The CDN downloader and the resource manager are process-wide instances, so each call, a
    // retry included, sets their timings, file-check mode and callback again before Init starts
    // the check.
    services_.startUpdateCheck = [poster = poster_, check = settings_.checkInstalledFiles, limit = rateLimit_](
                                     const std::string& launcherRoot, const std::string& gameRoot,
                                     const std::string& address, const std::vector<std::string>& mirrors) {
        // The CDN's transfers share the limit with the address request.
        CCDNResourceDownloader& downloader = CCDNResourceDownloader::GetInstance();
        DownloadTimings timings = downloader.timings();
        timings.rateLimit = limit;
        downloader.SetTimings(timings);
        CResourceManager& manager = CResourceManager::GetInstance();
        manager.SetCheckInstalledFiles(check);
        manager.SetProgressCallback(
            [poster](ResourceManagerProgressState state, const ResourceManagerProgressInfoBase* info) {
                PostCopy(*poster, state, info);
            });
        manager.Init(launcherRoot, gameRoot, address, mirrors);
    };
    services_.measureDiskSpace = CheckDiskSpace;
    // Returns false when the downloader has no dispatcher, which the disk check turns into a
    // download failure instead of a run that never goes on.
    services_.continueAfterDiskCheck = [] {
        if (!CCDNResourceDownloader::GetInstance().GetDispatcher())
            return false;
        CResourceManager::GetInstance().ContinueAfterDiskCheck();
        return true;
    };
    // The file check is stopped and the local resource info saved before the dispatcher stops.
    // When there is no dispatcher yet, only the first two steps run.
    services_.keepProgressAndStop = [] {
        CResourceManager::GetInstance().StopFileCheck();
        CResourceManager::GetInstance().SaveLocalResourceInfo();
        if (DownloaderTaskDispatcher* dispatcher = CCDNResourceDownloader::GetInstance().GetDispatcher())
            dispatcher->Stop();
    };
    services_.startProcess = [](const std::string& executable, const std::string& workingFolder,
                                const std::string& parameters, int& errorCode,
                                const std::vector<std::string>& environment) {
        return StartProcess(executable, workingFolder, parameters, errorCode, environment);
    };
    // Receives the exit code that the view picks in End.
    services_.endProcess = [](int exitCode) { platform::TerminateCurrentProcess(exitCode); };
}

UpdateFlow::~UpdateFlow() {
    // Reports still on their way are dropped; the notice request waits for its worker when it is
    // destroyed, and its callbacks can no longer reach the flow.
    poster_->Detach();
}

// Every id passed in has a row in kTimers, so the lookup always finds its period.
void UpdateFlow::StartTimer(TimerId id) {
    const auto* setting =
        std::find_if(std::begin(kTimers), std::end(kTimers), [id](const TimerSetting& s) { return s.id == id; });
    clock_.StartTimer(id, setting->period);
}

// The bar and status timers run for the whole run. With watchGame set, the address request waits
// until a game-watch tick finds no running game.
void UpdateFlow::Start() {
    progress_.SetProgressRatio(0);
    isDownloading_ = false;
    StartTimer(ProgressBarTimer);
    StartTimer(StatusLineTimer);
    if (settings_.watchGame)
        StartTimer(GameWatchTimer);
    else
        BeginRun();
}

void UpdateFlow::OnTimer(int id) {
    switch (id) {
        case ProgressBarTimer:
            view_.ShowProgress(progress_.barProgress());
            break;
        case GameWatchTimer:
            OnGameWatchTick();
            break;
        case StartGameTimer:
            // The one-shot timers are stopped before their action, which ends the process or
            // reports a failure, so a later tick cannot repeat it.
            clock_.StopTimer(StartGameTimer);
            StartGame();
            break;
        case RestartLauncherTimer:
            clock_.StopTimer(RestartLauncherTimer);
            RestartLauncher();
            break;
        case StatusLineTimer:
            OnStatusLineTick();
            break;
        default:
            break;
    }
}

void UpdateFlow::OnGameWatchTick() {
    // Checked every 500 ms. While the game runs, the stage says so and the status line stays
    // empty.
    if (services_.isGameRunning(GameExecutablePath(GameRootFolder()))) {
        view_.ShowStage(kWaitingForGameText);
        view_.ShowStatus(std::string());
        return;
    }
    clock_.StopTimer(GameWatchTimer);
    BeginRun();
}

void UpdateFlow::BeginRun() {
    // BeginRun is reached both from Start and from the game watch, and the flag lets the address
    // request start only once per flow. Retries call RequestUpdateAddress directly and are not
    // held back by it.
    if (runBegun_)
        return;
    runBegun_ = true;
    RequestUpdateAddress();
}

void UpdateFlow::OnStatusLineTick() {
    // The tip and the line are shown only when the model accepts the tick, so outside downloads
    // the last text stays.
    if (!progress_.OnStatusTick(isDownloading_))
        return;
    view_.ShowTip(progress_.tipText());
    view_.ShowStatus(progress_.statusLine());
}

std::string UpdateFlow::GameRootFolder() {
    // The looked-up root is cached; an empty answer is looked up again on the next call.
    if (gameRoot_.empty())
        gameRoot_ = services_.lookUpGameRoot();
    return gameRoot_;
}

void UpdateFlow::PostNoticeResult(const std::string& address,
                                  RequestNoticeResult result,
                                  const std::vector<std::string>& mirrors) {
    PostNotice(*poster_, address, result, mirrors);
}

void UpdateFlow::PostProgressState(int state, const ResourceManagerProgressInfoBase* info) {
    PostCopy(*poster_, state, info);
}

void UpdateFlow::RequestUpdateAddress() {
    progress_.SetProgressRatio(0);
    // A configured address skips the service entirely. It is handled at once, on this thread, as a
    // successful answer with the configured mirrors, before any stage text is shown.
    if (!settings_.configUrl.empty()) {
        OnNoticeResult(settings_.configUrl, NoticeResultSuccess, settings_.mirrorUrls);
        return;
    }
    auto params = std::make_unique<NoticeRequestParams>();
    GetDeviceId(params->deviceId);
    params->language = kNoticeLanguage;
    params->packageName = kPackageIdentifier;
    params->version = RunningProgramVersionText();
    view_.ShowStage(kRequestingAddressText);
    view_.ShowStatus(std::string());
    // A request that cannot even start would never answer: report it as a failed request, so the
    // player gets the retry question instead of a run that waits forever.
    if (!services_.requestNotice(std::move(params)))
        PostNotice(*poster_, std::string(), NoticeResultRequestError);
}

void UpdateFlow::OnNoticeResult(const std::string& address, int result, const std::vector<std::string>& mirrors) {
    progress_.SetProgressRatio(0);
    if (result != NoticeResultSuccess) {
        // Codes 2, 3 and 4 get their own question; any other failing code shows an empty one. A
        // retry starts a new request from inside AskRetry, and declining ends the run as
        // NoticeFailed.
        const std::string text = NoticeFailureText(result);
        view_.ShowStage(text);
        if (!AskRetry(text))
            End(UpdateOutcome::NoticeFailed);
        return;
    }
    // The model starts clean for the new check, with stage key 0 and no speed samples from an
    // earlier attempt.
    progress_.Reset();
    isDownloading_ = false;
    services_.startUpdateCheck(LauncherRoot(), GameRootFolder(), address, mirrors);
}

void UpdateFlow::OnProgressState(int state, const ResourceManagerProgressInfoBase* record) {
    // Set before the row lookup, so an unknown state also stops speed sampling, because
    // IsDownloadingState is false for it.
    isDownloading_ = IsDownloadingState(state);
    const ProgressStageRow* row = FindProgressStageRow(state);
    if (!row) {
        TraceLine("忽略未知的进度状态\t" + std::to_string(state));
        return;
    }
    if (row->stageText)
        view_.ShowStage(row->stageText);
    // A Fetched line reads the total from the model before this report's action runs.
    if (const auto line = StatusLineForState(state, progress_.totalBytes()))
        view_.ShowStatus(*line);
    // The bar is set before the action, so StartOver's Reset and the file check's own ratio take
    // precedence where they apply.
    if (row->bar != StageBar::Keep)
        progress_.SetProgressRatio(row->bar == StageBar::Full ? 1 : 0);
    switch (row->action) {
        case StageAction::None:
            break;
        case StageAction::StartOver:
            // A new check: the bar and its stage key start over.
            progress_.Reset();
            break;
        case StageAction::CheckDiskSpace:
            // A record of any other type, or a null record, leaves the action undone.
            if (const auto* info = dynamic_cast<const RequestDownloadTotalSizeNoticeInfo*>(record))
                CheckDiskSpaceAndContinue(info->RoomNeeded());
            break;
        case StageAction::FollowDownload:
            if (const auto* info = dynamic_cast<const ResourceManagerUpdateProgressInfo*>(record))
                progress_.OnProgress(info->downloaded, info->totalBytes);
            break;
        case StageAction::AskRetry:
            // A retry restarts from the address request. Declining ends the run with the row's
            // ending, ConfigFailed or DownloadFailed.
            if (!AskRetry(row->stageText))
                EndAsReported(*row);
            break;
        case StageAction::RestartLauncher:
            view_.Notify(kLauncherUpdatedNoticeText);
            // The second counts from the player's acknowledgement, not from the report.
            HandOverLater(RestartLauncherTimer, *row);
            break;
        case StageAction::StartGame:
            // A player who asked for a repair learns what it did before the game starts.
            if (settings_.checkInstalledFiles && fileCheck_.fileCount > 0)
                view_.Notify(RepairSummaryText(fileCheck_.fileCount, fileCheck_.damaged));
            // The game starts from the timer, once this report's handling is over.
            HandOverLater(StartGameTimer, *row);
            break;
        case StageAction::BeginFileCheck:
            // This start time is the base of the speed in every later file-check status line.
            fileCheckStart_ = clock_.Now();
            break;
        case StageAction::FollowFileCheck:
        case StageAction::EndFileCheck:
            if (const auto* info = dynamic_cast<const FileCheckProgressInfo*>(record))
                OnFileCheckProgress(*info, row->action == StageAction::EndFileCheck);
            break;
        case StageAction::NoticeAnswer:
            if (const auto* info = dynamic_cast<const LauncherNoticeUpgradeInfo*>(record))
                OnNoticeResult(info->text, info->result, info->mirrors);
            break;
        case StageAction::NoticeAttempt:
            if (const auto* info = dynamic_cast<const NoticeAttemptInfo*>(record))
                view_.ShowStage(RequestingAddressText(info->attempt, info->maxAttempts));
            break;
    }
}

void UpdateFlow::OnFileCheckProgress(const FileCheckProgressInfo& info, bool end) {
    // The last report is kept so that the repair summary shown before the game starts can use its
    // file and damage counts.
    fileCheck_ = info;
    // The bar follows the bytes hashed; the status line says how far the check is.
    if (info.totalBytes > 0)
        progress_.SetProgressRatio(
            static_cast<float>(static_cast<double>(info.bytesHashed) / static_cast<double>(info.totalBytes)));
    // Example: 200 MiB hashed 8 s after BeginFileCheck reads 25.0 MiB/s.
    const double seconds = std::chrono::duration<double>(clock_.Now() - fileCheckStart_).count();
    view_.ShowStatus(
        FileCheckStatusText(info.filesChecked, info.fileCount, info.bytesHashed, info.totalBytes, seconds));
    if (end)
        view_.ShowStage(FileCheckSummaryText(info.fileCount, info.damaged));
}

bool UpdateFlow::AskRetry(const std::string& text) {
    // Any answer other than the first button declines.
    if (view_.Ask(text, kRetryButtonText, kQuitButtonText) != UpdateAnswer::First)
        return false;
    RequestUpdateAddress();
    return true;
}

void UpdateFlow::NotifyAndEnd(const std::string& text, UpdateOutcome outcome) {
    view_.Notify(text);
    End(outcome);
}

void UpdateFlow::HandOverLater(TimerId timer, const ProgressStageRow& row) {
    // Without handOver, the run ends at once with the row's outcome, LauncherUpdated or Current,
    // instead of starting anything.
    if (settings_.handOver)
        StartTimer(timer);
    else
        EndAsReported(row);
}

void UpdateFlow::EndAsReported(const ProgressStageRow& row) {
    // Rows whose ending is nullopt leave the run going.
    if (row.ending)
        End(*row.ending);
}

void UpdateFlow::End(UpdateOutcome outcome) {
    // The view turns the outcome into the exit code that endProcess receives.
    services_.endProcess(view_.End(outcome));
}

void UpdateFlow::Quit() {
    // Progress is saved and the workers stopped before the run ends as Quit.
    services_.keepProgressAndStop();
    End(UpdateOutcome::Quit);
}

void UpdateFlow::CheckDiskSpaceAndContinue(std::uint64_t totalBytes) {
    const std::string root = GameRootFolder();
    // Without a separator the root names no filesystem to measure; going on would leave the run
    // waiting with no way forward, so it ends the way an unreadable free space does.
    if (root.find(platform::kPathSeparator) == std::string::npos) {
        NotifyAndEnd(kDiskSizeUnreadableText, UpdateOutcome::NoDiskSpace);
        return;
    }
    for (;;) {
        // Each pass measures afresh. Example: 4 GiB needed with 3 GiB free asks about a 1 GiB
        // shortfall. Confirming measures again; any other answer ends the run as NoDiskSpace.
        const DiskSpaceVerdict verdict = services_.measureDiskSpace(root, totalBytes);
        if (!verdict.measured) {
            NotifyAndEnd(kDiskSizeUnreadableText, UpdateOutcome::NoDiskSpace);
            return;
        }
        if (verdict.enough)
            break;
        // "确定" measures again, so the player can free space while the question is open.
        if (view_.Ask(FormatDiskShortfallText(verdict.drive, verdict.shortfall), std::string(), std::string()) !=
            UpdateAnswer::First) {
            End(UpdateOutcome::NoDiskSpace);
            return;
        }
    }
    // The size comes from the CDN config download, so the downloader has its dispatcher by now;
    // should it not, nothing would ever start: say so and end instead of waiting.
    if (!services_.continueAfterDiskCheck())
        NotifyAndEnd(StageTextForState(ResourceDownloadFailed), UpdateOutcome::DownloadFailed);
}

void UpdateFlow::StartGame() {
    OpenGame(BuildLaunchParameters());
}

std::string UpdateFlow::BuildLaunchParameters() {
    std::string deviceId;
    GetDeviceId(deviceId);
    // The hash is taken from the resource manager at launch time, after the update has finished.
    const std::string resourceHash = CResourceManager::GetInstance().ComputeResourceHash();
    // The game reads ENTRANCE with forward slashes; FormatLaunchParameters writes it so.
    const std::string entrance = GetModulePath();
    // The login fields are converted from the ANSI code page to text for formatting. The whole
    // login is then converted back to ANSI before Base64, so the encoded bytes are ANSI.
    const std::string login =
        FormatLoginText(platform::AnsiToText(loginData_["auth_key"]), platform::AnsiToText(loginData_["uid"]),
                        platform::AnsiToText(loginData_["extraInfo"]));
    return FormatLaunchParameters(entrance, deviceId, resourceHash, Base64EncodeBytes(platform::TextToAnsi(login)),
                                  kPlatformNumber);
}

void UpdateFlow::OpenGame(const std::string& parameters) {
    // The launch is logged, parameters included, before the attempt, so a failed start still
    // leaves them in the log.
    AppendLaunchLog(kLaunchLogMarker);
    AppendLaunchLog(kOpenGameLogText);
    AppendLaunchLog(platform::TextToAnsi(parameters));
    const std::string root = GameRootFolder();
    int errorCode = 0;
    if (services_.startProcess(GameExecutablePath(root), GameFolder(root), parameters, errorCode, {})) {
        End(UpdateOutcome::GameStarted);
        return;
    }
    char text[96];
    // The platform's error code goes into the failure text, which is shown before the run ends as
    // GameStartFailed.
    std::snprintf(text, sizeof(text), kStartFailedFormat, errorCode);
    NotifyAndEnd(text, UpdateOutcome::GameStartFailed);
}

void UpdateFlow::RestartLauncher() {
    // The entrance program may have to start this launcher again should the restarted one fail.
    const std::vector<std::string> environment = {std::string(kCallingLauncherVariable) + "=" + GetModulePath()};
    // Candidates are tried in order. One whose parent folder cannot be derived, or that fails to
    // start, falls through to the next. Only when every candidate fails does the failure text
    // show.
    for (const std::string& program : EntranceProgramCandidates()) {
        std::string folder;
        int errorCode = 0;
        if (ParentFolder(program, folder) &&
            services_.startProcess(program, folder, WithCarriedKeys(kRebootParameter), errorCode, environment)) {
            view_.ShowStage(kRestartSucceededText);
            End(UpdateOutcome::LauncherRestarted);
            return;
        }
    }
    view_.ShowStage(kRestartFailedText);
    NotifyAndEnd(kRestartFailedText, UpdateOutcome::RestartFailed);
}
