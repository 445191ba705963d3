/*
 * Wraps the toolkit's PNG decoding, and can cut a rectangle out of the decoded image.
 */
#include "ui/PngResources.h"

#include "ui/Toolkit.h"

ui::Image LoadPngResource(int resourceId) {
    return toolkit::DecodePngResource(resourceId);
}

ui::Image LoadPngRegion(int resourceId, int x, int y, int width, int height) {
    ui::Image image = LoadPngResource(resourceId);
    // A failed decode, or a zero width or height, returns the whole image as decoded.
    if (image.IsNull() || width == 0 || height == 0)
        return image;
    return image.Copy(ui::Rect(x, y, width, height));
}
