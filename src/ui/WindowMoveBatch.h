#pragma once

#include "ui/Geometry.h"
#include "ui/Toolkit.h"

#include <vector>

class CDialogBase;

// The new positions of a window group, gathered first and then applied together in one batch of
// the toolkit, so every window of the group moves by the same step and none is left behind.
class WindowMoveBatch {
public:
    // Adds `window` at `position` (screen coordinates, size and stacking kept). A null window
    // (one that does not exist yet) is left out.
    void Add(CDialogBase* window, const ui::Point& position);
    // Moves every window that is not already at its position.
    void Apply();

private:
    std::vector<toolkit::WindowMove> moves_;
};
