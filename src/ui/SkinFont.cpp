/*
 * Converts skin font settings into whole-pixel fonts at a fixed 96 dpi, and leaves the measuring
 * of wrapped text to the toolkit.
 */
#include "ui/SkinFont.h"

#include "ui/Toolkit.h"

#include <algorithm>
#include <cmath>

namespace {

double DesignPixelsPerUnit(SkinFontUnit unit) {
    switch (unit) {
        case SkinFontUnit::Point:
            return 96.0 / 72.0;
        case SkinFontUnit::Inch:
            return 96.0;
        case SkinFontUnit::Document:
            return 96.0 / 300.0;
        case SkinFontUnit::Millimetre:
            return 96.0 / 25.4;
        default:
            // World, DisplayUnit, Pixel and any unlisted value count one unit as one pixel.
            return 1.0;
    }
}

}  // namespace

ui::Font MakeSkinFont(const std::string& face, int size, SkinFontStyle style, SkinFontUnit unit, float scale) {
    // For example, 9 points at scale 1.0 gives 9 × 96 / 72 = 12 pixels. lround rounds halves away
    // from zero, and max keeps tiny or negative results at 1.
    const double pixels = size * DesignPixelsPerUnit(unit) * static_cast<double>(scale);
    return ui::Font{face, std::max(1, static_cast<int>(std::lround(pixels))), style};
}

int WrappedTextHeight(const ui::Font& font, int width, int flags, const std::string& text) {
    return toolkit::TextExtent(font, text, width, flags).height;
}
