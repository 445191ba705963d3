/*
 * Runs the update flow without a window, on one loop thread. HeadlessUpdate passes itself twice to
 * the flow, which then calls its Show, Ask, Notify and End methods and its timers. A lambda pushes
 * incoming progress reports into a queue. Each Step does one thing: fire the earliest due timer,
 * flush a held status line, or wait on the queue until the next deadline. The flow ends the run
 * through endProcess, and End turns the outcome into an exit status. On a terminal the status line
 * is rewritten in place; elsewhere status lines are limited to one per second.
 */
#include "HeadlessUpdate.h"

#include "platform/DebugOutput.h"
#include "resources/CCDNResourceDownloader.h"
#include "resources/CResourceManager.h"

#include <algorithm>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Minimum spacing of status lines off a terminal, and the longest Step waits when no timer is set.
constexpr auto kStatusInterval = std::chrono::seconds(1);

UpdateFlow::Settings ConsoleSettings(const HeadlessUpdateOptions& options) {
    UpdateFlow::Settings settings;
    // With no game watch and no hand-over, the flow never starts the game from here.
    settings.watchGame = false;
    settings.handOver = false;
    settings.checkInstalledFiles = options.checkFiles;
    settings.configUrl = options.configUrl;
    settings.mirrorUrls = options.mirrorUrls;
    settings.rateLimit = options.rateLimit;
    settings.noticeUrl = options.noticeUrl;
    settings.noticeTimings = options.timings;
    return settings;
}

// Every outcome is mapped; the return after the switch covers a value outside the enumeration.
int ExitStatus(UpdateOutcome outcome) {
    switch (outcome) {
        case UpdateOutcome::Current:
        // Without a hand-over, the game is never started here: the resources are current.
        case UpdateOutcome::GameStarted:
        case UpdateOutcome::GameStartFailed:
            return kUpdateCurrent;
        case UpdateOutcome::LauncherUpdated:
        case UpdateOutcome::LauncherRestarted:
        case UpdateOutcome::RestartFailed:
            return kUpdateLauncherFetched;
        case UpdateOutcome::NoticeFailed:
            return kUpdateNoticeFailed;
        case UpdateOutcome::ConfigFailed:
            return kUpdateConfigFailed;
        case UpdateOutcome::NoDiskSpace:
            return kUpdateNoDiskSpace;
        case UpdateOutcome::DownloadFailed:
        // Nobody closes a console's window; a stopped run would have left its downloads unfinished.
        case UpdateOutcome::Quit:
            return kUpdateDownloadFailed;
    }
    return kUpdateDownloadFailed;
}

}  // namespace

HeadlessUpdate::HeadlessUpdate(HeadlessUpdateOptions options, std::FILE* out)
    : options_(std::move(options)),
      out_(out),
      terminal_(platform::IsTerminal(out)),
      flow_(
          *this,
          *this,
          [this](int state, std::unique_ptr<ResourceManagerProgressInfoBase> record) {
              reports_.Push(state, std::move(record));
          },
          ConsoleSettings(options_)) {
    // The game root is taken from the options rather than looked up.
    flow_.services().lookUpGameRoot = [root = options_.root] { return root; };
    // The run ends here, with the status main exits with once the workers are idle.
    flow_.services().endProcess = [this](int status) {
        exitCode_ = status;
        ended_ = true;
    };
}

int HeadlessUpdate::Run() {
    CCDNResourceDownloader::GetInstance().SetTimings(options_.timings);
    flow_.Start();
    // Each Step does at most one thing, so ended_ is checked again after every tick and every
    // report.
    while (!ended_)
        Step();
    // No report may still be on its way, and every worker has finished writing, when main ends.
    ProgressEventQueue::DetachFrom(CResourceManager::GetInstance());
    return exitCode_;
}

void HeadlessUpdate::Step() {
    const Clock::time_point now = Now();
    auto next = std::min_element(timers_.begin(), timers_.end(),
                                 [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
    if (next != timers_.end() && next->second.due <= now) {
        const int id = next->first;
        RunningTimer& timer = next->second;
        // Ticks missed while a report was handled are not made up in a burst.
        timer.due = std::max(timer.due + timer.period, now);
        flow_.OnTimer(id);
        return;
    }
    Clock::time_point wake = next != timers_.end() ? next->second.due : now + kStatusInterval;
    if (!heldStatus_.empty()) {
        // A held status falls due one interval after the last write, and the queue wait is cut
        // short to that moment.
        if (now >= statusWritten_ + kStatusInterval) {
            FlushStatus();
            return;
        }
        wake = std::min(wake, statusWritten_ + kStatusInterval);
    }
    ProgressEventQueue::Event report;
    // Rounded up to whole milliseconds, so the wait does not end just short of the deadline. A
    // report that arrives is handled on this thread.
    if (reports_.Pop(report, std::chrono::ceil<std::chrono::milliseconds>(wake - now)))
        flow_.OnProgressState(report.state, report.info.get());
}

void HeadlessUpdate::StartTimer(int id, std::chrono::milliseconds period) {
    // The first tick comes one period from now; starting an existing id replaces its timer.
    timers_[id] = RunningTimer{period, Now() + period};
}

void HeadlessUpdate::StopTimer(int id) {
    timers_.erase(id);
}

Clock::time_point HeadlessUpdate::Now() {
    return Clock::now();
}

void HeadlessUpdate::PrintLine(const std::string& text) {
    FlushStatus();
    // A line equal to the last printed one is dropped; WriteStatus clears lastLine_, so a repeat
    // after status output prints again.
    if (text == lastLine_)
        return;
    // On a terminal the status line has no newline yet, so it is ended before the text.
    if (statusShown_ && terminal_)
        std::fputs("\n", out_);
    statusShown_ = false;
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
    lastLine_ = text;
}

void HeadlessUpdate::ShowStage(const std::string& text) {
    PrintLine(text);
}

void HeadlessUpdate::ShowStatus(const std::string& line) {
    if (line.empty())
        return;
    // Off a terminal, a status arriving within a second of the last write is held, replacing any
    // held before; FlushStatus or Step writes only the newest.
    if (!terminal_ && Now() < statusWritten_ + kStatusInterval) {
        heldStatus_ = line;
        return;
    }
    WriteStatus(line);
}

void HeadlessUpdate::WriteStatus(const std::string& line) {
    if (terminal_)
        std::fprintf(out_, "\r%s\x1b[K", line.c_str());
    else
        std::fprintf(out_, "%s\n", line.c_str());
    statusShown_ = true;
    statusWritten_ = Now();
    lastLine_.clear();
    heldStatus_.clear();
    std::fflush(out_);
}

void HeadlessUpdate::FlushStatus() {
    if (!heldStatus_.empty())
        WriteStatus(heldStatus_);
}

// Tips and the progress fraction have no console form.
void HeadlessUpdate::ShowTip(const std::string&) {}

void HeadlessUpdate::ShowProgress(float) {}

UpdateAnswer HeadlessUpdate::Ask(const std::string& text, const std::string&, const std::string&) {
    PrintLine(text);
    // Every question gets the second answer at once, without waiting for input.
    return UpdateAnswer::Second;
}

void HeadlessUpdate::Notify(const std::string& text) {
    PrintLine(text);
}

int HeadlessUpdate::End(UpdateOutcome outcome) {
    // Writes any held status and ends an open status line before the outcome's exit status is
    // returned.
    FlushStatus();
    if (statusShown_ && terminal_)
        std::fputs("\n", out_);
    statusShown_ = false;
    std::fflush(out_);
    return ExitStatus(outcome);
}
