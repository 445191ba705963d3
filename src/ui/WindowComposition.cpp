/*
 * Paints each added window's rendering onto one image covering a screen area. The painter is
 * shifted by the window's position minus the area's top-left, so the clip is applied in window
 * coordinates. Each Add paints over what earlier ones drew.
 */
#include "ui/WindowComposition.h"

#include "ui/CDialogBase.h"
#include "ui/Toolkit.h"

WindowComposition::WindowComposition(const ui::Rect& area) : area_(area), image_(area.width, area.height) {}

void WindowComposition::Add(CDialogBase& window, const ui::Rect& visible) {
    const ui::Image rendering = window.Render();
    const std::unique_ptr<ui::Canvas> canvas = toolkit::CanvasOn(image_);
    canvas->Translate(window.Pos() - area_.TopLeft());
    if (!visible.IsEmpty())
        canvas->ClipTo(visible);
    canvas->DrawImage(ui::RectF{0, 0, static_cast<double>(rendering.Width()), static_cast<double>(rendering.Height())},
                      rendering);
}
