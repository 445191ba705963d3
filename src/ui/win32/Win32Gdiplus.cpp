/*
 * Converts the launcher's fonts, images and text flags into GDI+ objects. MakeGdiplusFont tries
 * the skin's face, then each fallback face in order, then the generic sans serif, building every
 * candidate through FontOf with its style bits mapped by GdiplusStyle. WrapImage hands the image's
 * own pixel buffer to a GDI+ bitmap, and SetTextFormat turns alignment and wrap flags into a
 * StringFormat.
 */
#include "ui/win32/Win32Gdiplus.h"

#include "platform/win32/WideText.h"

namespace {

// Installed faces that draw every Chinese glyph of the launcher, in the order they are tried when
// a skin's face is missing.
const wchar_t* const kFallbackFaces[] = {L"Microsoft YaHei", L"SimSun", L"WenQuanYi Micro Hei"};

// Each launcher style bit adds one GDI+ bit onto regular (zero), so bold plus underline gives
// FontStyleBold | FontStyleUnderline.
int GdiplusStyle(int style) {
    int gdiplus = Gdiplus::FontStyleRegular;
    if (style & kFontBold)
        gdiplus |= Gdiplus::FontStyleBold;
    if (style & kFontItalic)
        gdiplus |= Gdiplus::FontStyleItalic;
    if (style & kFontUnderline)
        gdiplus |= Gdiplus::FontStyleUnderline;
    if (style & kFontStrikeOut)
        gdiplus |= Gdiplus::FontStyleStrikeout;
    return gdiplus;
}

// Returns null when the family is not installed or the font cannot be built, which lets the caller
// move on to the next face; the size is in pixels (UnitPixel), so pixelSize is used as given.
std::unique_ptr<Gdiplus::Font> FontOf(const wchar_t* face, const ui::Font& font) {
    Gdiplus::FontFamily family(face);
    if (family.GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    auto made = std::make_unique<Gdiplus::Font>(&family, static_cast<Gdiplus::REAL>(font.pixelSize),
                                                GdiplusStyle(font.style), Gdiplus::UnitPixel);
    return made->GetLastStatus() == Gdiplus::Ok ? std::move(made) : nullptr;
}

}  // namespace

std::unique_ptr<Gdiplus::Bitmap> WrapImage(const ui::Image& image) {
    // The stride is Width * 4, rows of 32-bit pixels with no padding: an image 100 pixels wide
    // gives 400 bytes per row.
    return std::make_unique<Gdiplus::Bitmap>(image.Width(), image.Height(), image.Width() * 4, PixelFormat32bppPARGB,
                                             reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(image.Bits())));
}

std::unique_ptr<Gdiplus::Font> MakeGdiplusFont(const ui::Font& font) {
    // An empty face goes straight to the fallback faces.
    if (!font.face.empty()) {
        if (auto made = FontOf(platform::Widen(font.face).c_str(), font))
            return made;
    }
    for (const wchar_t* face : kFallbackFaces) {
        if (auto made = FontOf(face, font))
            return made;
    }
    // No status check is made on this last choice, so the caller always gets a font object.
    return std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(),
                                           static_cast<Gdiplus::REAL>(font.pixelSize), GdiplusStyle(font.style),
                                           Gdiplus::UnitPixel);
}

void SetTextFormat(Gdiplus::StringFormat& format, int flags) {
    // Right wins over HCenter when both are set, and neither gives near; the vertical flags below
    // follow the same order with Bottom over VCenter.
    format.SetAlignment((flags & ui::AlignRight)     ? Gdiplus::StringAlignmentFar
                        : (flags & ui::AlignHCenter) ? Gdiplus::StringAlignmentCenter
                                                     : Gdiplus::StringAlignmentNear);
    format.SetLineAlignment((flags & ui::AlignBottom)    ? Gdiplus::StringAlignmentFar
                            : (flags & ui::AlignVCenter) ? Gdiplus::StringAlignmentCenter
                                                         : Gdiplus::StringAlignmentNear);
    // GDI+ wraps by default, so NoWrap is added to the existing flags only when WordWrap is
    // absent.
    if (!(flags & ui::WordWrap))
        format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap);
}
