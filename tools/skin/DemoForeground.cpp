/*
 * Builds a demo foreground window on CDialogBase. OnInitDialog lays out the progress bar, two
 * labels and three buttons in scaled coordinates and wires the buttons. SetProgress drives the bar
 * and a fixed status line, and PaintWindow draws whatever artwork SetBackgroundImage last handed
 * in. WhenBoxShown and OnTimer share the one-shot whenBoxShown_ action. A timer polls the open
 * message boxes and runs the action once the newest one is visible, so a caller can act from
 * inside that box's modal loop.
 */
#include "DemoForeground.h"

#include "artwork/ArtworkCatalog.h"
#include "ui/CSkinDialog.h"
#include "ui/PngResources.h"
#include "ui/SkinMessageBox.h"
#include "ui/UiScale.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

// Timer id shared by WhenBoxShown and OnTimer; OnTimer ignores every other id.
constexpr int kBoxWatchTimer = 1;

}  // namespace

DemoForeground::DemoForeground(CDialogBase* owner)
    : CDialogBase(owner), progress_(this), status_(this), stage_(this), minimize_(this), close_(this), news_(this) {
    InsetLeft = 200;
}

ui::Rect DemoForeground::Band() {
    // Given in design coordinates and passed through ScaledRect; OnWindowResized clips the window
    // to this rectangle.
    return ScaledRect(0, 103, 987, 350);
}

void DemoForeground::OnInitDialog() {
    progress_.LoadFillImage();
    progress_.TrackImage = LoadPngResource(artwork::kProgressTrack);
    progress_.SetGeometry(ScaledRect(130, 328, 530, 346));
    // Both labels get the same font size and colour; only status_ is aligned to the far side.
    for (CCustomLabel* label : {&status_, &stage_}) {
        label->FontSize = 14;
        label->TextColor = 0xFFE3F7FF;
    }
    status_.HAlign = SkinAlign::Far;
    status_.SetGeometry(ScaledRect(130, 333, 530, 348));
    stage_.SetGeometry(ScaledRect(530, 323, 730, 338));
    stage_.SetTextAndRedraw("美女指挥官正在为您调配游戏资源...");

    minimize_.SetImages(artwork::kMinimizeButton, artwork::kMinimizeButtonHover);
    minimize_.SetGeometry(ScaledRect(715, 104, 749, 144));
    close_.SetImages(artwork::kCloseButton, artwork::kCloseButtonHover);
    close_.SetGeometry(ScaledRect(756, 107, 784, 135));
    news_.SetImages(artwork::kNewsButton, artwork::kNewsButton);
    news_.SetGeometry(ScaledRect(580, 115, 708, 133));

    // Minimises the linked dialog when one is set, otherwise this window.
    minimize_.Clicked = [this] { (LinkedDialog ? LinkedDialog : this)->ShowMinimized(); };
    close_.Clicked = [this] { Close(); };
    news_.Clicked = [this] {
        ShowMessage(nullptr, "官方网站将在浏览器中打开。", MessageBoxStyle::OneButton, "", "",
                    ButtonEmphasis::FirstGold);
    };
    // The demo opens with the bar at 30 %, which Screenshots crops as progress_30.png.
    SetProgress(0.3f);
}

void DemoForeground::SetProgress(float progress) {
    progress_.Progress = progress;
    progress_.Update();
    const double totalMegabytes = 401.7;
    char sizes[64];
    // The figures are fixed demo values: at 0.3 the tail reads 120.5MB/401.7MB (0.3 × 401.7 =
    // 120.51), and the speed and time text never change.
    std::snprintf(sizes, sizeof sizes, "%.1fMB/%.1fMB", totalMegabytes * progress, totalMegabytes);
    status_.SetTextAndRedraw(std::string("2.46MB/s  剩余 00:01:54  ") + sizes);
}

void DemoForeground::WhenBoxShown(std::function<void()> action) {
    whenBoxShown_ = std::move(action);
    // Started with period 0; OnTimer keeps polling until a visible box appears.
    Native().StartTimer(kBoxWatchTimer, 0);
}

void DemoForeground::OnTimer(int timerId) {
    const auto& boxes = OpenSkinMessageBoxes();
    if (timerId != kBoxWatchTimer || boxes.empty() || !boxes.back()->IsVisible())
        return;
    Native().StopTimer(kBoxWatchTimer);
    // The action is moved out before it runs. A WhenBoxShown call made inside it therefore
    // survives, and each stored action runs at most once.
    std::function<void()> action = std::move(whenBoxShown_);
    if (action)
        action();
}

void DemoForeground::SetBackgroundImage(const ui::Image& image) {
    artwork_ = image;
    Update();
}

void DemoForeground::PaintWindow(ui::Canvas& canvas) {
    // Until artwork arrives nothing is painted.
    if (artwork_.IsNull())
        return;
    canvas.DrawImage(
        ui::RectF{0, 0, static_cast<double>(Scaled(artwork_.Width())), static_cast<double>(Scaled(artwork_.Height()))},
        artwork_);
}

void DemoForeground::OnWindowResized() {
    Native().SetShape(ui::Image(), Band());
    if (LinkedDialog)
        LinkedDialog->MoveGroupBy(0, 0);
}
