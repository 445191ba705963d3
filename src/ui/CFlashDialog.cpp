#include "ui/CFlashDialog.h"

#include "artwork/ArtworkCatalog.h"
#include "ui/PngResources.h"
#include "ui/Toolkit.h"
#include "ui/UiScale.h"

#include <utility>

namespace {

// The window's size in design pixels: small enough that the background's opaque panel covers it
// wholly at its place (278, 119), so no part of it is ever seen beside the artwork.
constexpr int kHostWidth = 460;
constexpr int kHostHeight = 232;

}  // namespace

CFlashDialog::CFlashDialog(CTolmMainBackgroundDialog::ForegroundFactory makeForeground)
    : CDialogBase(nullptr, ui::WindowOptions{.acceptsFocus = false}), makeForeground_(std::move(makeForeground)) {
    OffsetX = 278;
    OffsetY = 119;
}

CFlashDialog::~CFlashDialog() = default;

int CFlashDialog::DoModal() {
    InitDialog();
    // A loop that makes no window modal: only the group's message boxes disable what they ask for.
    return RunModal();
}

void CFlashDialog::OnInitDialog() {
    Resize(ui::Size{Scaled(kHostWidth), Scaled(kHostHeight)});
    beneath_ = LoadPngRegion(artwork::kEditionBackground, OffsetX, OffsetY, kHostWidth, kHostHeight);
    Native().SetConstantAlpha(0);
    firstPaintPending_ = true;
    if (background_)
        return;
    background_ = std::make_unique<CTolmMainBackgroundDialog>(makeForeground_, this);
    background_->ParentDialog = this;
    background_->InitDialog();
    background_->Show();
    background_->HostWindow = this;
    SetLinkedDialog(background_.get());
}

void CFlashDialog::MoveGroupBy(int dx, int dy) {
    if (LinkedDialog)
        LinkedDialog->MoveGroupBy(dx, dy);
}

void CFlashDialog::PaintWindow(ui::Canvas& canvas) {
    // The toolkit has no separate erase step: the first paint also stands for the first erase.
    if (!foregroundRequested_ && background_) {
        foregroundRequested_ = true;
        background_->CreateForeground();
        background_->MoveGroupBy(0, 0);
        // The host lies beneath the whole group, also where no window manager stacks it.
        Lower();
    }

    // Normally hidden under the background; should any of it show, it shows the artwork that
    // would be there.
    if (!beneath_.IsNull()) {
        const ui::Size size = Extent();
        canvas.DrawImage(ui::RectF{0, 0, static_cast<double>(size.width), static_cast<double>(size.height)}, beneath_);
    }

    if (firstPaintPending_) {
        firstPaintPending_ = false;
        Native().SetConstantAlpha(255);
    }
}

void CFlashDialog::OnWindowResized() {
    MoveGroupBy(0, 0);
}

void CFlashDialog::OnCloseAccepted() {
    Done(0);
}
