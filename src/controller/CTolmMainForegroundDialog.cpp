#include "controller/CTolmMainForegroundDialog.h"

#include "BuildConfig.h"
#include "artwork/ArtworkCatalog.h"
#include "notice/OpenInBrowser.h"
#include "ui/PngResources.h"
#include "ui/Toolkit.h"
#include "ui/UiScale.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kLineColor = 0xFFE3F7FF;
constexpr std::uint32_t kSloganColor = 0xFFDEDBD6;

// The line labels, in design pixels of this window. The status line ends at the bar's end; the
// stage text starts a little right of it, so the two never run into each other, and may reach
// the frame's inner edge (the artwork's gold frame runs at 779).
constexpr int kStatusLeft = 130;
constexpr int kStatusTop = 333;
constexpr int kStatusRight = 530;
constexpr int kStatusBottom = 348;
constexpr int kStageLeft = 538;
constexpr int kStageTop = 323;
constexpr int kStageRight = 772;
constexpr int kStageBottom = 338;
constexpr int kBandTop = 103;
// How the line labels draw: wrapped, from their top-left corner (the status line is right-aligned,
// which changes no size).
constexpr int kLineFlags = ui::AlignLeft | ui::AlignTop | ui::WordWrap;
constexpr int kBandBottom = 350;

}  // namespace

CTolmMainForegroundDialog::CTolmMainForegroundDialog(CDialogBase* owner)
    : CMainForegroundDialog(owner),
      loginData(Flow().LoginData()),
      slogan_(this),
      minimize_(this),
      close_(this),
      news_(this),
      spare_(this) {
    InsetLeft = 200;
    minimize_.Clicked = [this] { (LinkedDialog ? LinkedDialog : this)->ShowMinimized(); };
    // Closing goes through the group's quit question; it never ends the launcher directly.
    close_.Clicked = [this] { Close(); };
    news_.Clicked = [] { OpenInBrowser(build_config::kNewsUrl); };
}

CTolmMainForegroundDialog::~CTolmMainForegroundDialog() = default;

ui::Rect CTolmMainForegroundDialog::Band() {
    return Band(GetUiScale());
}

ui::Rect CTolmMainForegroundDialog::Band(float scale) {
    return ScaledRect(0, kBandTop, 987, kBandBottom, scale);
}

ui::Rect CTolmMainForegroundDialog::StageLabelPlace(const std::string& text, const ui::Font& font, float scale) {
    const ui::Rect line = ScaledRect(kStageLeft, kStageTop, kStageRight, kStageBottom, scale);
    // At least one whole line of the text's glyphs, whatever the design height.
    const int lineHeight = std::max(line.height, WrappedTextHeight(font, 0, kLineFlags, text));
    const int height = std::max(lineHeight, WrappedTextHeight(font, line.width, kLineFlags, text));
    const int bottom = line.y + lineHeight;
    return ui::Rect(line.x, bottom - height, line.width, height);
}

ui::Rect CTolmMainForegroundDialog::StatusLabelPlace(const std::string& text, const ui::Font& font, float scale) {
    const ui::Rect line = ScaledRect(kStatusLeft, kStatusTop, kStatusRight, kStatusBottom, scale);
    const ui::Size needed = toolkit::TextExtent(font, text, 0, kLineFlags);
    const int height = std::max(line.height, needed.height);
    const int left = std::min(line.x, line.Right() - needed.width);
    // Raised rather than cut where a taller font would reach below the band.
    const int top = std::min(line.y, Band(scale).Bottom() - height);
    return ui::Rect(left, top, line.Right() - left, height);
}

void CTolmMainForegroundDialog::OnInitDialog() {
    CMainForegroundDialog::OnInitDialog();

    ShapeToBand();
    slogan_.FontSize = 20;
    slogan_.FontStyle = kFontBold;
    slogan_.HAlign = SkinAlign::Near;
    slogan_.VAlign = SkinAlign::Centre;
    slogan_.TextColor = kSloganColor;
    slogan_.SetTextAndRedraw(std::string());

    StatusLabel()->FontSize = 14;
    StatusLabel()->HAlign = SkinAlign::Far;
    StatusLabel()->TextColor = kLineColor;
    StageLabel()->FontSize = 14;
    StageLabel()->HAlign = SkinAlign::Near;
    StageLabel()->TextColor = kLineColor;

    ProgressBar()->TrackImage = LoadPngResource(artwork::kProgressTrack);

    minimize_.SetImages(artwork::kMinimizeButton, artwork::kMinimizeButtonHover);
    close_.SetImages(artwork::kCloseButton, artwork::kCloseButtonHover);
    news_.SetImages(artwork::kNewsButton, artwork::kNewsButton);
    FitLineLabels();
}

void CTolmMainForegroundDialog::LayoutControls() {
    const struct {
        CSkinControl* control;
        ui::Rect place;
    } layout[] = {
        {ProgressBar(), ScaledRect(130, 328, 530, 346)}, {&slogan_, ScaledRect(276, 185, 721, 249)},
        {&minimize_, ScaledRect(715, 104, 749, 144)},    {&close_, ScaledRect(756, 107, 784, 135)},
        {&spare_, ScaledRect(660, 288, 765, 321)},       {&news_, ScaledRect(580, 115, 708, 133)},
    };
    for (const auto& entry : layout)
        entry.control->SetGeometry(entry.place);
    FitLineLabels();
}

void CTolmMainForegroundDialog::FitLineLabels() {
    const float scale = GetUiScale();
    CCustomLabel* stage = StageLabel();
    stage->SetGeometry(StageLabelPlace(stage->Text(), stage->SkinFont(scale), scale));
    CCustomLabel* status = StatusLabel();
    status->SetGeometry(StatusLabelPlace(status->Text(), status->SkinFont(scale), scale));
}

void CTolmMainForegroundDialog::LoadWindowImage() {}

void CTolmMainForegroundDialog::SetBackgroundImage(const ui::Image& image) {
    CMainForegroundDialog::SetBackgroundImage(image);
    ShapeToBand();
}

void CTolmMainForegroundDialog::ShapeToBand() {
    // The band is all of the window that shows and takes the mouse; clicks elsewhere reach the
    // background. Without a compositor the artwork's outline cuts it further.
    const ui::Image& artwork = WindowImage();
    ui::Image scaled(Scaled(artwork.Width()), Scaled(artwork.Height()));
    if (!scaled.IsNull())
        toolkit::CanvasOn(scaled)->DrawImage(
            ui::RectF{0, 0, static_cast<double>(scaled.Width()), static_cast<double>(scaled.Height())}, artwork);
    Native().SetShape(scaled, Band());
}

std::string CTolmMainForegroundDialog::BuildLaunchParameters() {
    return Flow().BuildLaunchParameters();
}
