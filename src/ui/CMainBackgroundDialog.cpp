#include "ui/CMainBackgroundDialog.h"

#include "artwork/ArtworkCatalog.h"
#include "platform/Process.h"
#include "ui/SkinMessageBox.h"
#include "ui/UiScale.h"
#include "ui/WindowMoveBatch.h"

namespace {

constexpr int kMessageKeepClearGap = 4;

// The height of a message box's frame, as its artwork gives it.
int MessageFrameHeight() {
    for (const artwork::ArtworkEntry& entry : artwork::ArtworkCatalog()) {
        if (entry.id == artwork::kMessageFrame)
            return Scaled(entry.height);
    }
    return 0;
}

}  // namespace

CMainBackgroundDialog::CMainBackgroundDialog(int pngId, CDialogBase* owner) : CLayeredBackgroundDialog(pngId, owner) {}

CMainBackgroundDialog::~CMainBackgroundDialog() = default;

void CMainBackgroundDialog::SetForeground(std::unique_ptr<CDialogBase> foreground) {
    foreground_ = std::move(foreground);
    Foreground = foreground_.get();
}

void CMainBackgroundDialog::CreateChildWindows() {}

void CMainBackgroundDialog::LayoutChildWindows() {
    if (Foreground)
        PlaceChild(Foreground);
}

void CMainBackgroundDialog::OnQuitConfirmed() {
    // The foreground owns the run, so it knows what must be kept before the process ends.
    if (Foreground)
        Foreground->OnQuitConfirmed();
    platform::TerminateCurrentProcess(0);
}

void CMainBackgroundDialog::MoveGroupBy(int dx, int dy) {
    if (!Initialized)
        return;
    WindowMoveBatch batch;
    CollectGroupMoves(batch, Pos() + ui::Point{dx, dy});
    batch.Apply();
}

void CMainBackgroundDialog::CollectGroupMoves(WindowMoveBatch& batch, const ui::Point& origin) {
    batch.Add(this, origin);
    if (Foreground)
        batch.Add(Foreground, origin + Foreground->PlacementIn(Extent()).TopLeft());
}

MessageBoxAnswer CMainBackgroundDialog::ShowMessage(CDialogBase*,
                                                    const std::string& text,
                                                    MessageBoxStyle style,
                                                    const std::string& firstButtonText,
                                                    const std::string& secondButtonText,
                                                    ButtonEmphasis emphasis) {
    SetEnabled(false);
    if (Foreground)
        Foreground->SetEnabled(false);

    CDialogBase* boxParent = Foreground ? Foreground : this;
    ui::Rect area = Geometry();
    area.x += MessageOffsetX;
    area.width -= MessageOffsetX;
    area.y += MessageOffsetY;
    area.height -= MessageOffsetY;
    // The box stands where it is asked to unless it would hide what the foreground keeps in sight
    // (the progress row, which tells what failed): then it rises just clear of it.
    const ui::Rect keepClear = Foreground ? Foreground->MessageKeepClear() : ui::Rect();
    if (!keepClear.IsEmpty()) {
        const int boxBottom = area.y + area.height / 2 + MessageFrameHeight() / 2;
        const int limit = keepClear.y - Scaled(kMessageKeepClearGap);
        if (boxBottom > limit)
            area = area.Translated(0, limit - boxBottom);
    }
    const MessageBoxAnswer answer =
        ShowSkinMessageBox(text, &area, firstButtonText, secondButtonText, emphasis, boxParent, style);

    SetEnabled(true);
    if (Foreground)
        Foreground->SetEnabled(true);
    return answer;
}

void CMainBackgroundDialog::OnMoved() {
    MoveGroupBy(0, 0);
}

void CMainBackgroundDialog::OnResized() {
    RedrawLayered();
    LayoutChildWindows();
}
