#pragma once

#include "ui/Image.h"

// The launcher's PNG artwork by resource number (see artwork/ArtworkCatalog.h), decoded by the
// toolkit from the program's own resources. Images come back as premultiplied ARGB; a number that
// names no resource, or data that does not decode, gives a null image of size 0 x 0.
ui::Image LoadPngResource(int resourceId);

// The same image, or, when width and height are both non-zero, a copy of that rectangle of it
// (in the image's own pixels).
ui::Image LoadPngRegion(int resourceId, int x, int y, int width, int height);
