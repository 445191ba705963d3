/*
 * A constant table maps each progress state to its stage text, bar move, status line, next action,
 * ending and download flag. Lookups scan the table linearly and return the first row whose state
 * matches. The helpers each answer one question from a row, and treat an unknown state as no text,
 * no change to the line and not downloading.
 */
#include "flow/ProgressStageTable.h"

#include "flow/ProgressText.h"
#include "flow/StageTexts.h"

#include <algorithm>
#include <iterator>

namespace {

// Rows with this ending never end the run. Only the three failure rows and the two completion rows
// carry an outcome.
constexpr std::optional<UpdateOutcome> kGoesOn = std::nullopt;

// Only ResourceDownloadBegin, LauncherDownloadBegin and DownloadProgress set downloading, so speed
// sampling runs from a download's start until some other report arrives. Rows with a null stage
// text leave the label as it is, so progress reports do not overwrite the stage.
constexpr ProgressStageRow kRows[] = {
    {LocalCheckBegin, "开始校验本地资源...", StageBar::Empty, StatusLine::Clear, StageAction::StartOver, kGoesOn,
     false},
    {LocalCheckEnd, "校验本地资源完成...", StageBar::Full, StatusLine::Clear, StageAction::None, kGoesOn, false},
    {LauncherManifestBegin, nullptr, StageBar::Keep, StatusLine::Clear, StageAction::None, kGoesOn, false},
    {LauncherManifestEnd, nullptr, StageBar::Keep, StatusLine::Clear, StageAction::None, kGoesOn, false},
    {CdnCheckBegin, "开始比对服务器资源...", StageBar::Empty, StatusLine::Clear, StageAction::None, kGoesOn, false},
    {CdnCheckEnd, "比对服务器资源完成...", StageBar::Full, StatusLine::Clear, StageAction::None, kGoesOn, false},
    {DownloadSizeNotice, nullptr, StageBar::Keep, StatusLine::Clear, StageAction::CheckDiskSpace, kGoesOn, false},
    {CdnCheckFailed, "比对服务器资源失败!", StageBar::Full, StatusLine::Clear, StageAction::AskRetry,
     UpdateOutcome::ConfigFailed, false},
    {ResourceDownloadBegin, "美女指挥官正在为您调配游戏资源...", StageBar::Empty, StatusLine::Connecting,
     StageAction::None, kGoesOn, true},
    {ResourceDownloadFailed, "加载服务器资源失败!", StageBar::Full, StatusLine::Clear, StageAction::AskRetry,
     UpdateOutcome::DownloadFailed, false},
    {LauncherDownloadBegin, "加载Launcher资源中,请耐心等待...", StageBar::Empty, StatusLine::Connecting,
     StageAction::None, kGoesOn, true},
    {LauncherDownloadFailed, "加载Launcher资源失败!", StageBar::Full, StatusLine::Clear, StageAction::AskRetry,
     UpdateOutcome::DownloadFailed, false},
    {DownloadProgress, nullptr, StageBar::Keep, StatusLine::Keep, StageAction::FollowDownload, kGoesOn, true},
    {LauncherUpdateDone, "Launcher更新完成,正在重启Launcher...", StageBar::Full, StatusLine::Fetched,
     StageAction::RestartLauncher, UpdateOutcome::LauncherUpdated, false},
    {ResourceUpdateDone, "资源更新完成,准备启动游戏.", StageBar::Full, StatusLine::Fetched, StageAction::StartGame,
     UpdateOutcome::Current, false},
    {NoticeResultArrived, nullptr, StageBar::Keep, StatusLine::Clear, StageAction::NoticeAnswer, kGoesOn, false},
    {NoticeAttemptBegin, nullptr, StageBar::Keep, StatusLine::Keep, StageAction::NoticeAttempt, kGoesOn, false},
    // The check writes its own line: files and bytes hashed, and its speed.
    {FileCheckBegin, kFileCheckText, StageBar::Empty, StatusLine::Clear, StageAction::BeginFileCheck, kGoesOn, false},
    {FileCheckProgress, nullptr, StageBar::Keep, StatusLine::Keep, StageAction::FollowFileCheck, kGoesOn, false},
    {FileCheckEnd, nullptr, StageBar::Full, StatusLine::Keep, StageAction::EndFileCheck, kGoesOn, false},
    // The disk filled up while files were unpacked: the same question as before the download.
    {DownloadNoDiskSpace, nullptr, StageBar::Full, StatusLine::Clear, StageAction::CheckDiskSpace, kGoesOn, false},
};

}  // namespace

const ProgressStageRow* FindProgressStageRow(int state) {
    // A state with no row yields null rather than an error.
    const auto* found = std::find_if(std::begin(kRows), std::end(kRows),
                                     [state](const ProgressStageRow& row) { return row.state == state; });
    return found == std::end(kRows) ? nullptr : found;
}

const char* StageTextForState(int state) {
    const ProgressStageRow* row = FindProgressStageRow(state);
    return row ? row->stageText : nullptr;
}

std::optional<std::string> StatusLineForState(int state, std::int64_t totalBytes) {
    const ProgressStageRow* row = FindProgressStageRow(state);
    if (!row)
        return std::nullopt;
    switch (row->status) {
        case StatusLine::Keep:
            return std::nullopt;
        case StatusLine::Clear:
            return std::string();
        case StatusLine::Connecting:
            return std::string(kConnectingText);
        // Example: a 5 MiB download gives the sizes line with 5.00MB done of 5.00MB. A run that
        // fetched nothing passes 0 and gets an empty line.
        case StatusLine::Fetched:
            // Every byte is in place once the step ended well, whatever the last report counted.
            return totalBytes > 0 ? FormatSizesLine(totalBytes, totalBytes) : std::string();
    }
    // Reached only for a value outside the four enumerators; the line is kept.
    return std::nullopt;
}

bool IsDownloadingState(int state) {
    const ProgressStageRow* row = FindProgressStageRow(state);
    // Unknown states are not downloading, so a stray report stops the flow's speed sampling.
    return row && row->downloading;
}
