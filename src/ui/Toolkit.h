#pragma once

// What the window layer asks of its toolkit besides windows: the artwork, text measures, the
// screen, nested event loops and moving several windows at once. Declared here, implemented once
// per toolkit (ui/qt/ on Linux, ui/win32/ on Windows), picked by the build as platform/ picks
// its backend. User-interface thread only.

#include "ui/Canvas.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/NativeWindow.h"
#include "ui/SkinFont.h"

#include <memory>
#include <span>
#include <string>

namespace toolkit {

// The toolkit for the process's lifetime; `argc` and `argv` as main received them. Made once,
// before any window, by the program's entry point.
class Session {
public:
    virtual ~Session() = default;
};
// `applicationName` is the window class desktops match to the desktop entry.
std::unique_ptr<Session> StartSession(int& argc, char** argv, const std::string& applicationName);

std::unique_ptr<ui::NativeWindow> CreateNativeWindow(ui::WindowEvents& events, const ui::WindowOptions& options);

// A canvas over `image`, for rendering windows offscreen; `image` must outlive it.
std::unique_ptr<ui::Canvas> CanvasOn(ui::Image& image);

// The launcher's PNG artwork number `resourceId`, decoded to premultiplied ARGB; a null image when
// there is no such resource or it does not decode.
ui::Image DecodePngResource(int resourceId);

// `image` encoded as PNG; false when it cannot be.
bool EncodePng(const ui::Image& image, std::string& bytes);

// The size `text` takes in `font`, in a box `width` pixels wide (unbounded height) with `flags`.
ui::Size TextExtent(const ui::Font& font, const std::string& text, int width, int flags);

// The launcher's icon, `size` pixels square, as PNG bytes; empty when the toolkit carries no such
// picture (an executable's own icon is not one).
std::string IconPngBytes(int size);

struct Screen {
    ui::Rect geometry;  // the primary screen, logical pixels
    double logicalDpi = 96.0;
};
Screen PrimaryScreen();

// Whether a compositing manager blends windows with what lies beneath them.
bool CompositorRunning();

// A nested event loop: Run returns the result given to End, once End is called (from inside the
// loop, by a handler). Events, timers and posted records keep flowing while it runs.
class ModalLoop {
public:
    virtual ~ModalLoop() = default;
    virtual int Run() = 0;
    virtual void End(int result) = 0;
};
std::unique_ptr<ModalLoop> CreateModalLoop();

// Moves several windows in one batch, so none is seen out of place against the others.
struct WindowMove {
    ui::NativeWindow* window;
    ui::Point position;
};
void MoveWindows(std::span<const WindowMove> moves);

}  // namespace toolkit
