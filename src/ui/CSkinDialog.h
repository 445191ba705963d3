#pragma once

#include "ui/CLayeredBackgroundDialog.h"

#include <memory>
#include <optional>

class CSkinUIDialog;

// The frame of a skinned message box: a per-pixel-alpha window drawn from its PNG, with a
// content dialog (CSkinUIDialog) inside it that paints the middle of the same artwork. Frame and
// content move as one. The frame runs the box's modal loop; its result is the answer.
class CSkinDialog : public CLayeredBackgroundDialog {
public:
    // `parentWindow` (may be null) is what the frame centres on when `centreOn` is not given,
    // and what it stays above. The frame owns `content`, which it makes its own window's owned
    // window.
    CSkinDialog(int pngId,
                CDialogBase* parentWindow,
                std::unique_ptr<CSkinUIDialog> content,
                std::optional<ui::Rect> centreOn);
    ~CSkinDialog() override;

    CSkinUIDialog* Content() const { return content_.get(); }

    // Hides frame and content and ends the box's RunModal with `result`.
    void Done(int result) override;

    // When Initialized: moves the frame by (dx, dy) and the content to its place inside it.
    void MoveGroupBy(int dx, int dy) override;
    // A question asked from inside the box: disables the box and opens another one on top of it.
    MessageBoxAnswer ShowMessage(CDialogBase* parent,
                                 const std::string& text,
                                 MessageBoxStyle style,
                                 const std::string& firstButtonText,
                                 const std::string& secondButtonText,
                                 ButtonEmphasis emphasis) override;

    // Brings the frame to the front with its content above it.
    void OnShown() override;

protected:
    void OnInitDialog() override;
    // Any other end of the box (the window manager's close) answers 7, the safe "no".
    void OnCloseAccepted() override;

private:
    std::unique_ptr<CSkinUIDialog> content_;
    CDialogBase* parentWindow_;
    std::optional<ui::Rect> centreOn_;
};
