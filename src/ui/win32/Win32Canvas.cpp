/*
 * Implements the canvas on GDI+, either over a caller's Graphics or over one it owns on a bitmap
 * wrapping an image's pixels. The canvas keeps opacity itself and applies it on each call: through
 * a colour matrix for images and by scaling the brush alpha for text. Save and Restore push and
 * pop opacity together with the GDI+ state.
 */
#include "ui/win32/Win32Canvas.h"

#include "platform/win32/WideText.h"

Win32Canvas::Win32Canvas(Gdiplus::Graphics& graphics) : graphics_(graphics) {
    Prepare();
}

// graphics_ refers to the Graphics this canvas owns, which draws onto a bitmap wrapping `image`'s
// pixels.
Win32Canvas::Win32Canvas(ui::Image& image)
    : bitmap_(WrapImage(image)), own_(std::make_unique<Gdiplus::Graphics>(bitmap_.get())), graphics_(*own_) {
    Prepare();
}

Win32Canvas::~Win32Canvas() = default;

// Both constructors get the same settings; smoothing starts off until SetAntialiasing turns it on.
void Win32Canvas::Prepare() {
    graphics_.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
    graphics_.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics_.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    // Layered windows blend each pixel with what lies beneath: ClearType's coloured edges would show.
    graphics_.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    graphics_.SetSmoothingMode(Gdiplus::SmoothingModeNone);
}

void Win32Canvas::DrawImage(const ui::RectF& target, const ui::Image& image, const ui::RectF& source) {
    if (image.IsNull())
        return;
    const std::unique_ptr<Gdiplus::Bitmap> bitmap = WrapImage(image);
    Gdiplus::ImageAttributes attributes;
    // Edge pixels repeat instead of fading into nothing when the image is stretched.
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    // At full opacity no matrix is set. Below it, the matrix scales only the alpha component, so
    // opacity 0.5 halves each pixel's alpha.
    if (opacity_ < 1.0) {
        Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0},
                                        {0, 1, 0, 0, 0},
                                        {0, 0, 1, 0, 0},
                                        {0, 0, 0, static_cast<Gdiplus::REAL>(opacity_), 0},
                                        {0, 0, 0, 0, 1}}};
        attributes.SetColorMatrix(&matrix);
    }
    // `source` is measured in the image's own pixels (UnitPixel), and `target` in the canvas's
    // transformed coordinates.
    graphics_.DrawImage(bitmap.get(), ToRectF(target), static_cast<Gdiplus::REAL>(source.x),
                        static_cast<Gdiplus::REAL>(source.y), static_cast<Gdiplus::REAL>(source.width),
                        static_cast<Gdiplus::REAL>(source.height), Gdiplus::UnitPixel, &attributes);
}

void Win32Canvas::PaintText(const ui::Rect& box,
                            const std::string& text,
                            const ui::Font& font,
                            std::uint32_t argb,
                            int flags) {
    const std::unique_ptr<Gdiplus::Font> gdiplusFont = MakeGdiplusFont(font);
    Gdiplus::StringFormat format;
    SetTextFormat(format, flags);
    // Alpha is rounded to the nearest value: alpha 255 at opacity 0.5 gives 127.5 + 0.5, which
    // truncates to 128.
    const auto alpha = static_cast<std::uint32_t>(static_cast<double>(argb >> 24) * opacity_ + 0.5);
    Gdiplus::SolidBrush brush(Gdiplus::Color((alpha << 24) | (argb & 0xFFFFFFu)));
    const std::wstring wide = platform::Widen(text);
    graphics_.DrawString(wide.c_str(), static_cast<INT>(wide.size()), gdiplusFont.get(),
                         Gdiplus::RectF(static_cast<Gdiplus::REAL>(box.x), static_cast<Gdiplus::REAL>(box.y),
                                        static_cast<Gdiplus::REAL>(box.width), static_cast<Gdiplus::REAL>(box.height)),
                         &format, &brush);
}

void Win32Canvas::SetOpacity(double opacity) {
    opacity_ = opacity;
}

void Win32Canvas::SetAntialiasing(bool on) {
    graphics_.SetSmoothingMode(on ? Gdiplus::SmoothingModeAntiAlias : Gdiplus::SmoothingModeNone);
}

void Win32Canvas::Translate(const ui::Point& by) {
    graphics_.TranslateTransform(static_cast<Gdiplus::REAL>(by.x), static_cast<Gdiplus::REAL>(by.y));
}

void Win32Canvas::ClipTo(const ui::Rect& clip) {
    graphics_.SetClip(Gdiplus::Rect(clip.x, clip.y, clip.width, clip.height), Gdiplus::CombineModeIntersect);
}

void Win32Canvas::Save() {
    // Opacity is saved beside the GDI+ state because GDI+ does not hold it.
    saved_.push_back({graphics_.Save(), opacity_});
}

void Win32Canvas::Restore() {
    // A Restore without a matching Save does nothing.
    if (saved_.empty())
        return;
    graphics_.Restore(saved_.back().graphics);
    opacity_ = saved_.back().opacity;
    saved_.pop_back();
}
