#pragma once

#include "ui/Canvas.h"

#include <QImage>
#include <QPainter>

#include <memory>

// A canvas over a QPainter of its own: a window's paint, or an image being rendered offscreen.
class QtCanvas : public ui::Canvas {
public:
    // Paints onto `device`, which must outlive the canvas.
    explicit QtCanvas(QPaintDevice* device);
    // Paints onto `image` (which may share another image's pixels), keeping it until the painter
    // has ended.
    explicit QtCanvas(std::unique_ptr<QImage> image);
    ~QtCanvas() override;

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
    std::unique_ptr<QImage> image_;  // ends after the painter
    QPainter painter_;
};
