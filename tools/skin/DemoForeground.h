#pragma once

#include "ui/CCustomLabel.h"
#include "ui/CCustomProgress.h"
#include "ui/CDialogBase.h"
#include "ui/CSkinButton.h"
#include "ui/Image.h"

#include <functional>

// Stands in for the edition's foreground window so the window layer can be seen on its own: the
// edition's layout of progress bar, labels and buttons over the artwork the background hands it,
// shown through a band of the window. The buttons minimise, close (with the quit question) and
// ask a sample question.
class DemoForeground : public CDialogBase {
public:
    explicit DemoForeground(CDialogBase* owner);

    void SetBackgroundImage(const ui::Image& image) override;
    void SetProgress(float progress);
    // Runs `action` once a message box is shown (from inside its loop).
    void WhenBoxShown(std::function<void()> action);

    // The visible band of the window, in its own coordinates.
    static ui::Rect Band();

protected:
    void OnInitDialog() override;
    void PaintWindow(ui::Canvas& canvas) override;
    void OnWindowResized() override;
    void OnTimer(int timerId) override;

private:
    ui::Image artwork_;
    CCustomProgress progress_;
    CCustomLabel status_;
    CCustomLabel stage_;
    CSkinButton minimize_;
    CSkinButton close_;
    CSkinButton news_;
    std::function<void()> whenBoxShown_;
};
