#pragma once

#include <string>

// The skin's fonts: a face name, an em size in a unit and style bits, scaled to whole pixels.
// Which installed family draws a face that is missing (the artwork's "宋体", "微软雅黑") is the
// toolkit's business: it always ends the family list with one that has every Chinese glyph.

// Style bits of a skin font; they combine.
enum SkinFontStyle : int {
    kFontRegular = 0,
    kFontBold = 1,
    kFontItalic = 2,
    kFontUnderline = 4,
    kFontStrikeOut = 8,
};

// The unit of a skin font's em size, at 96 dpi; World and DisplayUnit are taken as pixels.
enum class SkinFontUnit : int {
    World = 0,
    DisplayUnit = 1,
    Pixel = 2,
    Point = 3,
    Inch = 4,
    Document = 5,
    Millimetre = 6,
};

namespace ui {

struct Font {
    std::string face;
    int pixelSize = 1;
    int style = kFontRegular;

    friend bool operator==(const Font&, const Font&) = default;
    bool Bold() const { return (style & kFontBold) != 0; }
};

// How text lies in its box; combine one horizontal and one vertical value, and WordWrap to break
// lines at the box's width.
enum TextFlag : int {
    AlignLeft = 0x1,
    AlignRight = 0x2,
    AlignHCenter = 0x4,
    AlignTop = 0x20,
    AlignBottom = 0x40,
    AlignVCenter = 0x80,
    WordWrap = 0x1000,
};

}  // namespace ui

// A font for the skinned controls from their settings: `face`, an em size `size` in `unit`,
// `style`, multiplied by `scale`. Sizes become whole pixels, at least 1.
ui::Font MakeSkinFont(const std::string& face, int size, SkinFontStyle style, SkinFontUnit unit, float scale);

// The height `text` takes in `font` when wrapped at `width` pixels and drawn with `flags`.
int WrappedTextHeight(const ui::Font& font, int width, int flags, const std::string& text);
