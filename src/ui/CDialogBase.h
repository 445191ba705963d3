#pragma once

// The skinned window layer. Every launcher window is a borderless dialog derived from
// CDialogBase; the windows of one group (host window, background, foreground, or a message box's
// frame and content) move together. Each window forwards closing, moving and questions to its
// LinkedDialog, the root of its group: the background for the launcher's windows, the frame for
// a message box's content.
//
// The dialogs are written once, toolkit-free: each owns a toolkit window (ui/NativeWindow.h) that
// it paints entirely itself, its controls included (CSkinControl), and that reports the mouse,
// closing, timers and posted records back to it. User-interface thread only.

#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/MessageBoxStyle.h"
#include "ui/NativeWindow.h"
#include "ui/Toolkit.h"

#include <memory>
#include <string>
#include <vector>

class CSkinControl;

class CDialogBase : public ui::WindowEvents {
public:
    // `owner` (may be null): the window this one stays above.
    explicit CDialogBase(CDialogBase* owner = nullptr, ui::WindowOptions options = {});
    ~CDialogBase() override;
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    // Placement of this window inside the window that places it, in design pixels: its offset from
    // that window's top-left corner, and the margins the placing window leaves around it.
    int OffsetX = 0;
    int OffsetY = 0;
    int InsetLeft = 0;
    int InsetTop = 0;
    int InsetRight = 0;
    int InsetBottom = 0;
    // The dialog that created this one; not owned.
    CDialogBase* ParentDialog = nullptr;
    // The root of this window's group, which closing, moving and questions are forwarded to; not
    // owned. Set with SetLinkedDialog.
    CDialogBase* LinkedDialog = nullptr;
    // Whether closing must be confirmed with the quit question.
    bool ConfirmClose = true;
    // Set once the group may be moved; moves before that are ignored.
    bool Initialized = false;
    // The quit question's texts, filled by the first PickQuitText.
    std::vector<std::string> QuitTexts;

    // Runs OnInitDialog, once; later calls do nothing. The creator calls it after setting
    // LinkedDialog and ParentDialog and before showing the window.
    void InitDialog();

    // Called when the window has been shown: brings it to the front.
    virtual void OnShown();
    // Called when a close has been confirmed, before the window closes. Does nothing here.
    virtual void OnQuitConfirmed();
    virtual void SetLinkedDialog(CDialogBase* dialog);
    // Moves the window group by (dx, dy) logical pixels; (0, 0) re-synchronises it. Does nothing
    // here; the root of a group moves it.
    virtual void MoveGroupBy(int dx, int dy);
    // Asks a question in a skinned message box with the buttons `style` shows; empty button texts
    // show "确定" and "取消". Returns the button pressed. Here: forwarded to LinkedDialog, or
    // answered First without showing anything when there is none.
    virtual MessageBoxAnswer ShowMessage(CDialogBase* parent,
                                         const std::string& text,
                                         MessageBoxStyle style,
                                         const std::string& firstButtonText,
                                         const std::string& secondButtonText,
                                         ButtonEmphasis emphasis);
    // The part of this window, in screen coordinates, that a question shown over the group leaves
    // in sight; empty (here) when there is none.
    virtual ui::Rect MessageKeepClear() const;
    // Replaces the image the window paints as its background (the part of the placing window's
    // artwork it covers). Ignored here.
    virtual void SetBackgroundImage(const ui::Image& image);

    // One of the six quit texts, picked at random from the current second.
    std::string PickQuitText();
    // Shows the window normally, its centre on the centre of the primary screen.
    void CenterOnDesktop();
    // Moves the window, keeping its size, so that its centre is the centre of `area`.
    void CenterOn(const ui::Rect& area);

    // Where this window lies inside a placing window of size `placer`, in logical pixels relative
    // to the placer's top-left corner: scaled (InsetLeft + OffsetX, InsetTop + OffsetY), the
    // placer's size less scaled (InsetLeft + 2 * OffsetX + InsetRight) by the same for the height.
    ui::Rect PlacementIn(const ui::Size& placer) const;

    // The close path, for every close request: forwarded along LinkedDialog; the root asks the
    // quit question when ConfirmClose is set. Returns true when the close is refused; otherwise
    // OnQuitConfirmed has run.
    bool HandleCloseRequest();

    // The window, as the toolkit shows it.
    ui::Rect Geometry() const;
    ui::Point Pos() const { return Geometry().TopLeft(); }
    ui::Size Extent() const { return Geometry().Extent(); }
    void SetGeometry(const ui::Rect& geometry);
    void Move(const ui::Point& position);
    void Resize(const ui::Size& size);
    void Show();
    void Hide();
    bool IsVisible() const;
    void Raise();
    void Lower();
    void ShowMinimized();
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    // Asks the window to close, as the player's close would.
    void Close();
    // Shows the window and runs a nested event loop until Done; returns Done's result. Events,
    // timers and posted records keep flowing meanwhile.
    int RunModal();
    // Ends a running RunModal with `result` (before it runs: RunModal returns at once).
    virtual void Done(int result);
    // Paints the window again, soon.
    void Update();
    // The window as it paints itself, over transparency and with its constant alpha, for tests and
    // pictures.
    ui::Image Render();
    ui::NativeWindow& Native() { return *window_; }
    const ui::NativeWindow& Native() const { return *window_; }

    // The controls on this window, in creation (painting) order; maintained by CSkinControl.
    void AddControl(CSkinControl* control);
    void RemoveControl(CSkinControl* control);
    const std::vector<CSkinControl*>& Controls() const { return controls_; }

protected:
    // The dialog's initialisation, run once by InitDialog. Does nothing here.
    virtual void OnInitDialog();
    // The dialog whose MoveGroupBy a drag on this window drives: LinkedDialog, or this one.
    CDialogBase* DragTarget();
    // Paints what lies beneath the controls. Nothing here.
    virtual void PaintWindow(ui::Canvas& canvas);
    // The window has been moved or resized by anyone. Nothing here.
    virtual void OnWindowMoved();
    virtual void OnWindowResized();
    // A left-button press that no control took, before the drag starts. Nothing here.
    virtual void OnLeftButtonDown();
    // A close that HandleCloseRequest let through. Nothing here.
    virtual void OnCloseAccepted();
    virtual void OnTimer(int timerId);
    virtual void OnPosted(int code, std::unique_ptr<ui::Posted> record);

    // ui::WindowEvents
    void WindowPainted(ui::Canvas& canvas) override;
    void WindowMouse(const ui::MouseEvent& event) override;
    bool WindowCloseRequested() override;
    void WindowMoved() override;
    void WindowResized() override;
    void WindowShown() override;
    void WindowTimer(int timerId) override;
    void WindowPosted(int code, std::unique_ptr<ui::Posted> record) override;

private:
    CSkinControl* MouseControlAt(const ui::Point& local) const;

    std::unique_ptr<ui::NativeWindow> window_;
    std::unique_ptr<toolkit::ModalLoop> loop_;
    int result_ = 0;
    bool done_ = false;
    std::vector<CSkinControl*> controls_;
    CSkinControl* pressed_ = nullptr;  // took the left button and holds the mouse until its release
    CSkinControl* hovered_ = nullptr;
    bool initDone_ = false;
    bool dragging_ = false;
    ui::Point lastCursor_;
};

// Sets ConfirmClose of `dialog` and of every dialog reached from it through LinkedDialog.
void SetConfirmCloseChain(CDialogBase* dialog, bool value);

// The quit question's six texts, in order.
const std::vector<std::string>& QuitQuestionTexts();
