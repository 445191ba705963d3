/*
 * Each Win32Window owns one layered popup whose picture it rebuilds on request. Update posts at
 * most one private repaint message; when that message is handled, Present has the ui::WindowEvents
 * object paint through a Win32Canvas into a fresh DIB and hands the DIB to UpdateLayeredWindow.
 * After creation the window procedure is swapped for WindowProcedure, which finds the object
 * through GWLP_USERDATA. Mouse, timer, posted-record, close and move or size messages go to the
 * same events object. The destructor kills the timers, swaps the procedure back and frees records
 * still queued before it destroys the window.
 */
#include "ui/win32/Win32Window.h"

#include "ui/win32/Win32Canvas.h"

#include <windowsx.h>

namespace {

constexpr wchar_t kWindowClass[] = L"TolmSkinWindow";
// Asks the window to paint once the messages already queued are handled, so several changes in a
// row cost one picture.
constexpr UINT kRepaintMessage = WM_APP + 1;

// The static initialiser registers the class once per process. The class procedure is
// DefWindowProcW, so messages sent during CreateWindowExW, before the swap, get default handling.
void RegisterWindowClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// A 32-bit top-down DIB section selected into a memory context: what UpdateLayeredWindow takes.
class Surface {
public:
    // A negative height makes the DIB top-down, so row 0 is the top row, the same order as the
    // GDI+ bitmap Present lays over these bits with a positive stride.
    Surface(int width, int height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The previous object is kept because a bitmap still selected into a context cannot be
        // deleted; the destructor selects it back first.
        if (bitmap_)
            old_ = SelectObject(dc_, bitmap_);
        // Bits stays null when CreateDIBSection fails, which Present checks before drawing.
        bits_ = static_cast<std::uint32_t*>(bits);
    }
    ~Surface() {
        if (old_)
            SelectObject(dc_, old_);
        if (bitmap_)
            DeleteObject(bitmap_);
        if (dc_)
            DeleteDC(dc_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HDC Dc() const { return dc_; }
    std::uint32_t* Bits() const { return bits_; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};

}  // namespace

Win32Window::Win32Window(ui::WindowEvents& events, const ui::WindowOptions& options)
    : events_(events), acceptsFocus_(options.acceptsFocus) {
    RegisterWindowClass();
    DWORD exStyle = WS_EX_LAYERED;
    // A tool window stays off the taskbar; an app window gets a taskbar button.
    exStyle |= options.toolWindow ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
    // With WS_EX_NOACTIVATE a click does not take focus from the window the player was in.
    if (!options.acceptsFocus)
        exStyle |= WS_EX_NOACTIVATE;
    // The window starts at size 0 by 0, and Present draws nothing until SetGeometry gives it a
    // size.
    hwnd_ = CreateWindowExW(exStyle, kWindowClass, L"", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd_) {
        // The object pointer is stored before the procedure is swapped, so WindowProcedure finds
        // it from the first message it receives.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProcedure));
    }
}

Win32Window::~Win32Window() {
    if (!hwnd_)
        return;
    for (const auto& [id, period] : timers_)
        KillTimer(hwnd_, static_cast<UINT_PTR>(id));
    // Going back to DefWindowProcW first means the messages DestroyWindow sends never reach this
    // object while it is being destroyed.
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    // Records still queued would no longer reach Handle, which is where ownership of them passes
    // on, so they are freed here.
    DropQueuedRecords();
    DestroyWindow(hwnd_);
}

void Win32Window::DropQueuedRecords() {
    MSG message;
    // Only this window's posted-record messages are removed; other messages stay queued.
    while (PeekMessageW(&message, hwnd_, kPostedMessage, kPostedMessage, PM_REMOVE))
        delete reinterpret_cast<ui::Posted*>(message.lParam);
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages that arrive before the pointer is stored get default handling.
    if (!window)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return window->Handle(message, wParam, lParam);
}

void Win32Window::Mouse(ui::MouseEvent::Kind kind, LPARAM lParam, bool leftButton, bool leftHeld) {
    ui::MouseEvent mouse;
    mouse.kind = kind;
    // GET_X_LPARAM keeps the sign, so a captured drag to the left of or above the window gives
    // negative client coordinates.
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    mouse.local = {point.x, point.y};
    ClientToScreen(hwnd_, &point);
    mouse.screen = {point.x, point.y};
    mouse.leftButton = leftButton;
    mouse.leftHeld = leftHeld;
    events_.WindowMouse(mouse);
}

LRESULT Win32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kPostedMessage:
            // lParam holds the pointer that Post released; ownership goes back into a unique_ptr
            // for the events object.
            events_.WindowPosted(static_cast<int>(wParam),
                                 std::unique_ptr<ui::Posted>(reinterpret_cast<ui::Posted*>(lParam)));
            return 0;
        case kRepaintMessage:
            // The flag is cleared before painting, so an Update made during painting posts a fresh
            // repaint.
            repaintPosted_ = false;
            Present();
            return 0;
        case WM_TIMER:
            events_.WindowTimer(static_cast<int>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
            // Capture keeps sending moves and the release to this window while a drag leaves it.
            SetCapture(hwnd_);
            Mouse(ui::MouseEvent::Press, lParam, true, true);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd_)
                ReleaseCapture();
            Mouse(ui::MouseEvent::Release, lParam, true, false);
            return 0;
        case WM_MOUSEMOVE:
            // TrackMouseEvent arms a single WM_MOUSELEAVE, so it is armed again on the first move
            // after each leave.
            if (!trackingLeave_) {
                TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd_, 0};
                trackingLeave_ = TrackMouseEvent(&track) != FALSE;
            }
            // A move reports no button change; leftHeld tells whether the left button is down
            // during it.
            Mouse(ui::MouseEvent::Move, lParam, false, (wParam & MK_LBUTTON) != 0);
            return 0;
        case WM_MOUSELEAVE: {
            trackingLeave_ = false;
            // A leave carries no position, so the event's coordinates stay default.
            ui::MouseEvent mouse;
            mouse.kind = ui::MouseEvent::Leave;
            events_.WindowMouse(mouse);
            return 0;
        }
        case WM_MOUSEACTIVATE:
            // Windows that do not accept focus are not activated by a click.
            return acceptsFocus_ ? MA_ACTIVATE : MA_NOACTIVATE;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            // No key does anything in a launcher window (Escape, Return and Ctrl+Break included).
            return 0;
        case WM_CLOSE:
            // When WindowCloseRequested returns false the window is hidden; in both cases the
            // message is not passed on, so WM_CLOSE never destroys the window.
            if (!events_.WindowCloseRequested())
                ShowWindow(hwnd_, SW_HIDE);
            return 0;
        case WM_WINDOWPOSCHANGED: {
            const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!(position->flags & SWP_NOMOVE))
                events_.WindowMoved();
            if (!(position->flags & SWP_NOSIZE)) {
                // A new size repaints at once, since the picture on screen still has the old size.
                events_.WindowResized();
                Present();
            }
            if (position->flags & SWP_SHOWWINDOW)
                events_.WindowShown();
            return 0;
        }
        case WM_ERASEBKGND:
            // Returning 1 skips the erase; what the window shows comes only from
            // UpdateLayeredWindow.
            return 1;
        default:
            return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

ui::Rect Win32Window::Geometry() const {
    RECT rect = {};
    GetWindowRect(hwnd_, &rect);
    return ui::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void Win32Window::SetGeometry(const ui::Rect& geometry) {
    SetWindowPos(hwnd_, nullptr, geometry.x, geometry.y, geometry.width, geometry.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The picture is made before the window shows, so the first frame on screen is already painted.
void Win32Window::Show() {
    Present();
    ShowWindow(hwnd_, acceptsFocus_ ? SW_SHOW : SW_SHOWNOACTIVATE);
}

void Win32Window::ShowNormal() {
    Present();
    ShowWindow(hwnd_, acceptsFocus_ ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
}

void Win32Window::ShowMinimized() {
    ShowWindow(hwnd_, SW_MINIMIZE);
}

void Win32Window::Hide() {
    ShowWindow(hwnd_, SW_HIDE);
}

bool Win32Window::IsVisible() const {
    return IsWindowVisible(hwnd_) != FALSE;
}

bool Win32Window::IsIconified() const {
    return IsIconic(hwnd_) != FALSE;
}

void Win32Window::Raise() {
    // Windows that do not accept focus are raised without activation and are not brought to the
    // foreground.
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | (acceptsFocus_ ? 0 : SWP_NOACTIVATE));
    if (acceptsFocus_)
        SetForegroundWindow(hwnd_);
}

void Win32Window::Lower() {
    SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Window::SetEnabled(bool enabled) {
    EnableWindow(hwnd_, enabled ? TRUE : FALSE);
}

bool Win32Window::IsEnabled() const {
    return IsWindowEnabled(hwnd_) != FALSE;
}

void Win32Window::SetOwner(ui::NativeWindow* owner) {
    auto* window = dynamic_cast<Win32Window*>(owner);
    // On a top-level window GWLP_HWNDPARENT sets the owner; null, or a window that is not
    // Win32Window, clears it.
    SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(window ? window->hwnd_ : nullptr));
}

void Win32Window::SetConstantAlpha(int alpha) {
    // An unchanged alpha causes no repaint.
    if (alpha_ == alpha)
        return;
    alpha_ = alpha;
    Update();
}

void Win32Window::SetShape(const ui::Image&, const ui::Rect& visible) {
    // The per-pixel alpha already gives every window its outline; outside `visible` nothing is
    // drawn, so those pixels are transparent and let clicks through as well.
    visible_ = visible;
    Update();
}

void Win32Window::Update() {
    // Repaint requests are merged: at most one is queued at a time. The flag is set only when the
    // post succeeds, so after a failed post the next Update tries again.
    if (repaintPosted_)
        return;
    repaintPosted_ = PostMessageW(hwnd_, kRepaintMessage, 0, 0) != FALSE;
}

void Win32Window::Present() {
    const ui::Rect place = Geometry();
    // A zero-sized window, such as one just created, paints nothing.
    if (place.IsEmpty())
        return;
    Surface surface(place.width, place.height);
    if (!surface.Bits())
        return;
    {
        // The GDI+ bitmap lies over the DIB's own bits, so everything drawn lands in what
        // UpdateLayeredWindow reads.
        Gdiplus::Bitmap bitmap(place.width, place.height, place.width * 4, PixelFormat32bppPARGB,
                               reinterpret_cast<BYTE*>(surface.Bits()));
        Gdiplus::Graphics graphics(&bitmap);
        // Starting fully transparent leaves every pixel the painting does not touch transparent
        // and lets clicks through it.
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        Win32Canvas canvas(graphics);
        if (!visible_.IsEmpty())
            canvas.ClipTo(visible_);
        // The canvas is declared after the graphics and destroyed before it, as Win32Canvas
        // requires; the inner block ends all GDI+ drawing before the DIB is handed on.
        events_.WindowPainted(canvas);
    }
    // Painting may have moved or resized the window (the host's first paint places the group): the
    // picture keeps the window where it is now, and one of another size waits for the next paint.
    if (Geometry().Extent() != place.Extent()) {
        Update();
        return;
    }
    SIZE size = {place.width, place.height};
    POINT source = {0, 0};
    // Every premultiplied pixel is scaled by alpha_ on top of its own alpha: a constant alpha of
    // 128 shows an opaque pixel at about half strength.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(alpha_), AC_SRC_ALPHA};
    // A null destination position keeps the window where it is; only the picture and its size
    // change.
    UpdateLayeredWindow(hwnd_, nullptr, nullptr, &size, surface.Dc(), &source, 0, &blend, ULW_ALPHA);
}

void Win32Window::RequestClose() {
    // SendMessageW runs the WM_CLOSE handling before this call returns.
    SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void Win32Window::StartTimer(int timerId, int periodMs) {
    // Starting an id that is already running replaces its period, both in the system timer and in
    // timers_.
    SetTimer(hwnd_, static_cast<UINT_PTR>(timerId), static_cast<UINT>(periodMs), nullptr);
    timers_[timerId] = periodMs;
}

void Win32Window::StopTimer(int timerId) {
    KillTimer(hwnd_, static_cast<UINT_PTR>(timerId));
    timers_.erase(timerId);
}

int Win32Window::TimerPeriod(int timerId) const {
    const auto found = timers_.find(timerId);
    // An id that is not running gives 0.
    return found == timers_.end() ? 0 : found->second;
}

void Win32Window::Post(int code, std::unique_ptr<ui::Posted> record) {
    // Ownership goes with the message to Handle; when the post fails nothing receives the record,
    // so it is deleted here.
    ui::Posted* raw = record.release();
    if (!PostMessageW(hwnd_, kPostedMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(raw)))
        delete raw;
}
