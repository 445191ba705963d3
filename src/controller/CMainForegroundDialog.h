#pragma once

// The launcher's main window, and the face of the update flow it shows. Every decision of the run
// (the game watch, the address request, what each progress report does, the disk check, retry or
// quit, the restart, the game start) is UpdateFlow's: this window shows the stage line, the status
// line and the bar, asks its questions in skinned boxes, runs the flow's timers as the window's
// own timers and hands every posted report back to the flow. The operations of the update
// controller keep their names here and pass straight on to the flow.
//
// Threads: everything here runs on the user-interface thread. The notice request and the resource
// manager report from their worker threads through the flow's poster, which posts a PostedReport
// owning a copy of the report to this window's toolkit window.
//
// Re-entrancy: questions are modal boxes with their own event loop, and posted reports and timer
// ticks keep being delivered while one is open (see UpdateFlow).

#include "flow/UpdateFlow.h"
#include "flow/UpdateView.h"
#include "ui/CCustomLabel.h"
#include "ui/CCustomProgress.h"
#include "ui/CDialogBase.h"
#include "ui/Image.h"

#include <chrono>
#include <cstdint>
#include <string>

class CMainForegroundDialog : public CDialogBase, public UpdateView, public UpdateClock {
public:
    enum TimerId : int {
        ProgressBarTimer = UpdateFlow::ProgressBarTimer,
        GameWatchTimer = UpdateFlow::GameWatchTimer,
        StartGameTimer = UpdateFlow::StartGameTimer,
        RestartLauncherTimer = UpdateFlow::RestartLauncherTimer,
        StatusLineTimer = UpdateFlow::StatusLineTimer,
    };

    explicit CMainForegroundDialog(CDialogBase* owner);
    ~CMainForegroundDialog() override;

    // The run this window shows; its services are the product's until a test replaces them.
    UpdateFlow& Flow() { return flow_; }

    // A confirmed quit of the group: keeps the run's progress, then ends the process with code 0.
    void OnQuitConfirmed() override;

    // Callbacks for the worker threads; they only post a copy.
    void PostNoticeResult(const std::string& address, RequestNoticeResult result);
    void PostProgressState(ResourceManagerProgressState state, const ResourceManagerProgressInfoBase* info);

    // The update controller's operations (UpdateFlow says what each does).
    void OnProgressState(int state, const ResourceManagerProgressInfoBase* record);
    void RequestUpdateAddress();
    void OnNoticeResult(const std::string& address, int result);
    void CheckDiskSpaceAndContinue(std::uint64_t totalBytes);
    void OpenGame(const std::string& parameters);
    void RestartLauncher();
    void StartGame();
    std::string GetLauncherRoot();
    std::string GetGameRootFolder();

    // For the edition window and tests: what the window shows and where the run stands.
    const DownloadProgressModel& Progress() const { return flow_.Progress(); }
    bool IsDownloading() const { return flow_.IsDownloading(); }
    CCustomProgress* ProgressBar() { return &progressBar_; }
    CCustomLabel* StatusLabel() { return &statusLabel_; }
    CCustomLabel* StageLabel() { return &stageLabel_; }

    void SetBackgroundImage(const ui::Image& image) override;
    // The artwork the window paints, in its own pixels.
    const ui::Image& WindowImage() const { return windowImage_; }
    // The progress row (bar, status line, stage text) in screen coordinates: a question leaves it
    // in sight.
    ui::Rect MessageKeepClear() const override;

    // UpdateView: the stage label (which also shows the loading tip), the status label, the bar,
    // and skinned boxes. Every end of the run exits with 0; after a hand-over the windows close
    // without asking.
    void ShowStage(const std::string& text) override;
    void ShowStatus(const std::string& line) override;
    void ShowTip(const std::string& text) override;
    void ShowProgress(float ratio) override;
    UpdateAnswer Ask(const std::string& text, const std::string& first, const std::string& second) override;
    void Notify(const std::string& text) override;
    int End(UpdateOutcome outcome) override;

    // UpdateClock: the window's own timers, by the flow's ids.
    void StartTimer(int id, std::chrono::milliseconds period) override;
    void StopTimer(int id) override;
    std::chrono::steady_clock::time_point Now() override;

protected:
    void OnInitDialog() override;

    // Virtual operations of the window, in the order the edition may override them.
    // Places the progress bar and the stage label.
    virtual void LayoutControls();
    // Loads the window's own artwork (PNG 137).
    virtual void LoadWindowImage();
    // Gives the stage and status labels the room their texts need, after every text change.
    // Does nothing here.
    virtual void FitLineLabels();

    void PaintWindow(ui::Canvas& canvas) override;
    void OnWindowResized() override;
    void OnTimer(int timerId) override;
    void OnPosted(int code, std::unique_ptr<ui::Posted> record) override;

private:
    ui::Image windowImage_;
    CCustomProgress progressBar_;
    CCustomLabel statusLabel_;
    CCustomLabel stageLabel_;
    UpdateFlow flow_;
};
