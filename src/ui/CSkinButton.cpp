/*
 * Turns the mouse calls its dialog forwards into State changes, each repainting through Update.
 * Paint uses NormalImage in the normal state and HoverImage in both other states, with the caption
 * centred over it.
 */
#include "ui/CSkinButton.h"

#include "ui/PngResources.h"
#include "ui/Toolkit.h"
#include "ui/UiScale.h"

CSkinButton::CSkinButton(CDialogBase* owner) : CSkinControl(owner) {}

CSkinButton::~CSkinButton() = default;

void CSkinButton::SetImages(int normalPngId, int hoverPngId) {
    NormalImage = LoadPngResource(normalPngId);
    HoverImage = LoadPngResource(hoverPngId);
    Update();
}

void CSkinButton::SetText(const std::string& text) {
    text_ = text;
    Update();
}

void CSkinButton::Click() {
    if (Clicked)
        Clicked();
}

void CSkinButton::SetState(int state) {
    State = state;
    Update();
}

void CSkinButton::MousePressed() {
    if (State != kPressed)
        SetState(kPressed);
}

// The state drops to normal before Clicked runs, even when the release is inside, so the hover
// look returns only with the next move.
void CSkinButton::MouseReleased(bool inside) {
    if (State != kNormal)
        SetState(kNormal);
    if (inside)
        Click();
}

void CSkinButton::MouseMoved() {
    if (Tracking == 0)
        Tracking = 1;
    if (State == kNormal)
        SetState(kHovered);
}

void CSkinButton::MouseEntered() {
    // Tracking is reset only when the state changes here; a press in progress leaves both
    // untouched.
    if (State == kNormal) {
        SetState(kHovered);
        Tracking = 0;
    }
}

void CSkinButton::MouseLeft() {
    if (State != kNormal) {
        SetState(kNormal);
        Tracking = 0;
    }
}

void CSkinButton::Paint(ui::Canvas& canvas) const {
    if (NormalImage.IsNull())
        return;
    canvas.DrawImage(ui::RectF{0, 0, static_cast<double>(Width()), static_cast<double>(Height())},
                     State == kNormal ? NormalImage : HoverImage);
    if (text_.empty())
        return;
    const ui::Font font = MakeSkinFont(FontFace, FontSize, FontStyle, FontUnit, GetUiScale());
    const ui::Size extent = toolkit::TextExtent(font, text_, 0, ui::AlignLeft | ui::AlignTop);
    // Integer centring: a 100-wide caption on an 80-wide button starts at x -10 and overhangs both
    // sides.
    const ui::Rect box((Width() - extent.width) / 2, (Height() - extent.height) / 2, extent.width, extent.height);
    canvas.PaintText(box, text_, font, TextColor, ui::AlignLeft | ui::AlignTop);
}
