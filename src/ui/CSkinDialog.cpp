/*
 * A message box frame that owns its content dialog and runs it as one group. The content's native
 * window is owned by the frame's; the frame centres itself, then initialises, shows and places the
 * content. Moves, questions and closes of the content reach the frame through LinkedDialog. Done
 * hides both windows before ending the modal loop.
 */
#include "ui/CSkinDialog.h"

#include "ui/CSkinUIDialog.h"
#include "ui/SkinMessageBox.h"
#include "ui/WindowMoveBatch.h"

CSkinDialog::CSkinDialog(int pngId,
                         CDialogBase* parentWindow,
                         std::unique_ptr<CSkinUIDialog> content,
                         std::optional<ui::Rect> centreOn)
    : CLayeredBackgroundDialog(pngId, parentWindow, ui::WindowOptions{.toolWindow = true}),
      content_(std::move(content)),
      parentWindow_(parentWindow),
      centreOn_(centreOn) {
    content_->Native().SetOwner(&Native());
}

CSkinDialog::~CSkinDialog() = default;

void CSkinDialog::OnInitDialog() {
    // CenterOn keeps the window's size, so the window must first get its artwork size here.
    RedrawLayered();
    if (centreOn_)
        CenterOn(*centreOn_);
    else if (parentWindow_)
        CenterOn(parentWindow_->Geometry());
    else
        CenterOnDesktop();

    // Copied before the content's InitDialog, so the content ignores or follows moves as the frame
    // does.
    content_->Initialized = Initialized;
    content_->SetLinkedDialog(this);
    content_->ParentDialog = this;
    content_->InitDialog();
    content_->Show();
    PlaceChild(content_.get());
}

void CSkinDialog::Done(int result) {
    content_->Hide();
    Hide();
    CLayeredBackgroundDialog::Done(result);
}

void CSkinDialog::MoveGroupBy(int dx, int dy) {
    if (!Initialized)
        return;
    const ui::Point origin = Pos() + ui::Point{dx, dy};
    WindowMoveBatch batch;
    batch.Add(this, origin);
    batch.Add(content_.get(), origin + content_->PlacementIn(Extent()).TopLeft());
    batch.Apply();
}

MessageBoxAnswer CSkinDialog::ShowMessage(CDialogBase*,
                                          const std::string& text,
                                          MessageBoxStyle style,
                                          const std::string& firstButtonText,
                                          const std::string& secondButtonText,
                                          ButtonEmphasis emphasis) {
    // A nested question is centred on the whole frame and belongs to the content, with both
    // windows disabled until it is answered.
    SetEnabled(false);
    content_->SetEnabled(false);
    const ui::Rect area = Geometry();
    const MessageBoxAnswer answer =
        ShowSkinMessageBox(text, &area, firstButtonText, secondButtonText, emphasis, content_.get(), style);
    SetEnabled(true);
    content_->SetEnabled(true);
    return answer;
}

void CSkinDialog::OnShown() {
    CLayeredBackgroundDialog::OnShown();
    // Without a window manager nothing keeps the content above a frame shown after it.
    if (content_->IsVisible())
        content_->Raise();
}

void CSkinDialog::OnCloseAccepted() {
    Done(static_cast<int>(MessageBoxAnswer::Second));
}
