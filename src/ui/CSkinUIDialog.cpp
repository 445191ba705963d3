/*
 * Gives a content dialog its background painting and keeps it in step with its frame. Whenever the
 * content is shown or resized, it calls the frame's MoveGroupBy(0, 0), so the frame places the
 * content again without moving itself. The toolkit's paint and resize callbacks go through the
 * virtual PaintContent and OnResized, which subclasses override.
 */
#include "ui/CSkinUIDialog.h"

#include <utility>

CSkinUIDialog::CSkinUIDialog(CDialogBase* owner) : CDialogBase(owner, ui::WindowOptions{.toolWindow = true}) {}

CSkinUIDialog::~CSkinUIDialog() = default;

void CSkinUIDialog::SetBackgroundImage(const ui::Image& image) {
    background_ = image;
    Update();
}

void CSkinUIDialog::SetData(std::unique_ptr<UIDataBase> record) {
    data_ = std::move(record);
}

void CSkinUIDialog::OnShown() {
    CDialogBase::OnShown();
    if (LinkedDialog)
        LinkedDialog->MoveGroupBy(0, 0);
}

void CSkinUIDialog::PaintContent(ui::Canvas& canvas) {
    // Nothing is painted when a subclass turns the background off or no image is set.
    if (!ShouldPaintBackground() || background_.IsNull())
        return;
    // One pixel beyond each edge, so no seam shows against the frame after scaling.
    const ui::Size size = Extent();
    // For example, a 300 x 120 content draws the image at (-1, -1), 302 x 122 in size.
    canvas.DrawImage(ui::RectF{-1, -1, static_cast<double>(size.width + 2), static_cast<double>(size.height + 2)},
                     background_);
}

void CSkinUIDialog::OnResized() {
    if (LinkedDialog)
        LinkedDialog->MoveGroupBy(0, 0);
}

void CSkinUIDialog::PaintWindow(ui::Canvas& canvas) {
    PaintContent(canvas);
}

void CSkinUIDialog::OnWindowResized() {
    OnResized();
}
