/*
 * A control joins its owner's list on construction and leaves it on destruction; with a null owner
 * no dialog tracks it and Update does nothing. Any change repaints the whole owner window.
 */
#include "ui/CSkinControl.h"

#include "ui/CDialogBase.h"
#include "ui/Toolkit.h"

CSkinControl::CSkinControl(CDialogBase* owner) : owner_(owner) {
    if (owner_)
        owner_->AddControl(this);
}

CSkinControl::~CSkinControl() {
    if (owner_)
        owner_->RemoveControl(this);
}

void CSkinControl::SetGeometry(const ui::Rect& geometry) {
    geometry_ = geometry;
    Update();
}

void CSkinControl::SetVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    Update();
}

void CSkinControl::Update() {
    if (owner_)
        owner_->Update();
}

ui::Image CSkinControl::Render() const {
    ui::Image image(geometry_.width, geometry_.height);
    // A null image comes back unpainted.
    if (image.IsNull())
        return image;
    const std::unique_ptr<ui::Canvas> canvas = toolkit::CanvasOn(image);
    canvas->ClipTo(LocalRect());
    Paint(*canvas);
    return image;
}
