/*
 * Paints a skin label's text. When FitText is set, DrawnFont shrinks the font until the wrapped
 * text fits the label's height, and DrawnRect narrows the text rectangle to the smallest width
 * that keeps that wrapped height, placed by HAlign.
 */
#include "ui/CCustomLabel.h"

#include "ui/UiScale.h"

#include <algorithm>

CCustomLabel::CCustomLabel(CDialogBase* owner) : CSkinControl(owner) {}

CCustomLabel::~CCustomLabel() = default;

void CCustomLabel::SetTextAndRedraw(const std::string& text) {
    text_ = text;
    Update();
}

int SkinAlignment(SkinAlign horizontal, SkinAlign vertical) {
    int flags = horizontal == SkinAlign::Centre ? ui::AlignHCenter
                : horizontal == SkinAlign::Far  ? ui::AlignRight
                                                : ui::AlignLeft;
    flags |= vertical == SkinAlign::Centre ? ui::AlignVCenter
             : vertical == SkinAlign::Far  ? ui::AlignBottom
                                           : ui::AlignTop;
    return flags;
}

ui::Font CCustomLabel::SkinFont(float scale) const {
    return MakeSkinFont(FontFace, FontSize, FontStyle, FontUnit, scale);
}

int CCustomLabel::TextFlags() const {
    // WordWrap is always set, so the heights measured while fitting match what Paint draws.
    return SkinAlignment(HAlign, VAlign) | ui::WordWrap;
}

ui::Font CCustomLabel::DrawnFont() const {
    ui::Font font = SkinFont(GetUiScale());
    if (!FitText)
        return font;
    // Example: a 15 px font may step down to 10 px; at 1 px the loop never runs.
    const int smallest = std::max(1, font.pixelSize * 2 / 3);
    while (font.pixelSize > smallest && WrappedTextHeight(font, Width(), TextFlags(), text_) > Height())
        --font.pixelSize;
    return font;
}

ui::Rect CCustomLabel::DrawnRect() const {
    return DrawnRect(DrawnFont());
}

ui::Rect CCustomLabel::DrawnRect(const ui::Font& font) const {
    if (!FitText || text_.empty())
        return LocalRect();
    // The narrowest width that keeps the number of lines: every line about as long as the others.
    const int lines = WrappedTextHeight(font, Width(), TextFlags(), text_);
    int narrow = 1;
    int wide = Width();
    // A binary search over widths 1..Width() finds the smallest width whose wrapped height does
    // not exceed the full-width height; it relies on the height never growing as the width grows.
    // Example: a two-line text in a 200 px label might settle at 120 px, which Centre places at x
    // 40.
    while (narrow < wide) {
        const int middle = (narrow + wide) / 2;
        if (WrappedTextHeight(font, middle, TextFlags(), text_) > lines)
            narrow = middle + 1;
        else
            wide = middle;
    }
    ui::Rect drawn = LocalRect();
    if (HAlign == SkinAlign::Centre)
        drawn.x = (Width() - wide) / 2;
    else if (HAlign == SkinAlign::Far)
        drawn.x = Width() - wide;
    drawn.width = wide;
    return drawn;
}

void CCustomLabel::Paint(ui::Canvas& canvas) const {
    // The fitted font is computed once and handed to DrawnRect, so the rectangle is measured with
    // the font that is drawn.
    const ui::Font font = DrawnFont();
    canvas.PaintText(DrawnRect(font), text_, font, TextColor, TextFlags());
}
