/*
 * Drives the real foreground dialog through the launcher's states and pictures each one. A Tour
 * builds a CFlashDialog host whose factory wires the new CTolmMainForegroundDialog's flow to a
 * ScriptedWorld. The Tour then feeds states straight into OnProgressState, shooting or asking at
 * each stop. A hidden Pacer window does both the waiting and the acting. RunUntil spins a modal
 * loop until a condition holds or five seconds pass, and the Pacer's 10 ms timer hands the newest
 * visible message box to a one-shot action from inside that box's loop. ContactSheet lays the
 * resulting StateShots out two per row.
 */
#include "StateTour.h"

#include "controller/CTolmMainForegroundDialog.h"
#include "platform/Paths.h"
#include "ui/CFlashDialog.h"
#include "ui/CSkinDialog.h"
#include "ui/CSkinMessageBox.h"
#include "ui/SkinMessageBox.h"
#include "ui/Toolkit.h"
#include "ui/WindowComposition.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr int kPaceTimer = 1;
constexpr int kPacePeriodMs = 10;
// When this passes, the loop ends with 0 and RunUntil returns false.
constexpr auto kPatience = std::chrono::seconds(5);

// An invisible window whose timer paces the tour: it runs the event loop until a condition holds,
// and acts on a question from inside the question's own loop.
class Pacer : public CDialogBase {
public:
    // The timer runs for the Pacer's whole life. It therefore keeps ticking inside a message box's
    // own loop, which is what lets OnTimer act there.
    Pacer() { Native().StartTimer(kPaceTimer, kPacePeriodMs); }
    ~Pacer() override { Native().StopTimer(kPaceTimer); }

    // Runs events until `done` holds; false when it did not within a few seconds.
    bool RunUntil(std::function<bool()> done) {
        done_ = std::move(done);
        deadline_ = std::chrono::steady_clock::now() + kPatience;
        loop_ = toolkit::CreateModalLoop();
        // A condition that already holds returns at once without entering the loop. Otherwise 1
        // from OnTimer means it held and 0 means the deadline passed.
        const bool held = done_() || loop_->Run() == 1;
        // Cleared so a tick between runs neither ends a loop nor tests a stale condition.
        loop_.reset();
        done_ = nullptr;
        return held;
    }
    // Hands the next question shown to `action`, while it is open.
    void WhenBoxShown(std::function<void(CSkinDialog&)> action) { boxAction_ = std::move(action); }

protected:
    void OnTimer(int timerId) override {
        if (timerId != kPaceTimer)
            return;
        const auto& boxes = OpenSkinMessageBoxes();
        if (boxAction_ && !boxes.empty() && boxes.back()->IsVisible()) {
            // A moved-from std::function is valid but unspecified, so it is cleared explicitly;
            // the action then runs at most once.
            std::function<void(CSkinDialog&)> action = std::move(boxAction_);
            boxAction_ = nullptr;
            action(*boxes.back());
        }
        // The condition is tested after the box action, so an action that satisfies it ends the
        // loop on the same tick.
        if (loop_ && done_ && done_())
            loop_->End(1);
        else if (loop_ && std::chrono::steady_clock::now() >= deadline_)
            loop_->End(0);
    }

private:
    std::function<bool()> done_;
    std::function<void(CSkinDialog&)> boxAction_;
    std::chrono::steady_clock::time_point deadline_;
    std::unique_ptr<toolkit::ModalLoop> loop_;
};

// The world beyond the window, scripted: a game that runs until told otherwise, one disk reading
// per question, every request started and nothing ended.
struct ScriptedWorld {
    // Replaces the flow's outside services. The game watch reads gameRunning, notice requests are
    // only counted, update checks do nothing, and disk space is measured against freeBytes.
    void ScriptInto(UpdateFlow::Services& services) {
        services.lookUpGameRoot = [] {
            return std::string(1, platform::kPathSeparator) + "tolm-tour" + platform::kPathSeparator;
        };
        services.isGameRunning = [this](const std::string&) { return gameRunning; };
        services.requestNotice = [this](std::unique_ptr<NoticeRequestParams>) {
            ++noticeRequests;
            return true;
        };
        services.startUpdateCheck = [](const std::string&, const std::string&, const std::string&,
                                       const std::vector<std::string>&) {};
        services.measureDiskSpace = [this](const std::string&, std::uint64_t total) {
            DiskSpaceVerdict verdict;
            verdict.measured = true;
            verdict.freeBytes = freeBytes;
            // For a total of 1,611,613,736 bytes, as Run reports, enough is false and shortfall is
            // 1,610,613,736.
            verdict.enough = total <= freeBytes;
            verdict.shortfall = verdict.enough ? 0 : total - freeBytes;
            verdict.drive = "/data/";
            return verdict;
        };
        services.continueAfterDiskCheck = [] { return true; };
        services.keepProgressAndStop = [] {};
        services.startProcess = [](const std::string&, const std::string&, const std::string&, int& errorCode,
                                   const std::vector<std::string>&) {
            // Starting a process always fails with error code 0, so nothing is launched.
            errorCode = 0;
            return false;
        };
        services.endProcess = [](int) {};
    }

    // Starts true, so the flow's game watch holds the waiting stage until Run clears it.
    bool gameRunning = true;
    int noticeRequests = 0;
    std::uint64_t freeBytes = 1'000'000;
};

class Tour {
public:
    bool Build() {
        // The factory runs during the host's first paint. It records the dialog and scripts its
        // services before handing the dialog over.
        host_ = std::make_unique<CFlashDialog>([this](CDialogBase* owner) {
            auto made = std::make_unique<CTolmMainForegroundDialog>(owner);
            window_ = made.get();
            world_.ScriptInto(window_->Flow().services());
            return made;
        });
        host_->InitDialog();
        host_->Show();
        // False when no foreground was made within the pacer's patience; TourLauncherStates then
        // returns no shots.
        return pacer_.RunUntil([this] { return window_ != nullptr; });
    }

    void Run() {
        // The flow started its game watch with the window: the game runs until its first picture.
        if (pacer_.RunUntil([this] { return Stage() == "等待游戏结束..."; }))
            Shoot("Waiting for the game to end");
        // Releases the game watch; the notice request that follows is detected by counting
        // requests.
        world_.gameRunning = false;
        pacer_.RunUntil([this] { return world_.noticeRequests > 0; });

        Report(LocalCheckBegin);
        Report(LocalCheckEnd);
        Report(CdnCheckBegin);
        Shoot("Checking against the CDN");

        Report(CdnCheckEnd);
        Ask("The disk-space question", MessageBoxAnswer::Second, [this] {
            // The expected disk-space question comes from this size report, answered with the
            // second button.
            Report(DownloadSizeNotice, std::make_unique<RequestDownloadTotalSizeNoticeInfo>(1'611'613'736));
        });

        Report(ResourceDownloadBegin);
        Report(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(126'000'000, 420'000'000));
        // A status tick with the speed, and the bar's tick.
        pacer_.RunUntil([this] { return Status().rfind("速度:", 0) == 0 && window_->ProgressBar()->Progress > 0.0f; });
        Shoot("Downloading, 30 %");

        // Here the cause is a click on the close button.
        Ask("The quit question", MessageBoxAnswer::Second, [this] { window_->CloseButton()->Click(); });
        Ask("A failed download", MessageBoxAnswer::Second, [this] { Report(ResourceDownloadFailed); });

        Report(LauncherDownloadBegin);
        Report(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(7'424'000, 7'424'000));
        Ask("The launcher restart notice", MessageBoxAnswer::First, [this] { Report(LauncherUpdateDone); });
        // Stopped so the restart timer cannot fire once the tour has ended.
        window_->StopTimer(CMainForegroundDialog::RestartLauncherTimer);
    }

    std::vector<StateShot> TakeShots() { return std::move(shots_); }

private:
    std::string Stage() { return window_->StageLabel()->Text(); }
    std::string Status() { return window_->StatusLabel()->Text(); }

    void Report(int state, std::unique_ptr<ResourceManagerProgressInfoBase> record = nullptr) {
        // The record lives only until this call returns; OnProgressState gets a raw pointer, or
        // null when none is given.
        window_->OnProgressState(state, record.get());
    }

    ui::Image Picture(CSkinDialog* box) {
        CTolmMainBackgroundDialog* background = host_->Background();
        WindowComposition picture(background->Geometry());
        picture.Add(*host_);
        picture.Add(*background);
        // The window enters only through its band; a box, when given, is laid over the group
        // together with its content.
        picture.Add(*window_, CTolmMainForegroundDialog::Band());
        if (box) {
            picture.Add(*box);
            picture.Add(*box->Content());
        }
        return picture.Image();
    }

    // The question field stays empty for plain shots.
    void Shoot(const char* caption) { shots_.push_back({caption, Picture(nullptr), Stage(), Status(), {}}); }

    // Pictures the question `cause` opens with what stands behind it, and answers it.
    void Ask(const char* caption, MessageBoxAnswer answer, const std::function<void()>& cause) {
        StateShot shot{caption, {}, {}, {}, {}};
        // shot, answer and the other references are filled while cause() runs, inside the box's
        // loop, so shot is complete when cause returns. When no box opens, shot keeps only its
        // caption.
        pacer_.WhenBoxShown([&](CSkinDialog& frame) {
            auto* box = dynamic_cast<CSkinMessageBox*>(frame.Content());
            shot.picture = Picture(&frame);
            shot.stage = Stage();
            shot.status = Status();
            shot.question = box->Label()->Text();
            (answer == MessageBoxAnswer::First ? box->FirstButton() : box->SecondButton())->Click();
        });
        cause();
        // Drops an action that never fired; it refers to this call's locals, which end here.
        pacer_.WhenBoxShown(nullptr);
        shots_.push_back(std::move(shot));
    }

    Pacer pacer_;
    ScriptedWorld world_;
    std::unique_ptr<CFlashDialog> host_;
    CTolmMainForegroundDialog* window_ = nullptr;
    std::vector<StateShot> shots_;
};

}  // namespace

std::vector<StateShot> TourLauncherStates() {
    Tour tour;
    // An empty result tells the caller the window group could not be built.
    if (!tour.Build())
        return {};
    tour.Run();
    return tour.TakeShots();
}

ui::Image ContactSheet(const std::vector<StateShot>& shots) {
    if (shots.empty())
        return {};
    // Every picture is drawn into a cell the size of the first picture.
    const ui::Size cell = shots.front().picture.Extent();
    constexpr int kCaption = 34;
    constexpr int kGap = 24;
    // Rounds up, e.g. 7 shots give (7 + 1) / 2 = 4 rows, the last holding only a left-hand
    // picture.
    const int rows = static_cast<int>((shots.size() + 1) / 2);
    // For 800×600 cells and 4 rows: width 24 + 2 × 824 = 1672, height 24 + 4 × 658 = 2656.
    ui::Image sheet(kGap + 2 * (cell.width + kGap), kGap + rows * (cell.height + kCaption + kGap));
    sheet.Fill(0xFF181C24);
    const std::unique_ptr<ui::Canvas> canvas = toolkit::CanvasOn(sheet);
    const ui::Font font = MakeSkinFont("微软雅黑", 18, kFontBold, SkinFontUnit::Pixel, 1.0f);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // Even indexes go left and odd ones right, filling row by row.
        const int column = static_cast<int>(i % 2);
        const int row = static_cast<int>(i / 2);
        const ui::Point at{kGap + column * (cell.width + kGap), kGap + row * (cell.height + kCaption + kGap)};
        canvas->DrawImage(ui::RectF{static_cast<double>(at.x), static_cast<double>(at.y),
                                    static_cast<double>(cell.width), static_cast<double>(cell.height)},
                          shots[i].picture);
        // The caption is centred in the kCaption-pixel strip directly under its picture.
        canvas->PaintText(ui::Rect(at.x, at.y + cell.height, cell.width, kCaption), shots[i].caption, font, 0xFFE3F7FF,
                          ui::AlignHCenter | ui::AlignVCenter);
    }
    return sheet;
}
