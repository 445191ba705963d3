#pragma once

#include "ui/Canvas.h"
#include "ui/win32/Win32Gdiplus.h"

#include <memory>
#include <vector>

// A canvas over GDI+ graphics: a window's 32-bit premultiplied surface, or an image rendered
// offscreen.
class Win32Canvas : public ui::Canvas {
public:
    // Draws with `graphics`, which must outlive the canvas.
    explicit Win32Canvas(Gdiplus::Graphics& graphics);
    // Draws onto `image` through a bitmap over its pixels.
    explicit Win32Canvas(ui::Image& image);
    ~Win32Canvas() override;

    void DrawImage(const ui::RectF& target, const ui::Image& image, const ui::RectF& source) override;
    using ui::Canvas::DrawImage;
    void PaintText(const ui::Rect& box,
                   const std::string& text,
                   const ui::Font& font,
                   std::uint32_t argb,
                   int flags) override;
    void SetOpacity(double opacity) override;
    void SetAntialiasing(bool on) override;
    void Translate(const ui::Point& by) override;
    void ClipTo(const ui::Rect& clip) override;
    void Save() override;
    void Restore() override;

private:
    void Prepare();

    struct State {
        Gdiplus::GraphicsState graphics;
        double opacity;
    };
    std::unique_ptr<Gdiplus::Bitmap> bitmap_;  // ends after the graphics
    std::unique_ptr<Gdiplus::Graphics> own_;
    Gdiplus::Graphics& graphics_;
    double opacity_ = 1.0;
    std::vector<State> saved_;
};
