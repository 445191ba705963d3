/*
 * Keeps each image as one row-major vector of width times height pixels. Every single-pixel access
 * is checked against the stored size, so reads outside the image give 0 and writes outside are
 * ignored.
 */
#include "ui/Image.h"

#include <algorithm>

namespace ui {

// Negative sizes clamp to 0 and give a null image; every pixel starts at 0, which is transparent.
Image::Image(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u) {}

std::uint32_t Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void Image::SetPixel(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = argb;
}

void Image::Fill(std::uint32_t argb) {
    std::fill(pixels_.begin(), pixels_.end(), argb);
}

Image Image::Copy(const Rect& area) const {
    Image copy(area.width, area.height);
    // Only the part of `area` inside the image is copied into a copy of the area's full size. For
    // example, area (-2, 0, 4, 1) on a 3-wide image cuts (0, 0, 2, 1) and writes it from column 2
    // of the copy.
    const Rect cut = area.Intersected(Rect(0, 0, width_, height_));
    for (int row = 0; row < cut.height; ++row) {
        const auto* from = pixels_.data() + static_cast<std::size_t>(cut.y + row) * static_cast<std::size_t>(width_) +
                           static_cast<std::size_t>(cut.x);
        std::uint32_t* to = copy.Bits() +
                            static_cast<std::size_t>(cut.y - area.y + row) * static_cast<std::size_t>(copy.width_) +
                            static_cast<std::size_t>(cut.x - area.x);
        std::copy(from, from + cut.width, to);
    }
    return copy;
}

}  // namespace ui
