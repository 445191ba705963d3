#pragma once

// The seam between the window layer and a toolkit. The dialog classes (CDialogBase and those
// derived from it) are written once against these interfaces; a toolkit (Qt in ui/qt/, Win32 in
// ui/win32/) supplies the windows: borderless top-level windows with per-pixel alpha that the
// layer paints entirely itself, their mouse input, timers and posted records. User-interface
// thread only, except NativeWindow::Post.

#include "ui/Canvas.h"
#include "ui/Geometry.h"

#include <memory>

namespace ui {

// A heap record posted to a window from any thread; the window owns it once it is delivered, and
// a record still queued when the window goes is freed with it.
class Posted {
public:
    virtual ~Posted() = default;
};

struct MouseEvent {
    enum Kind { Press, Release, Move, Leave };
    Kind kind = Move;
    Point local;              // window coordinates
    Point screen;             // screen coordinates
    bool leftButton = false;  // Press and Release: the left button changed
    bool leftHeld = false;    // the left button is down after the event
};

// What a toolkit window tells the dialog it belongs to.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;

    // Paints the whole window onto a transparent canvas of the window's size.
    virtual void WindowPainted(Canvas& canvas) = 0;
    virtual void WindowMouse(const MouseEvent& event) = 0;
    // The player or the system asks to close the window. True refuses.
    virtual bool WindowCloseRequested() = 0;
    virtual void WindowMoved() = 0;
    virtual void WindowResized() = 0;
    virtual void WindowShown() = 0;
    virtual void WindowTimer(int timerId) = 0;
    virtual void WindowPosted(int code, std::unique_ptr<Posted> record) = 0;
};

struct WindowOptions {
    // False for windows that never take the keyboard focus (the background, the host).
    bool acceptsFocus = true;
    // No taskbar entry (the message box's windows).
    bool toolWindow = false;
};

class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    // Position and size in screen coordinates.
    virtual Rect Geometry() const = 0;
    virtual void SetGeometry(const Rect& geometry) = 0;
    virtual void Show() = 0;
    virtual void ShowNormal() = 0;
    virtual void ShowMinimized() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsIconified() const = 0;
    virtual void Raise() = 0;
    virtual void Lower() = 0;
    // A disabled window takes no mouse input.
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    // The window stays above `owner` (null: no owner) and goes with it.
    virtual void SetOwner(NativeWindow* owner) = 0;
    // The constant opacity, 0..255, applied on top of the per-pixel alpha.
    virtual void SetConstantAlpha(int alpha) = 0;
    virtual int ConstantAlpha() const = 0;
    // Only `visible` (window coordinates; empty for all of it) shows and takes the mouse; where no
    // compositor blends transparent pixels, also only the pixels `artwork` (drawn at the window's
    // origin) does not leave fully transparent.
    virtual void SetShape(const Image& artwork, const Rect& visible) = 0;
    // Paints the window again, soon.
    virtual void Update() = 0;
    // Asks the window to close as the player's close would (WindowCloseRequested decides).
    virtual void RequestClose() = 0;
    // A repeating timer: WindowTimer(id) every `periodMs` until stopped; starting a running timer
    // restarts it.
    virtual void StartTimer(int timerId, int periodMs) = 0;
    virtual void StopTimer(int timerId) = 0;
    // The period of a running timer, 0 when it does not run.
    virtual int TimerPeriod(int timerId) const = 0;
    // Any thread: delivers `record` to WindowPosted(code, ...) on the user-interface thread.
    virtual void Post(int code, std::unique_ptr<Posted> record) = 0;
};

}  // namespace ui
