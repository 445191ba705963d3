/*
 * Turns the primary screen's dpi and width into one scale factor, computed once and cached, and
 * multiplies design-pixel measures and rectangles by it with truncation. The overloads that take a
 * factor scale without querying the screen.
 */
#include "ui/UiScale.h"

#include "ui/Toolkit.h"

float ComputeUiScale(double logicalDpi, int screenWidth) {
    float factor = 1.0f;
    if (logicalDpi != 96.0) {
        factor = static_cast<float>(logicalDpi / 96.0);
    } else if (screenWidth < 757 || screenWidth > 1920) {
        // At 96 dpi a 2560-wide screen gives 2560 / 1920 ≈ 1.333, and a 640-wide one gives 0.333.
        factor = static_cast<float>(screenWidth) / 1920.0f;
    }
    return factor > 0.0f ? factor : 1.0f;
}

float GetUiScale() {
    // A value of 0 marks "not yet computed". ComputeUiScale never returns 0 or less, so the screen
    // is queried only once.
    static float cached = 0.0f;
    if (cached == 0.0f) {
        const toolkit::Screen screen = toolkit::PrimaryScreen();
        cached = ComputeUiScale(screen.logicalDpi, screen.geometry.width);
    }
    return cached;
}

int ScaleDesignPixels(int designPixels, float factor) {
    return static_cast<int>(static_cast<float>(designPixels) * factor);
}

int Scaled(int designPixels) {
    return ScaleDesignPixels(designPixels, GetUiScale());
}

ui::Rect ScaledRect(int left, int top, int right, int bottom) {
    return ScaledRect(left, top, right, bottom, GetUiScale());
}

ui::Rect ScaledRect(int left, int top, int right, int bottom, float factor) {
    const int x = ScaleDesignPixels(left, factor);
    const int y = ScaleDesignPixels(top, factor);
    // Scaling the right and bottom edges, rather than the width and height, keeps neighbouring
    // rectangles touching. With factor 1.5, left 1 and right 2 give x 1 and right 3, so the width
    // is 2.
    return ui::Rect(x, y, ScaleDesignPixels(right, factor) - x, ScaleDesignPixels(bottom, factor) - y);
}
