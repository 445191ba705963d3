// The Qt side of the window seam's free functions (ui/Toolkit.h).
#include "ui/Toolkit.h"

#include "artwork/ArtworkCatalog.h"
#include "ui/qt/QtCanvas.h"
#include "ui/qt/QtConversions.h"
#include "ui/qt/QtModalLoop.h"
#include "ui/qt/QtWindow.h"

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QScreen>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The icon sizes a window manager shows; larger ones are only installed into the icon theme.
constexpr int kLargestWindowIcon = 128;

// Builds the resource path of the icon at one square size. For example, 48 gives
// ":/icons/hicolor/48x48/apps/" followed by the icon file name.
QString IconResource(int size) {
    const QString side = QString::number(size);
    return QStringLiteral(":/icons/hicolor/") + side + QLatin1Char('x') + side + QStringLiteral("/apps/") +
           QString::fromLatin1(artwork::kIconFileName);
}

// Owns the QApplication for the session's lifetime. argc is passed by reference because
// QApplication keeps a reference to it, so it must outlive the session. The window icon holds
// every catalog size up to kLargestWindowIcon.
class QtSession : public toolkit::Session {
public:
    QtSession(int& argc, char** argv, const std::string& applicationName) : application_(argc, argv) {
        QApplication::setApplicationName(QString::fromStdString(applicationName));
        QIcon icon;
        for (int size : artwork::IconSizes()) {
            if (size <= kLargestWindowIcon)
                icon.addFile(IconResource(size), QSize(size, size));
        }
        QApplication::setWindowIcon(icon);
    }

private:
    QApplication application_;
};

// An xcb reply, released with free() as xcb requires.
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// Reports whether any client owns the compositing-manager selection on the X connection Qt uses. A
// missing connection, an unknown atom or no owner each count as not running.
bool X11CompositorRunning() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    static const char kSelection[] = "_NET_WM_CM_S0";
    // only_if_exists is 1, so an atom that does not exist is not created and comes back as
    // XCB_ATOM_NONE. The length leaves out the array's terminating zero.
    const XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(sizeof(kSelection) - 1), kSelection),
            nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

}  // namespace

namespace toolkit {

std::unique_ptr<Session> StartSession(int& argc, char** argv, const std::string& applicationName) {
    return std::make_unique<QtSession>(argc, argv, applicationName);
}

std::unique_ptr<ui::NativeWindow> CreateNativeWindow(ui::WindowEvents& events, const ui::WindowOptions& options) {
    return std::make_unique<QtWindow>(events, options);
}

std::unique_ptr<ui::Canvas> CanvasOn(ui::Image& image) {
    // The QImage wraps the image's own pixels, so whatever the canvas paints lands directly in
    // `image`, which must outlive the canvas.
    return std::make_unique<QtCanvas>(std::make_unique<QImage>(WrapImage(image)));
}

ui::Image DecodePngResource(int resourceId) {
    // A missing or undecodable resource gives a null QImage, which FromQImage turns into an empty
    // image.
    return FromQImage(QImage(QStringLiteral(":/png/%1.png").arg(resourceId), "PNG"));
}

bool EncodePng(const ui::Image& image, std::string& bytes) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    // The checks short-circuit: a null image, a buffer that will not open or a failed encode each
    // return false and leave `bytes` unchanged.
    if (image.IsNull() || !buffer.open(QIODevice::WriteOnly) || !WrapImage(image).save(&buffer, "PNG"))
        return false;
    bytes.assign(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return true;
}

ui::Size TextExtent(const ui::Font& font, const std::string& text, int width, int flags) {
    // 1 << 20 pixels bounds both directions so widely that only a positive `width` makes word
    // wrapping break lines. A width of 0 or less measures the text on one line, apart from
    // explicit line breaks.
    constexpr int kUnbounded = 1 << 20;
    const QRect needed = QFontMetrics(ToQFont(font))
                             .boundingRect(QRect(0, 0, width > 0 ? width : kUnbounded, kUnbounded),
                                           ToQtTextFlags(flags), QString::fromStdString(text));
    return {needed.width(), needed.height()};
}

std::string IconPngBytes(int size) {
    QFile resource(IconResource(size));
    // A size with no icon resource gives empty bytes.
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = resource.readAll();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

Screen PrimaryScreen() {
    Screen screen;
    // Without a primary screen, the returned Screen keeps its default values.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screen.geometry = FromQRect(primary->geometry());
        screen.logicalDpi = primary->logicalDotsPerInchX();
    }
    return screen;
}

bool CompositorRunning() {
    const QString platform = QGuiApplication::platformName();
    // On X11 the selection owner is checked. Wayland, Windows and Cocoa are treated as composited,
    // and any other platform, such as offscreen, as not composited.
    if (platform == QStringLiteral("xcb"))
        return X11CompositorRunning();
    return platform.startsWith(QStringLiteral("wayland")) || platform == QStringLiteral("windows") ||
           platform == QStringLiteral("cocoa");
}

std::unique_ptr<ModalLoop> CreateModalLoop() {
    return std::make_unique<QtModalLoop>();
}

void MoveWindows(std::span<const WindowMove> moves) {
    for (const WindowMove& move : moves) {
        // Moves for windows that are not QtWindows are skipped, as are moves for windows already
        // at their target.
        auto* window = dynamic_cast<QtWindow*>(move.window);
        if (window && window->pos() != QPoint(move.position.x, move.position.y))
            window->move(move.position.x, move.position.y);
    }
}

}  // namespace toolkit
