#pragma once

// GDI+ as the Win32 side of the window seam uses it: the headers in the order they need, and the
// conversions between the window layer's types and GDI+'s.

#include <objidl.h>
#include <windows.h>
// GDI+'s headers use min and max unqualified.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/SkinFont.h"

#include <memory>
#include <string>

// A GDI+ bitmap over the image's own pixels (premultiplied ARGB, the layout of PixelFormat32bppPARGB),
// valid while `image` lives and is not resized.
std::unique_ptr<Gdiplus::Bitmap> WrapImage(const ui::Image& image);

// The GDI+ font for `font`: its face when installed, else the first installed family that draws
// Chinese text (a Windows face or, under wine, WenQuanYi Micro Hei), else the generic sans serif.
std::unique_ptr<Gdiplus::Font> MakeGdiplusFont(const ui::Font& font);

// How text with `flags` (ui::TextFlag) lies in its box.
void SetTextFormat(Gdiplus::StringFormat& format, int flags);

inline Gdiplus::RectF ToRectF(const ui::RectF& rect) {
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(rect.x), static_cast<Gdiplus::REAL>(rect.y),
                          static_cast<Gdiplus::REAL>(rect.width), static_cast<Gdiplus::REAL>(rect.height));
}
