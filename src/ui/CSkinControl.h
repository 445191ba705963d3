#pragma once

#include "ui/Canvas.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

class CDialogBase;

// An owner-drawn control: a rectangle of its dialog's window that paints itself over whatever the
// dialog painted beneath it. The dialog keeps its controls in creation order, paints them in that
// order and hands the mouse to the topmost one under the cursor that takes it. The control does
// not own its dialog; it must be destroyed before it. User-interface thread only.
class CSkinControl {
public:
    explicit CSkinControl(CDialogBase* owner);
    virtual ~CSkinControl();
    CSkinControl(const CSkinControl&) = delete;
    CSkinControl& operator=(const CSkinControl&) = delete;

    CDialogBase* Owner() const { return owner_; }
    // The control's place in its dialog's window.
    ui::Rect Geometry() const { return geometry_; }
    void SetGeometry(const ui::Rect& geometry);
    int Width() const { return geometry_.width; }
    int Height() const { return geometry_.height; }
    // The control's own rectangle: (0, 0) and its size.
    ui::Rect LocalRect() const { return {0, 0, geometry_.width, geometry_.height}; }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Paints the control again, soon (its dialog's window repaints).
    void Update();

    // Paints the control at (0, 0), clipped to its rectangle.
    virtual void Paint(ui::Canvas& canvas) const = 0;
    // The control as it paints itself alone, over transparency, for tests and pictures.
    ui::Image Render() const;

    // Mouse input, for controls that take it (buttons). The dialog captures the mouse for the
    // control that took the press until the release; `inside` says whether the cursor is over it.
    virtual bool TakesMouse() const { return false; }
    virtual void MousePressed() {}
    virtual void MouseReleased(bool /*inside*/) {}
    virtual void MouseMoved() {}
    virtual void MouseEntered() {}
    virtual void MouseLeft() {}

private:
    CDialogBase* owner_;
    ui::Rect geometry_;
    bool visible_ = true;
};
