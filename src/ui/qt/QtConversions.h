#pragma once

// Between the window layer's toolkit-free types and Qt's, for the Qt side of the seam (and the
// tests that look at what Qt draws).

#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/SkinFont.h"

#include <QFont>
#include <QImage>
#include <QRect>

// The family that draws every Chinese glyph on this system; it ends every font's family list, so
// a face that is not installed (the artwork's "宋体", "微软雅黑") never leaves a glyph missing.
inline constexpr const char* kFallbackFontFamily = "WenQuanYi Micro Hei";

QFont ToQFont(const ui::Font& font);
int ToQtTextFlags(int flags);

inline QRect ToQRect(const ui::Rect& rect) {
    return QRect(rect.x, rect.y, rect.width, rect.height);
}
inline ui::Rect FromQRect(const QRect& rect) {
    return ui::Rect(rect.x(), rect.y(), rect.width(), rect.height());
}
inline QRectF ToQRectF(const ui::RectF& rect) {
    return QRectF(rect.x, rect.y, rect.width, rect.height);
}

// A QImage over the image's own pixels, valid while `image` lives and is not resized.
QImage WrapImage(const ui::Image& image);
QImage WrapImage(ui::Image& image);
// A copy in premultiplied ARGB.
ui::Image FromQImage(const QImage& image);
