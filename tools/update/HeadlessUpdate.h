#pragma once

#include "download/DownloadTimings.h"
#include "flow/ProgressEventQueue.h"
#include "flow/UpdateFlow.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The update check without windows: the update flow with a console face. It asks the
// update-address service (unless the config address is given), then follows the resource
// manager's reports the way the launcher window does, launcher files first, and ends where the
// window would restart the launcher or start the game. Nobody is there to answer a question: each
// is printed and answered with its second button, so a failure ends the run with its outcome.
//
// Progress goes to `out`: the stage texts, questions and notices one line each, and the status line
// (speed, remaining time, sizes; files checked), redrawn in place on a terminal and written at most
// once a second otherwise. The loading tips and the bar are left out.
//
// Threads: Run's thread runs the flow and drains the queue its poster delivers into; the notice
// request and the download workers only push onto that queue.
struct HeadlessUpdateOptions {
    std::string root;                     // the game root, with its separator
    std::string configUrl;                // empty: ask the update-address service
    std::vector<std::string> mirrorUrls;  // config addresses of CDNs serving the same files
    std::uint64_t rateLimit = 0;          // bytes per second over all transfers; 0: no limit
    std::string noticeUrl;                // the service's base URL
    DownloadTimings timings;              // the product's waits unless an operator shortens the retry pause
    bool checkFiles = false;              // hash the installed files first and fetch the damaged ones (repair)
};

enum HeadlessUpdateExit : int {
    kUpdateCurrent = 0,           // all game resources are current
    kUpdateNoticeFailed = 2,      // the update-address service gave no address
    kUpdateConfigFailed = 3,      // the CDN config could not be fetched or read
    kUpdateDownloadFailed = 4,    // a download run failed
    kUpdateNoDiskSpace = 5,       // not enough free space (or it could not be read)
    kUpdateRootBusy = 6,          // another process is updating the same game root
    kUpdateLauncherFetched = 10,  // launcher files fetched, journal complete: restart needed
};

class HeadlessUpdate : public UpdateView, public UpdateClock {
public:
    HeadlessUpdate(HeadlessUpdateOptions options, std::FILE* out);
    // Runs the check to its end; returns the exit status.
    int Run();

    void ShowStage(const std::string& text) override;
    // Empty (a step that fetches nothing) leaves the last line standing.
    void ShowStatus(const std::string& line) override;
    void ShowTip(const std::string& text) override;
    void ShowProgress(float ratio) override;
    UpdateAnswer Ask(const std::string& text, const std::string& first, const std::string& second) override;
    void Notify(const std::string& text) override;
    int End(UpdateOutcome outcome) override;

    void StartTimer(int id, std::chrono::milliseconds period) override;
    void StopTimer(int id) override;
    std::chrono::steady_clock::time_point Now() override;

private:
    struct RunningTimer {
        std::chrono::milliseconds period;
        std::chrono::steady_clock::time_point due;
    };

    // Fires the earliest timer that is due, or hands over one report arriving before it is.
    void Step();
    // A line of its own (a stage, a question, a notice); one that repeats the line right above it
    // (a failure asked about, the first attempt of the address request) is left out.
    void PrintLine(const std::string& text);
    void WriteStatus(const std::string& line);
    // Writes a status line held back by the once-a-second rule.
    void FlushStatus();

    HeadlessUpdateOptions options_;
    std::FILE* out_;
    bool terminal_;
    bool statusShown_ = false;  // a status line stands on a terminal's last row, not yet ended
    std::string lastLine_;      // the line right above, unless a status line followed it
    std::string heldStatus_;    // into a file: the latest status line not yet written
    std::chrono::steady_clock::time_point statusWritten_;
    std::map<int, RunningTimer> timers_;
    bool ended_ = false;
    int exitCode_ = kUpdateCurrent;
    // Declared before the flow: the flow's poster delivers into it until the flow is destroyed.
    ProgressEventQueue reports_;
    UpdateFlow flow_;
};
