/*
 * Draws a window wholly from one PNG loaded at construction. RedrawLayered scales the PNG into a
 * layer image, sets the window's alpha, size and shape from that layer, and asks for a repaint;
 * PaintWindow only copies the layer. A resize comes back through OnWindowResized and OnResized
 * into RedrawLayered. PlaceChild puts child windows over the artwork together with the artwork's
 * matching pixels.
 */
#include "ui/CLayeredBackgroundDialog.h"

#include "ui/PngResources.h"
#include "ui/Toolkit.h"
#include "ui/UiScale.h"

CLayeredBackgroundDialog::CLayeredBackgroundDialog(int pngId, CDialogBase* owner, ui::WindowOptions options)
    : CDialogBase(owner, options), PngId(pngId), image_(LoadPngResource(pngId)) {
    Width = Scaled(image_.Width());
    Height = Scaled(image_.Height());
}

CLayeredBackgroundDialog::~CLayeredBackgroundDialog() = default;

void CLayeredBackgroundDialog::RedrawLayered() {
    // If Resize below reports the resize at once, OnResized calls back in here; the flag makes
    // that nested call return.
    if (redrawing_)
        return;
    redrawing_ = true;

    layer_ = ui::Image(Width, Height);
    if (!layer_.IsNull()) {
        const std::unique_ptr<ui::Canvas> canvas = toolkit::CanvasOn(layer_);
        canvas->DrawImage(ui::RectF{0, 0, static_cast<double>(Width), static_cast<double>(Height)}, image_);
    }
    Native().SetConstantAlpha(Alpha);
    Resize(ui::Size{Width, Height});
    // The outline stays irregular also where no compositor blends the transparent pixels.
    Native().SetShape(layer_, ui::Rect());
    Update();

    redrawing_ = false;
}

void CLayeredBackgroundDialog::OnMoved() {}

void CLayeredBackgroundDialog::OnResized() {
    RedrawLayered();
}

void CLayeredBackgroundDialog::PlaceChild(CDialogBase* child) {
    const ui::Rect area = child->PlacementIn(Extent());
    child->SetGeometry(area.Translated(Pos()));
    // The artwork's own pixels under the child: the same rectangle without the scale factor.
    const float scale = GetUiScale();
    // Truncates: at scale 1.5, an area at x 417 with width 100 reads the artwork from x 278 with
    // width 66.
    const auto unscaled = [scale](int length) { return static_cast<int>(static_cast<float>(length) / scale); };
    child->SetBackgroundImage(
        LoadPngRegion(PngId, unscaled(area.x), unscaled(area.y), unscaled(area.width), unscaled(area.height)));
}

void CLayeredBackgroundDialog::PaintWindow(ui::Canvas& canvas) {
    if (layer_.IsNull())
        return;
    canvas.DrawImage(ui::RectF{0, 0, static_cast<double>(layer_.Width()), static_cast<double>(layer_.Height())},
                     layer_);
}

void CLayeredBackgroundDialog::OnWindowMoved() {
    OnMoved();
}

void CLayeredBackgroundDialog::OnWindowResized() {
    OnResized();
}

void CLayeredBackgroundDialog::OnLeftButtonDown() {
    Raise();
}
