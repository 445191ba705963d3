#pragma once

#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/SkinFont.h"

#include <cstdint>
#include <string>

namespace ui {

// What a window paints with: images and text over a transparent surface of premultiplied ARGB
// pixels. The toolkit makes one for each paint of a window, or over an Image to render offscreen.
// Coordinates are the window's (or, after Translate, a control's) logical pixels.
class Canvas {
public:
    virtual ~Canvas() = default;

    // Draws the `source` rectangle of `image` (image pixels) scaled into `target`, smoothly.
    virtual void DrawImage(const RectF& target, const Image& image, const RectF& source) = 0;
    // Draws `text` in `box` with `font` and `argb`, placed and wrapped by `flags` (ui::TextFlag).
    virtual void PaintText(const Rect& box,
                           const std::string& text,
                           const Font& font,
                           std::uint32_t argb,
                           int flags) = 0;
    // Blends every later drawing with this constant opacity, 0..1.
    virtual void SetOpacity(double opacity) = 0;
    // Edges that fall between pixels are blended instead of rounded.
    virtual void SetAntialiasing(bool on) = 0;
    // Moves the origin; later drawing is clipped to `clip` (in the moved coordinates) as well.
    virtual void Translate(const Point& by) = 0;
    virtual void ClipTo(const Rect& clip) = 0;
    // Keeps and restores the origin, the clip, the opacity and the antialiasing.
    virtual void Save() = 0;
    virtual void Restore() = 0;

    // The whole image scaled into `target`.
    void DrawImage(const RectF& target, const Image& image) {
        DrawImage(target, image, RectF{0, 0, static_cast<double>(image.Width()), static_cast<double>(image.Height())});
    }
};

}  // namespace ui
