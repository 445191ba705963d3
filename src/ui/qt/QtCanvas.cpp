/*
 * Implements the window layer's canvas on a QPainter, either over a caller's paint device or over
 * an image the canvas owns. Drawing, opacity, clipping and transforms go straight to the painter,
 * whose save and restore stack carries them.
 */
#include "ui/qt/QtCanvas.h"

#include "ui/qt/QtConversions.h"

#include <QColor>
#include <QString>

QtCanvas::QtCanvas(QPaintDevice* device) : painter_(device) {
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.setRenderHint(QPainter::TextAntialiasing);
}

// The delegating constructor starts the painter on the image before image_ takes ownership. Moving
// the pointer keeps the pixels where they are. Because image_ is declared first, the painter is
// destroyed before the image.
QtCanvas::QtCanvas(std::unique_ptr<QImage> image) : QtCanvas(image.get()) {
    image_ = std::move(image);
}

QtCanvas::~QtCanvas() = default;

void QtCanvas::DrawImage(const ui::RectF& target, const ui::Image& image, const ui::RectF& source) {
    // A null image draws nothing rather than being wrapped.
    if (image.IsNull())
        return;
    painter_.drawImage(ToQRectF(target), WrapImage(image), ToQRectF(source));
}

void QtCanvas::PaintText(const ui::Rect& box,
                         const std::string& text,
                         const ui::Font& font,
                         std::uint32_t argb,
                         int flags) {
    painter_.setFont(ToQFont(font));
    painter_.setPen(QColor::fromRgba(argb));
    painter_.drawText(ToQRect(box), ToQtTextFlags(flags), QString::fromStdString(text));
}

void QtCanvas::SetOpacity(double opacity) {
    painter_.setOpacity(opacity);
}

void QtCanvas::SetAntialiasing(bool on) {
    painter_.setRenderHint(QPainter::Antialiasing, on);
}

void QtCanvas::Translate(const ui::Point& by) {
    painter_.translate(by.x, by.y);
}

void QtCanvas::ClipTo(const ui::Rect& clip) {
    // IntersectClip narrows any clip already set, so nested ClipTo calls only shrink the painted
    // area until Restore.
    painter_.setClipRect(ToQRect(clip), Qt::IntersectClip);
}

void QtCanvas::Save() {
    painter_.save();
}

void QtCanvas::Restore() {
    painter_.restore();
}
