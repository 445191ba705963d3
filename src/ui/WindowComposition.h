#pragma once

#include "ui/Geometry.h"
#include "ui/Image.h"

class CDialogBase;

// One picture of a group of windows as the screen shows them: each window's own rendering at its
// place, later ones on top, optionally clipped to the part of the window that is visible. For
// screenshots and for tests that look at what a player sees.
class WindowComposition {
public:
    // `area` is the part of the screen the picture covers.
    explicit WindowComposition(const ui::Rect& area);

    // Draws `window` at its position; `visible` (window coordinates) clips it when not empty.
    void Add(CDialogBase& window, const ui::Rect& visible = ui::Rect());
    const ui::Image& Image() const { return image_; }

private:
    ui::Rect area_;
    ui::Image image_;
};
