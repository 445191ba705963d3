/*
 * Wraps a native toolkit window as a skinned dialog. The toolkit calls the Window* entry points,
 * which forward to virtual On* hooks, paint the background and the registered controls, and route
 * mouse input to the topmost control or into a window drag. Dialogs chained through LinkedDialog
 * pass message boxes, close confirmation and drags along the chain. RunModal and Done share loop_,
 * done_ and result_ to run and end a nested event loop.
 */
#include "ui/CDialogBase.h"

#include "platform/Clock.h"
#include "ui/CSkinControl.h"
#include "ui/Toolkit.h"
#include "ui/UiScale.h"

#include <algorithm>
#include <cstdlib>

CDialogBase::CDialogBase(CDialogBase* owner, ui::WindowOptions options)
    : window_(toolkit::CreateNativeWindow(*this, options)) {
    // The owner's native window becomes this window's owner; with a null owner none is set.
    if (owner)
        window_->SetOwner(owner->window_.get());
}

CDialogBase::~CDialogBase() = default;

void CDialogBase::InitDialog() {
    if (initDone_)
        return;
    initDone_ = true;
    OnInitDialog();
}

void CDialogBase::OnInitDialog() {}

void CDialogBase::OnShown() {
    window_->Raise();
}

void CDialogBase::OnQuitConfirmed() {}

void CDialogBase::SetLinkedDialog(CDialogBase* dialog) {
    LinkedDialog = dialog;
}

void CDialogBase::MoveGroupBy(int, int) {}

MessageBoxAnswer CDialogBase::ShowMessage(CDialogBase* parent,
                                          const std::string& text,
                                          MessageBoxStyle style,
                                          const std::string& firstButtonText,
                                          const std::string& secondButtonText,
                                          ButtonEmphasis emphasis) {
    // In this base form each linked dialog passes the question on to its own link. A dialog with
    // no link answers First without showing anything, which HandleCloseRequest takes as consent.
    if (LinkedDialog)
        return LinkedDialog->ShowMessage(parent, text, style, firstButtonText, secondButtonText, emphasis);
    return MessageBoxAnswer::First;
}

void CDialogBase::SetBackgroundImage(const ui::Image&) {}

const std::vector<std::string>& QuitQuestionTexts() {
    static const std::vector<std::string> texts = {
        "万人同服，震撼全世界！可以再等等…",  "真实战斗场景！值得你的等待~",
        "不再等等了吗… 纯3D特效战争场景哦！", "玩命下载，很快的，您可以喝杯茶再等等~",
        "无尽的战争，搞笑的战斗，值得拥有！", "说什么好呢……还是再等等吧！",
    };
    return texts;
}

std::string CDialogBase::PickQuitText() {
    if (QuitTexts.empty())
        QuitTexts = QuitQuestionTexts();
    // Reseeded from the current second on every pick, as the quit question always has been.
    std::srand(static_cast<unsigned>(platform::UnixTimeNow()));
    return QuitTexts[static_cast<size_t>(std::rand()) % QuitTexts.size()];
}

ui::Rect CDialogBase::MessageKeepClear() const {
    return {};
}

void CDialogBase::CenterOnDesktop() {
    window_->ShowNormal();
    CenterOn(toolkit::PrimaryScreen().geometry);
}

void CDialogBase::CenterOn(const ui::Rect& area) {
    const ui::Size size = Extent();
    // Example: an 800x600 dialog on a 1920x1080 area at the origin moves to (560, 240).
    Move(area.Centre() - ui::Point{size.width / 2, size.height / 2});
}

ui::Rect CDialogBase::PlacementIn(const ui::Size& placer) const {
    // The offset is added on the left and top and taken again on the right and bottom. Example at
    // scale 1 with insets 10 and offsets 5 in a 400x300 placer: (15, 15, 370, 270), leaving 15 on
    // every side.
    return ui::Rect(Scaled(InsetLeft + OffsetX), Scaled(InsetTop + OffsetY),
                    placer.width - Scaled(InsetRight + 2 * OffsetX + InsetLeft),
                    placer.height - Scaled(InsetBottom + 2 * OffsetY + InsetTop));
}

void SetConfirmCloseChain(CDialogBase* dialog, bool value) {
    // Walks the chain until it reaches a dialog without a link; the chain must not loop back on
    // itself.
    for (; dialog; dialog = dialog->LinkedDialog)
        dialog->ConfirmClose = value;
}

bool CDialogBase::HandleCloseRequest() {
    // Returns true to refuse the close. With a link, the confirmation setting is copied down the
    // chain and the linked dialog decides; if it refuses, this dialog refuses too.
    if (LinkedDialog) {
        SetConfirmCloseChain(LinkedDialog, ConfirmClose);
        if (LinkedDialog->WindowCloseRequested())
            return true;
    } else if (ConfirmClose) {
        // The question is only asked while a close needs confirming; a message box (which clears
        // ConfirmClose for itself) or the controller's own end of the process closes silently.
        const MessageBoxAnswer answer =
            ShowMessage(this, PickQuitText(), MessageBoxStyle::QuitQuestion, "退出", "取消", ButtonEmphasis::FirstBlue);
        // Any answer but the first button (quit) keeps the window open.
        if (answer != MessageBoxAnswer::First)
            return true;
    }
    OnQuitConfirmed();
    return false;
}

CDialogBase* CDialogBase::DragTarget() {
    // Drags move the linked dialog's group through MoveGroupBy, or this dialog's own group when it
    // has no link.
    return LinkedDialog ? LinkedDialog : this;
}

ui::Rect CDialogBase::Geometry() const {
    return window_->Geometry();
}

void CDialogBase::SetGeometry(const ui::Rect& geometry) {
    window_->SetGeometry(geometry);
}

void CDialogBase::Move(const ui::Point& position) {
    const ui::Rect now = Geometry();
    // Geometry is set only when it changes, so an unchanged position sends no native request.
    if (now.TopLeft() != position)
        window_->SetGeometry(ui::Rect(position, now.Extent()));
}

void CDialogBase::Resize(const ui::Size& size) {
    const ui::Rect now = Geometry();
    if (now.Extent() != size)
        window_->SetGeometry(ui::Rect(now.TopLeft(), size));
}

void CDialogBase::Show() {
    window_->Show();
}

void CDialogBase::Hide() {
    window_->Hide();
}

bool CDialogBase::IsVisible() const {
    return window_->IsVisible();
}

void CDialogBase::Raise() {
    window_->Raise();
}

void CDialogBase::Lower() {
    window_->Lower();
}

void CDialogBase::ShowMinimized() {
    window_->ShowMinimized();
}

void CDialogBase::SetEnabled(bool enabled) {
    window_->SetEnabled(enabled);
}

bool CDialogBase::IsEnabled() const {
    return window_->IsEnabled();
}

void CDialogBase::Close() {
    window_->RequestClose();
}

int CDialogBase::RunModal() {
    // loop_ exists before Show, so a Done reached while showing finds it; done_ then skips Run,
    // and Done's result is returned.
    done_ = false;
    loop_ = toolkit::CreateModalLoop();
    Show();
    // Run is also skipped when the window did not become visible, and result_ is returned as it
    // stands.
    if (!done_ && IsVisible())
        result_ = loop_->Run();
    loop_.reset();
    return result_;
}

void CDialogBase::Done(int result) {
    // The result is stored even without a running loop, so RunModal returns it either way.
    result_ = result;
    done_ = true;
    if (loop_)
        loop_->End(result);
}

void CDialogBase::Update() {
    window_->Update();
}

ui::Image CDialogBase::Render() {
    const ui::Size size = Extent();
    ui::Image image(size.width, size.height);
    if (image.IsNull())
        return image;
    const std::unique_ptr<ui::Canvas> canvas = toolkit::CanvasOn(image);
    // ConstantAlpha is scaled from 0..255, so 204 paints at opacity 0.8.
    canvas->SetOpacity(window_->ConstantAlpha() / 255.0);
    WindowPainted(*canvas);
    return image;
}

void CDialogBase::AddControl(CSkinControl* control) {
    controls_.push_back(control);
}

void CDialogBase::RemoveControl(CSkinControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    if (pressed_ == control)
        pressed_ = nullptr;
    if (hovered_ == control)
        hovered_ = nullptr;
}

void CDialogBase::PaintWindow(ui::Canvas&) {}

void CDialogBase::OnWindowMoved() {}

void CDialogBase::OnWindowResized() {}

void CDialogBase::OnLeftButtonDown() {}

void CDialogBase::OnCloseAccepted() {}

void CDialogBase::OnTimer(int) {}

void CDialogBase::OnPosted(int, std::unique_ptr<ui::Posted>) {}

void CDialogBase::WindowPainted(ui::Canvas& canvas) {
    PaintWindow(canvas);
    // Controls paint in the order they were added, later ones over earlier ones, each in its own
    // coordinates.
    for (const CSkinControl* control : controls_) {
        if (!control->IsVisible() || control->Geometry().IsEmpty())
            continue;
        canvas.Save();
        canvas.Translate(control->Geometry().TopLeft());
        canvas.ClipTo(control->LocalRect());
        control->Paint(canvas);
        canvas.Restore();
    }
}

CSkinControl* CDialogBase::MouseControlAt(const ui::Point& local) const {
    // The search starts from the last control added, so the control painted on top takes the
    // mouse; a control whose TakesMouse is false lets the click through.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if ((*it)->IsVisible() && (*it)->TakesMouse() && (*it)->Geometry().Contains(local))
            return *it;
    }
    return nullptr;
}

void CDialogBase::WindowMouse(const ui::MouseEvent& event) {
    switch (event.kind) {
        case ui::MouseEvent::Press:
            if (!event.leftButton)
                return;
            if (CSkinControl* control = MouseControlAt(event.local)) {
                // The pressed control captures the mouse and gets every move and the release until
                // the button comes up.
                pressed_ = control;
                control->MousePressed();
                return;
            }
            OnLeftButtonDown();
            // A press on no control starts a window drag measured in screen coordinates, which
            // stay steady while the window moves under the cursor.
            lastCursor_ = event.screen;
            dragging_ = true;
            return;
        case ui::MouseEvent::Move: {
            if (pressed_) {
                pressed_->MouseMoved();
                return;
            }
            // Entering a control is an event of its own; the moves over it follow.
            CSkinControl* under = MouseControlAt(event.local);
            if (under != hovered_) {
                if (hovered_)
                    hovered_->MouseLeft();
                hovered_ = under;
                if (hovered_)
                    hovered_->MouseEntered();
            } else if (hovered_) {
                hovered_->MouseMoved();
            }
            if (dragging_ && event.leftHeld) {
                // Example: a move from (100, 100) to (103, 98) moves the group by (3, -2).
                const ui::Point delta = event.screen - lastCursor_;
                lastCursor_ = event.screen;
                DragTarget()->MoveGroupBy(delta.x, delta.y);
            }
            return;
        }
        case ui::MouseEvent::Release:
            if (!event.leftButton)
                return;
            dragging_ = false;
            if (CSkinControl* control = pressed_) {
                // pressed_ is cleared before the call; `inside` tells the control whether the
                // release was over it, as a click, or away from it.
                pressed_ = nullptr;
                const bool inside = control->Geometry().Contains(event.local);
                // The release may end this window (a message box's button): nothing of it is used
                // afterwards.
                control->MouseReleased(inside);
            }
            return;
        case ui::MouseEvent::Leave:
            if (hovered_ && !pressed_) {
                hovered_->MouseLeft();
                hovered_ = nullptr;
            }
            return;
    }
}

bool CDialogBase::WindowCloseRequested() {
    // True keeps the window open; OnCloseAccepted runs only after HandleCloseRequest has called
    // OnQuitConfirmed.
    if (HandleCloseRequest())
        return true;
    OnCloseAccepted();
    return false;
}

void CDialogBase::WindowMoved() {
    OnWindowMoved();
}

void CDialogBase::WindowResized() {
    OnWindowResized();
}

void CDialogBase::WindowShown() {
    OnShown();
}

void CDialogBase::WindowTimer(int timerId) {
    OnTimer(timerId);
}

void CDialogBase::WindowPosted(int code, std::unique_ptr<ui::Posted> record) {
    OnPosted(code, std::move(record));
}
