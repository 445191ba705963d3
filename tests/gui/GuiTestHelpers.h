#pragma once

// Helpers for driving the skinned windows in tests, on the Qt side of the window seam: answering
// modal boxes from a zero-delay timer, clicking and dragging with synthetic mouse events on the
// windows' Qt widgets, pictures as QImages, and a stand-in foreground window.

#include "ui/CDialogBase.h"
#include "ui/CSkinControl.h"
#include "ui/CSkinDialog.h"
#include "ui/CSkinMessageBox.h"
#include "ui/SkinMessageBox.h"
#include "ui/qt/QtConversions.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace guitest {

// The Qt widget that shows `dialog`.
inline QWidget* WidgetOf(CDialogBase& dialog) {
    return dynamic_cast<QWidget*>(&dialog.Native());
}

// What a window or a control paints, as a QImage (premultiplied ARGB), for pixel checks.
inline QImage Picture(CDialogBase& dialog) {
    return WrapImage(dialog.Render()).copy();
}
inline QImage Picture(const CSkinControl& control) {
    return WrapImage(control.Render()).copy();
}
inline QImage Picture(const ui::Image& image) {
    return WrapImage(image).copy();
}
inline QPoint ToQPoint(const ui::Point& point) {
    return QPoint(point.x, point.y);
}

// Runs `action` once `ready` returns true, checked by a zero-interval timer from whatever event
// loop runs next (a modal box's, the host window's), so a test can act inside a call that waits.
inline void WhenReady(std::function<bool()> ready, std::function<void()> action) {
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, action] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

// The box shown now: the last one opened, when it is visible.
inline CSkinDialog* ShownBox() {
    const auto& boxes = OpenSkinMessageBoxes();
    return !boxes.empty() && boxes.back()->IsVisible() ? boxes.back() : nullptr;
}

// Runs `action` with the frame of the next skinned message box as soon as it is shown (other
// than `notThis`).
inline void WhenBoxOpens(std::function<void(CSkinDialog&)> action, const CSkinDialog* notThis = nullptr) {
    auto openBox = [notThis]() -> CSkinDialog* {
        CSkinDialog* frame = ShownBox();
        return frame && frame != notThis ? frame : nullptr;
    };
    WhenReady([openBox] { return openBox() != nullptr; }, [openBox, action] { action(*openBox()); });
}

inline CSkinMessageBox& MessageBoxOf(CSkinDialog& frame) {
    return *dynamic_cast<CSkinMessageBox*>(frame.Content());
}

// A real click on `control`'s centre through its window's Qt widget.
inline void MouseClick(CSkinControl& control) {
    const ui::Rect place = control.Geometry();
    QTest::mouseClick(WidgetOf(*control.Owner()), Qt::LeftButton, Qt::NoModifier,
                      QPoint(place.x + place.width / 2, place.y + place.height / 2));
}

// Sends one mouse event to `window`'s widget at `local`, `global` being where that lies on screen.
inline void SendMouse(QWidget* window,
                      QEvent::Type type,
                      const QPoint& local,
                      Qt::MouseButton changed,
                      Qt::MouseButtons held) {
    const QPointF global = window->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), QPointF(local), global, changed, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

// Presses the left button on `window` at `local`, moves the cursor by `delta` in two steps and
// releases it there, as a player drags a window.
inline void Drag(CDialogBase& dialog, const QPoint& local, const QPoint& delta) {
    QWidget* window = WidgetOf(dialog);
    const QPoint start = window->mapToGlobal(local);
    auto send = [window](QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF localPos = window->mapFromGlobal(QPointF(global));
        QMouseEvent event(type, localPos, localPos, QPointF(global), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    const QPoint half(delta.x() / 2, delta.y() / 2);
    send(QEvent::MouseMove, start + half, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + delta, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + delta, Qt::LeftButton, Qt::NoButton);
}

// Stands in for the edition's foreground window: placed 200 design pixels right of the
// background's corner, it keeps the artwork it is handed.
class StandInForeground : public CDialogBase {
public:
    explicit StandInForeground(CDialogBase* owner) : CDialogBase(owner) { InsetLeft = 200; }
    void SetBackgroundImage(const ui::Image& image) override { Artwork = image; }
    ui::Image Artwork;
};

}  // namespace guitest
