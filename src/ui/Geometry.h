/*
 * Plain value types for positions and extents, with defaulted member-wise equality. A Rect keeps
 * its top-left corner plus width and height, and derives its far edges as x + width and y +
 * height. Any rectangle whose width or height is not positive counts as empty. United and
 * Intersected return results in the same form, while RectF carries fractional edges for blended
 * drawing.
 */
#pragma once

// Points, sizes and rectangles of the window layer, in logical pixels. Rectangles are half-open:
// Right() and Bottom() are the first column and row outside.

namespace ui {

struct Point {
    int x = 0;
    int y = 0;

    friend bool operator==(const Point&, const Point&) = default;
    Point operator+(const Point& other) const { return {x + other.x, y + other.y}; }
    Point operator-(const Point& other) const { return {x - other.x, y - other.y}; }
};

struct Size {
    int width = 0;
    int height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    Rect() = default;
    Rect(int left, int top, int w, int h) : x(left), y(top), width(w), height(h) {}
    Rect(const Point& topLeft, const Size& size) : x(topLeft.x), y(topLeft.y), width(size.width), height(size.height) {}

    friend bool operator==(const Rect&, const Rect&) = default;

    int Left() const { return x; }
    int Top() const { return y; }
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    Point TopLeft() const { return {x, y}; }
    // Integer division truncates, so Rect(0, 0, 5, 3) has its centre at (2, 1).
    Point Centre() const { return {x + width / 2, y + height / 2}; }
    ui::Size Extent() const { return {width, height}; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    // The far edges are excluded: Rect(0, 0, 10, 10) holds (9, 9) but not (10, 0).
    bool Contains(const Point& point) const {
        return point.x >= x && point.x < Right() && point.y >= y && point.y < Bottom();
    }
    Rect Translated(int dx, int dy) const { return {x + dx, y + dy, width, height}; }
    Rect Translated(const Point& by) const { return Translated(by.x, by.y); }
    // The smallest rectangle holding both; an empty rectangle adds nothing.
    Rect United(const Rect& other) const;
    Rect Intersected(const Rect& other) const;
};

inline Rect Rect::United(const Rect& other) const {
    // Empty inputs are handled first, so a zero-sized rectangle at a distant origin cannot stretch
    // the union.
    if (other.IsEmpty())
        return *this;
    if (IsEmpty())
        return other;
    const int left = x < other.x ? x : other.x;
    const int top = y < other.y ? y : other.y;
    const int right = Right() > other.Right() ? Right() : other.Right();
    const int bottom = Bottom() > other.Bottom() ? Bottom() : other.Bottom();
    // For example, Rect(0, 0, 10, 10) with Rect(5, 5, 10, 10) gives right and bottom 15, so the
    // result is Rect(0, 0, 15, 15).
    return {left, top, right - left, bottom - top};
}

inline Rect Rect::Intersected(const Rect& other) const {
    const int left = x > other.x ? x : other.x;
    const int top = y > other.y ? y : other.y;
    const int right = Right() < other.Right() ? Right() : other.Right();
    const int bottom = Bottom() < other.Bottom() ? Bottom() : other.Bottom();
    // Disjoint or merely touching rectangles give the default empty Rect at (0, 0). For example,
    // Rect(0, 0, 5, 5) and Rect(5, 0, 5, 5) meet with right equal to left, both 5.
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

// A rectangle with fractional edges, for drawing that blends partly covered pixels.
struct RectF {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

}  // namespace ui
