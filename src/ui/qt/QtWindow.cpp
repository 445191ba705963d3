/*
 * Backs each native window with a frameless Qt widget and forwards Qt's paint, mouse, key, close,
 * move, resize, show and timer notifications to its WindowEvents. Posted records travel in queued
 * custom events and come back through event(). The swallowed keys are stopped both as shortcut
 * overrides and as key presses. Timers are made once per id and reused. The mask takes the
 * artwork's alpha only when no compositor runs.
 */
#include "ui/qt/QtWindow.h"

#include "ui/Toolkit.h"
#include "ui/qt/QtCanvas.h"
#include "ui/qt/QtConversions.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegion>
#include <QTimer>
#include <QWindow>

namespace {

// A posted record on its way to the window; Qt deletes the event (and with it the record) after
// delivery, or with the window when it was never delivered.
class PostedEvent : public QEvent {
public:
    // Types at or above QEvent::User belong to the application; event() recognises posted records
    // by this value alone.
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 100);

    PostedEvent(int postedCode, std::unique_ptr<ui::Posted> postedRecord)
        : QEvent(kType), code(postedCode), record(std::move(postedRecord)) {}

    int code;
    std::unique_ptr<ui::Posted> record;
};

// Cancel (Ctrl+Break), Return and Escape do nothing in any launcher window: no dialog may be
// ended or a button pressed from the keyboard behind the update's back.
bool IsSwallowedKey(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Cancel:
            return true;
        case Qt::Key_Pause:
            // Pause alone still passes through.
            return (event.modifiers() & Qt::ControlModifier) != 0;
        default:
            return false;
    }
}

// SetShape returns early on these platforms.
bool HeadlessPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");
}

}  // namespace

// Tool windows get Qt::Tool and all others Qt::Dialog. No Qt parent is given, so each widget is
// top-level.
QtWindow::QtWindow(ui::WindowEvents& events, const ui::WindowOptions& options)
    : QWidget(nullptr, (options.toolWindow ? Qt::Tool : Qt::Dialog) | Qt::FramelessWindowHint),
      events_(events),
      acceptsFocus_(options.acceptsFocus) {
    // The translucent background lets painted alpha show through, and mouse tracking delivers
    // moves even when no button is held.
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    if (!options.acceptsFocus)
        setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // The native window now, so owned windows can be made its transient children.
    winId();
}

QtWindow::~QtWindow() = default;

ui::Rect QtWindow::Geometry() const {
    return ui::Rect(pos().x(), pos().y(), width(), height());
}

// Resize and move happen only on a change, so setting the same geometry again produces no resize
// or move notification.
void QtWindow::SetGeometry(const ui::Rect& geometry) {
    if (size() != QSize(geometry.width, geometry.height))
        resize(geometry.width, geometry.height);
    if (pos() != QPoint(geometry.x, geometry.y))
        move(geometry.x, geometry.y);
}

void QtWindow::Show() {
    show();
}

void QtWindow::ShowNormal() {
    showNormal();
}

void QtWindow::ShowMinimized() {
    showMinimized();
}

void QtWindow::Hide() {
    hide();
}

bool QtWindow::IsVisible() const {
    return isVisible();
}

bool QtWindow::IsIconified() const {
    return isMinimized();
}

// Windows made without acceptsFocus are only raised, not activated.
void QtWindow::Raise() {
    raise();
    if (acceptsFocus_)
        activateWindow();
}

void QtWindow::Lower() {
    lower();
}

void QtWindow::SetEnabled(bool enabled) {
    setEnabled(enabled);
}

bool QtWindow::IsEnabled() const {
    return isEnabled();
}

// A null owner, or one that is not a QtWindow, clears the transient parent. windowHandle exists
// because the constructor called winId.
void QtWindow::SetOwner(ui::NativeWindow* owner) {
    auto* widget = dynamic_cast<QtWindow*>(owner);
    windowHandle()->setTransientParent(widget ? widget->windowHandle() : nullptr);
}

// The window repaints only when alpha changes. paintEvent applies it as opacity alpha / 255, so
// 128 paints at about 0.5.
void QtWindow::SetConstantAlpha(int alpha) {
    if (alpha_ == alpha)
        return;
    alpha_ = alpha;
    update();
}

void QtWindow::SetShape(const ui::Image& artwork, const ui::Rect& visible) {
    if (HeadlessPlatform())
        return;
    // With a compositor, translucent pixels blend, so an empty visible rectangle simply removes
    // the mask. Without one, the mask is the visible part (the whole window when empty)
    // intersected with the artwork's alpha mask.
    const bool composited = toolkit::CompositorRunning();
    if (visible.IsEmpty() && composited) {
        clearMask();
        return;
    }
    QRegion shape = visible.IsEmpty() ? QRegion(rect()) : QRegion(ToQRect(visible));
    if (!composited && !artwork.IsNull())
        shape &= QRegion(QBitmap::fromImage(WrapImage(artwork).createAlphaMask(Qt::ThresholdAlphaDither)));
    setMask(shape);
}

void QtWindow::Update() {
    update();
}

void QtWindow::RequestClose() {
    close();
}

void QtWindow::StartTimer(int timerId, int periodMs) {
    // operator[] makes an empty slot for a new id, so the QTimer and its connection are created
    // only once per id. start() on a running timer restarts it with the new period.
    auto& timer = timers_[timerId];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        connect(timer.get(), &QTimer::timeout, this, [this, timerId] { events_.WindowTimer(timerId); });
    }
    timer->start(periodMs);
}

void QtWindow::StopTimer(int timerId) {
    const auto found = timers_.find(timerId);
    if (found != timers_.end())
        found->second->stop();
}

int QtWindow::TimerPeriod(int timerId) const {
    const auto found = timers_.find(timerId);
    // A stopped or never-started timer reports period 0.
    return found != timers_.end() && found->second->isActive() ? found->second->interval() : 0;
}

void QtWindow::Post(int code, std::unique_ptr<ui::Posted> record) {
    // postEvent queues the event, so the record reaches WindowPosted on a later pass of the event
    // loop, never inside Post.
    QCoreApplication::postEvent(this, new PostedEvent(code, std::move(record)));
}

bool QtWindow::event(QEvent* event) {
    if (event->type() == PostedEvent::kType) {
        auto* posted = static_cast<PostedEvent*>(event);
        // The record is moved out, so the event that Qt deletes afterwards holds only an empty
        // pointer.
        events_.WindowPosted(posted->code, std::move(posted->record));
        return true;
    }
    // Accepting the ShortcutOverride claims the key before any shortcut can act on it;
    // keyPressEvent then swallows the press itself.
    if (event->type() == QEvent::ShortcutOverride && IsSwallowedKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void QtWindow::paintEvent(QPaintEvent*) {
    QtCanvas canvas(this);
    // Opacity is set before the layer paints, so everything it draws is scaled by the constant
    // alpha.
    canvas.SetOpacity(alpha_ / 255.0);
    events_.WindowPainted(canvas);
}

void QtWindow::Mouse(QMouseEvent* event, ui::MouseEvent::Kind kind) {
    ui::MouseEvent mouse;
    mouse.kind = kind;
    // toPoint rounds the fractional positions to whole pixels.
    const QPoint local = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    mouse.local = {local.x(), local.y()};
    mouse.screen = {global.x(), global.y()};
    // leftButton tells whether the left button caused this event, which Qt never reports for
    // moves. leftHeld is the button state during the event.
    mouse.leftButton = event->button() == Qt::LeftButton;
    mouse.leftHeld = (event->buttons() & Qt::LeftButton) != 0;
    events_.WindowMouse(mouse);
}

void QtWindow::mousePressEvent(QMouseEvent* event) {
    Mouse(event, ui::MouseEvent::Press);
}

void QtWindow::mouseMoveEvent(QMouseEvent* event) {
    Mouse(event, ui::MouseEvent::Move);
}

void QtWindow::mouseReleaseEvent(QMouseEvent* event) {
    Mouse(event, ui::MouseEvent::Release);
}

void QtWindow::leaveEvent(QEvent*) {
    // A leave carries only its kind; positions and buttons keep MouseEvent's defaults.
    ui::MouseEvent mouse;
    mouse.kind = ui::MouseEvent::Leave;
    events_.WindowMouse(mouse);
}

void QtWindow::keyPressEvent(QKeyEvent* event) {
    if (IsSwallowedKey(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QtWindow::closeEvent(QCloseEvent* event) {
    // If WindowCloseRequested returns true, the close is vetoed; if it returns false, Qt closes
    // the window.
    if (events_.WindowCloseRequested())
        event->ignore();
    else
        event->accept();
}

void QtWindow::moveEvent(QMoveEvent*) {
    events_.WindowMoved();
}

void QtWindow::resizeEvent(QResizeEvent*) {
    events_.WindowResized();
}

void QtWindow::showEvent(QShowEvent*) {
    events_.WindowShown();
}
