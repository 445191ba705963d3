#pragma once

#include "ui/NativeWindow.h"

#include <QWidget>

#include <map>
#include <memory>

class QTimer;

// A toolkit window on Qt: a frameless top-level widget with a translucent background that the
// window layer paints entirely itself. Owned windows are transient windows of their owner (no Qt
// parent, so disabling an owner never disables what it owns). Posted records travel as events
// that own them: Qt frees any still queued when the widget goes.
class QtWindow : public QWidget, public ui::NativeWindow {
    Q_OBJECT

public:
    QtWindow(ui::WindowEvents& events, const ui::WindowOptions& options);
    ~QtWindow() override;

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

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Mouse(QMouseEvent* event, ui::MouseEvent::Kind kind);

    ui::WindowEvents& events_;
    bool acceptsFocus_;
    int alpha_ = 255;
    std::map<int, std::unique_ptr<QTimer>> timers_;
};
