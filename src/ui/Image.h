#pragma once

#include "ui/Geometry.h"

#include <cstdint>
#include <vector>

namespace ui {

// A bitmap of premultiplied 32-bit ARGB pixels (alpha in the top byte), rows top to bottom, as
// the artwork is decoded and as windows are drawn. A null image has size 0 x 0. Copies are deep.
class Image {
public:
    Image() = default;
    // Fully transparent.
    Image(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    ui::Size Extent() const { return {width_, height_}; }
    bool IsNull() const { return width_ <= 0 || height_ <= 0; }

    // The pixel at (x, y); 0 (transparent) outside the image.
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t argb);
    void Fill(std::uint32_t argb);
    std::uint32_t* Bits() { return pixels_.data(); }
    const std::uint32_t* Bits() const { return pixels_.data(); }

    // A copy of `area` (image pixels), of the area's size; what lies outside the image is transparent.
    Image Copy(const Rect& area) const;

    friend bool operator==(const Image&, const Image&) = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

inline int AlphaOf(std::uint32_t argb) {
    return static_cast<int>(argb >> 24);
}

}  // namespace ui
