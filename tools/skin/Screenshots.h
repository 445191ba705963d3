#pragma once

#include "ui/Image.h"

#include <string>

// Writes `image` as the PNG file `name` in `folder` (made when missing) and says so on standard
// output; false when it could not.
bool SavePicture(const ui::Image& image, const std::string& folder, const char* name);

// Renders what a player sees into `folder` (offscreen is fine): the window group, the group with
// the quit question over it, a one-button and a two-button message box, and the progress bar at
// 30 %. Returns false when a picture cannot be made or written.
bool RenderScreenshots(const std::string& folder);
