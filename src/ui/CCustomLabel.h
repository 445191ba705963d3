#pragma once

#include "ui/CSkinControl.h"
#include "ui/SkinFont.h"

#include <cstdint>
#include <string>

// Where a label's text lies along one axis.
enum class SkinAlign : int {
    Near = 0,  // left or top
    Centre = 1,
    Far = 2,  // right or bottom
};

// A text label drawn with the skin's font settings, without a background of its own: the owner's
// painting shows through around the glyphs. The owner writes the fields and sets the text.
class CCustomLabel : public CSkinControl {
public:
    explicit CCustomLabel(CDialogBase* owner);
    ~CCustomLabel() override;

    std::string FontFace = "宋体";
    // Em size before scaling, in FontUnit.
    int FontSize = 10;
    SkinFontStyle FontStyle = kFontRegular;
    SkinFontUnit FontUnit = SkinFontUnit::Pixel;
    // ARGB, alpha in the top byte.
    uint32_t TextColor = 0xFFFFFFFF;
    SkinAlign HAlign = SkinAlign::Near;
    SkinAlign VAlign = SkinAlign::Near;

    // Set for a text that must never be cut (a question): its lines are balanced, so the last one
    // is never a stray character, and the font steps down, to two thirds of FontSize at most,
    // while the text is taller than the label.
    bool FitText = false;

    // Sets the text (UTF-8) and repaints the label.
    void SetTextAndRedraw(const std::string& text);
    const std::string& Text() const { return text_; }

    // The label's font at `scale`, before any fitting.
    ui::Font SkinFont(float scale) const;
    // The alignment and wrapping flags (ui::TextFlag) the text is drawn with.
    int TextFlags() const;
    // The font and the rectangle (label coordinates) the text is drawn with.
    ui::Font DrawnFont() const;
    ui::Rect DrawnRect() const;

    void Paint(ui::Canvas& canvas) const override;

private:
    ui::Rect DrawnRect(const ui::Font& font) const;

    std::string text_;
};

// Text flags for the skin's alignments.
int SkinAlignment(SkinAlign horizontal, SkinAlign vertical);
