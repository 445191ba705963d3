#pragma once

#include "controller/CMainForegroundDialog.h"
#include "ui/CSkinButton.h"
#include "ui/SkinFont.h"

#include <map>
#include <string>

// The foreground window the launcher shows: the edition's look over the band of the background
// artwork it covers (design rows 103 to 350), and buttons to minimise, close (with the quit
// question) and open the news page.
class CTolmMainForegroundDialog : public CMainForegroundDialog {
public:
    explicit CTolmMainForegroundDialog(CDialogBase* owner);
    ~CTolmMainForegroundDialog() override;

    // Login values handed to the game (the flow's, see UpdateFlow::LoginData).
    std::map<std::string, std::string>& loginData;

    // The visible and clickable band of the window, in its own coordinates, at GetUiScale or at
    // `scale`.
    static ui::Rect Band();
    static ui::Rect Band(float scale);

    // Where the stage label stands for `text` drawn in `font` at `scale`: one line at its place
    // right of the bar (top at design row 323), from a small gap after the status line's end to
    // the frame's inner edge; a longer text wraps upward, its first line rising, so nothing is cut.
    static ui::Rect StageLabelPlace(const std::string& text, const ui::Font& font, float scale);
    // Where the status line stands for `text` in `font` at `scale`: over the bar's right part,
    // right-aligned to the bar's end; a line longer than the bar reaches further left.
    static ui::Rect StatusLabelPlace(const std::string& text, const ui::Font& font, float scale);

    CCustomLabel* SloganLabel() { return &slogan_; }
    CSkinButton* MinimizeButton() { return &minimize_; }
    CSkinButton* CloseButton() { return &close_; }
    CSkinButton* NewsButton() { return &news_; }
    CSkinButton* SpareButton() { return &spare_; }

    // The launch parameters as StartGame hands them to the game.
    std::string BuildLaunchParameters();

    void SetBackgroundImage(const ui::Image& image) override;

protected:
    void OnInitDialog() override;
    void LayoutControls() override;
    // The background hands this window the artwork it covers; there is nothing to load.
    void LoadWindowImage() override;
    void FitLineLabels() override;

private:
    void ShapeToBand();

    CCustomLabel slogan_;
    CSkinButton minimize_;
    CSkinButton close_;
    CSkinButton news_;
    CSkinButton spare_;
};
