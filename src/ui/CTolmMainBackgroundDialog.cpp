/*
 * Drives the edition background window. It starts transparent and centred, and builds its child
 * windows at init but not the foreground. A later CreateForeground call makes the foreground
 * through the injected factory, links it back, shows and lays it out, and only then raises Alpha
 * to 255. Both the direct layout and the batched group moves place the host window at the
 * background's position plus the host's own scaled offsets.
 */
#include "ui/CTolmMainBackgroundDialog.h"

#include "artwork/ArtworkCatalog.h"
#include "ui/UiScale.h"
#include "ui/WindowMoveBatch.h"

#include <utility>

namespace {

// Where the host window lies relative to the background's top-left corner: its own offsets only.
ui::Point HostOffset(const CDialogBase& host) {
    return {Scaled(host.OffsetX), Scaled(host.OffsetY)};
}

}  // namespace

CTolmMainBackgroundDialog::CTolmMainBackgroundDialog(ForegroundFactory makeForeground, CDialogBase* owner)
    : CMainBackgroundDialog(artwork::kEditionBackground, owner), makeForeground_(std::move(makeForeground)) {
    Alpha = 0;
    MessageOffsetX = 160;
    MessageOffsetY = 90;
}

CTolmMainBackgroundDialog::~CTolmMainBackgroundDialog() = default;

void CTolmMainBackgroundDialog::OnInitDialog() {
    Initialized = true;
    RedrawLayered();
    CenterOnDesktop();
    // The edition's foreground is created later, at the host window's first paint.
    CreateChildWindows();
}

void CTolmMainBackgroundDialog::CreateForeground() {
    if (foregroundCreated_ || !makeForeground_)
        return;
    // The flag is set before the factory runs, so a factory that returns null is never retried and
    // the background stays transparent.
    foregroundCreated_ = true;
    std::unique_ptr<CDialogBase> made = makeForeground_(this);
    if (!made)
        return;
    // The raw pointer is taken before ownership moves into SetForeground, so the window can still
    // be set up afterwards.
    CDialogBase* foreground = made.get();
    SetForeground(std::move(made));
    foreground->SetLinkedDialog(this);
    foreground->ParentDialog = this;
    foreground->InitDialog();
    foreground->Show();
    // The foreground is placed before Alpha rises, so the artwork never shows around a misplaced
    // foreground.
    LayoutChildWindows();
    Alpha = 255;
    RedrawLayered();
}

void CTolmMainBackgroundDialog::LayoutChildWindows() {
    CMainBackgroundDialog::LayoutChildWindows();
    if (HostWindow)
        HostWindow->Move(Pos() + HostOffset(*HostWindow));
}

void CTolmMainBackgroundDialog::CollectGroupMoves(WindowMoveBatch& batch, const ui::Point& origin) {
    CMainBackgroundDialog::CollectGroupMoves(batch, origin);
    if (HostWindow)
        batch.Add(HostWindow, origin + HostOffset(*HostWindow));
}
