#pragma once

#include "ui/Image.h"
#include "ui/NativeWindow.h"

#include <windows.h>

#include <map>

// A toolkit window on Win32: a borderless layered popup whose every pixel comes from the window
// layer's painting, drawn with GDI+ into a 32-bit premultiplied DIB and handed to the screen with
// UpdateLayeredWindow (per-pixel alpha, the constant alpha on top). Clicks on fully transparent
// pixels reach the windows beneath. Records posted from other threads travel as
// WM_PROGRESS_STATE messages (WM_USER + 100) carrying the record in lParam; the window frees each
// one it handles and, when it is destroyed, those still queued.
class Win32Window : public ui::NativeWindow {
public:
    static constexpr UINT kPostedMessage = WM_USER + 100;

    Win32Window(ui::WindowEvents& events, const ui::WindowOptions& options);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    HWND Handle() const { return hwnd_; }

    ui::Rect Geometry() const override;
    void SetGeometry(const ui::Rect& geometry) override;
    void Show() override;
    void ShowNormal() override;
    void ShowMinimized() override;
    void Hide() override;
    bool IsVisible() const override;
    bool IsIconified() const override;
    void Raise() override;
    void Lower() override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    void SetOwner(ui::NativeWindow* owner) override;
    void SetConstantAlpha(int alpha) override;
    int ConstantAlpha() const override { return alpha_; }
    void SetShape(const ui::Image& artwork, const ui::Rect& visible) override;
    void Update() override;
    void RequestClose() override;
    void StartTimer(int timerId, int periodMs) override;
    void StopTimer(int timerId) override;
    int TimerPeriod(int timerId) const override;
    void Post(int code, std::unique_ptr<ui::Posted> record) override;

    // Paints the window now and hands the picture to the screen.
    void Present();

private:
    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Mouse(ui::MouseEvent::Kind kind, LPARAM lParam, bool leftButton, bool leftHeld);
    void DropQueuedRecords();

    ui::WindowEvents& events_;
    HWND hwnd_ = nullptr;
    bool acceptsFocus_;
    int alpha_ = 255;
    ui::Rect visible_;  // empty: all of the window
    bool repaintPosted_ = false;
    bool trackingLeave_ = false;
    std::map<int, int> timers_;  // id -> period
};
