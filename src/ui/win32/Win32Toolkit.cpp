// The Win32 side of the window seam's free functions (ui/Toolkit.h): GDI+ for pictures and text,
// the program's own resources for the artwork.
#include "ui/Toolkit.h"

#include "ui/win32/Win32Canvas.h"
#include "ui/win32/Win32Gdiplus.h"
#include "ui/win32/Win32ModalLoop.h"
#include "ui/win32/Win32Window.h"

#include "platform/win32/WideText.h"

#include <cstring>
#include <vector>

namespace {

// Keeps COM (apartment-threaded) and GDI+ started for as long as the session object lives; the
// destructor undoes them in the reverse order.
class Win32Session : public toolkit::Session {
public:
    Win32Session() {
        // SUCCEEDED also covers S_FALSE, where COM was already initialised on this thread; that
        // case needs a matching CoUninitialize too.
        coInitialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        Gdiplus::GdiplusStartupInput input;
        // token_ is what GdiplusShutdown needs later to end this startup.
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    ~Win32Session() override {
        Gdiplus::GdiplusShutdown(token_);
        if (coInitialised_)
            CoUninitialize();
    }

private:
    ULONG_PTR token_ = 0;
    bool coInitialised_ = false;
};

// An IStream over a copy of `size` bytes; the stream frees them.
IStream* StreamOver(const void* data, DWORD size) {
    // CreateStreamOnHGlobal takes movable memory, hence GMEM_MOVEABLE.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return nullptr;
    std::memcpy(GlobalLock(memory), data, size);
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    // With TRUE the stream owns the memory from here on; only when the stream cannot be made is
    // the memory freed here.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    return stream;
}

// Takes the class id of the installed PNG encoder; false when the list cannot be read or has no
// PNG entry.
bool PngEncoder(CLSID& encoder) {
    UINT count = 0;
    UINT size = 0;
    // The first call gives the entry count and the byte size of the whole list, which includes the
    // strings the entries point to, so the buffer is sized by size rather than by count.
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        // The encoder is picked by its MIME type.
        if (std::wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            encoder = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

namespace toolkit {

// The arguments are not used on Win32.
std::unique_ptr<Session> StartSession(int&, char**, const std::string&) {
    return std::make_unique<Win32Session>();
}

std::unique_ptr<ui::NativeWindow> CreateNativeWindow(ui::WindowEvents& events, const ui::WindowOptions& options) {
    return std::make_unique<Win32Window>(events, options);
}

std::unique_ptr<ui::Canvas> CanvasOn(ui::Image& image) {
    return std::make_unique<Win32Canvas>(image);
}

// Looks the picture up as a resource of type "PNG" in the running executable; a missing resource,
// a failed copy or a failed decode all give a null image.
ui::Image DecodePngResource(int resourceId) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), L"PNG");
    if (!found)
        return {};
    const DWORD size = SizeofResource(module, found);
    const void* data = LockResource(LoadResource(module, found));
    // The resource bytes are copied into global memory by StreamOver, and the stream then owns
    // that copy.
    IStream* stream = data ? StreamOver(data, size) : nullptr;
    if (!stream)
        return {};
    ui::Image image;
    {
        // The stream must live as long as the bitmap decoded from it.
        Gdiplus::Bitmap bitmap(stream);
        // On a failed decode the image stays default-constructed.
        if (bitmap.GetLastStatus() == Gdiplus::Ok) {
            image = ui::Image(static_cast<int>(bitmap.GetWidth()), static_cast<int>(bitmap.GetHeight()));
            Gdiplus::BitmapData pixels = {};
            pixels.Width = bitmap.GetWidth();
            pixels.Height = bitmap.GetHeight();
            // The stride matches the image's packed layout, four bytes per pixel, so row n starts
            // at n * Width * 4 bytes.
            pixels.Stride = image.Width() * 4;
            pixels.PixelFormat = PixelFormat32bppPARGB;
            pixels.Scan0 = image.Bits();
            Gdiplus::Rect all(0, 0, image.Width(), image.Height());
            // Decoded straight into the image's own pixels, premultiplied.
            if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                                PixelFormat32bppPARGB, &pixels) == Gdiplus::Ok)
                bitmap.UnlockBits(&pixels);
            else
                image = ui::Image();
        }
    }
    // Releasing the stream also frees its memory, since StreamOver created it to delete on
    // release.
    stream->Release();
    return image;
}

// Fails with bytes untouched for a null image, a missing PNG encoder, or any failed step of saving
// and reading back.
bool EncodePng(const ui::Image& image, std::string& bytes) {
    CLSID encoder;
    if (image.IsNull() || !PngEncoder(encoder))
        return false;
    IStream* stream = nullptr;
    // A stream over no memory grows as the encoder writes into it.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
        return false;
    bool saved = false;
    {
        // The bitmap lives only for the save and is destroyed before the bytes are read.
        const std::unique_ptr<Gdiplus::Bitmap> bitmap = WrapImage(image);
        saved = bitmap->Save(stream, &encoder, nullptr) == Gdiplus::Ok;
    }
    STATSTG status = {};
    HGLOBAL memory = nullptr;
    // Stat gives the number of bytes written; the global block can be larger than that, so cbSize
    // and not the block's size sets the length of bytes.
    if (saved && SUCCEEDED(stream->Stat(&status, STATFLAG_NONAME)) &&
        SUCCEEDED(GetHGlobalFromStream(stream, &memory))) {
        const auto* data = static_cast<const char*>(GlobalLock(memory));
        bytes.assign(data, static_cast<std::size_t>(status.cbSize.QuadPart));
        GlobalUnlock(memory);
    } else {
        saved = false;
    }
    stream->Release();
    return saved;
}

ui::Size TextExtent(const ui::Font& font, const std::string& text, int width, int flags) {
    // 1 << 20 is 1048576 pixels, used as a height with no limit and as the width when width is
    // zero or less.
    constexpr Gdiplus::REAL kUnbounded = 1 << 20;
    Gdiplus::Bitmap scratch(1, 1, PixelFormat32bppPARGB);
    Gdiplus::Graphics graphics(&scratch);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    const std::unique_ptr<Gdiplus::Font> gdiplusFont = MakeGdiplusFont(font);
    Gdiplus::StringFormat format;
    // Only the wrap bit is passed on: alignment does not change the size needed, so the format
    // keeps near alignment.
    SetTextFormat(format, flags & ui::WordWrap);
    const std::wstring wide = platform::Widen(text);
    Gdiplus::RectF needed;
    graphics.MeasureString(wide.c_str(), static_cast<INT>(wide.size()), gdiplusFont.get(),
                           Gdiplus::RectF(0, 0, width > 0 ? static_cast<Gdiplus::REAL>(width) : kUnbounded, kUnbounded),
                           &format, &needed);
    // Rounds up to whole pixels while keeping exact sizes: 12.2 becomes 13, and 12.0 stays 12.
    return {static_cast<int>(needed.Width + 0.999f), static_cast<int>(needed.Height + 0.999f)};
}

// Gives no bytes for any id; the Win32 windows take their icon from resource 1 when
// RegisterWindowClass registers the class.
std::string IconPngBytes(int) {
    return {};
}

// logicalDpi keeps the Screen default when no screen context can be had; geometry is the primary
// monitor's size placed at 0,0.
Screen PrimaryScreen() {
    Screen screen;
    HDC dc = GetDC(nullptr);
    if (dc) {
        screen.logicalDpi = GetDeviceCaps(dc, LOGPIXELSX);
        ReleaseDC(nullptr, dc);
    }
    screen.geometry = ui::Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return screen;
}

bool CompositorRunning() {
    // Layered windows are always blended with what lies beneath them.
    return true;
}

std::unique_ptr<ModalLoop> CreateModalLoop() {
    return std::make_unique<Win32ModalLoop>();
}

void MoveWindows(std::span<const WindowMove> moves) {
    // The count only tells the system how many moves to expect.
    HDWP batch = BeginDeferWindowPos(static_cast<int>(moves.size()));
    for (const WindowMove& move : moves) {
        // Windows that are not Win32Window give null here and are left where they are.
        auto* window = dynamic_cast<Win32Window*>(move.window);
        if (!window || !batch)
            continue;
        // SWP_NOSIZE makes the zero width and height be ignored; all moves take effect together at
        // EndDeferWindowPos, so the group moves as one. When DeferWindowPos fails, batch becomes
        // null and every later move is skipped.
        batch = DeferWindowPos(batch, window->Handle(), nullptr, move.position.x, move.position.y, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A batch that could not be made leaves the group where it was for this step.
    if (batch)
        EndDeferWindowPos(batch);
}

}  // namespace toolkit
