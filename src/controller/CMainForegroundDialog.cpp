/*
 * The launcher's main window as a thin shell around an owned UpdateFlow. The window forwards each
 * controller operation, timer tick and posted report to the flow, and it also serves as the flow's
 * view and clock. OnInitDialog prepares the bar, labels, artwork and layout before it starts the
 * flow. Reports from worker threads reach OnPosted as posted records and are unwrapped there
 * before they go to the flow.
 */
#include "controller/CMainForegroundDialog.h"

#include "artwork/ArtworkCatalog.h"
#include "controller/PostedReport.h"
#include "flow/StageTexts.h"
#include "notice/UpdateServers.h"
#include "shell/CommandLine.h"
#include "ui/PngResources.h"
#include "ui/UiScale.h"

namespace {

constexpr std::uint32_t kInitialLabelColor = 0xFFD7F0FF;

// Built once, when the window is constructed; the installed-file check follows whether a repair
// was requested.
UpdateFlow::Settings WindowSettings() {
    UpdateFlow::Settings settings;
    settings.checkInstalledFiles = IsRepairRequested();
    settings.noticeUrl = NoticeServiceUrl();
    return settings;
}

}  // namespace

// flow_ is declared last, so it is constructed after the bar and labels. It takes this window as
// both its view and its clock, and its poster posts to this window's native window.
CMainForegroundDialog::CMainForegroundDialog(CDialogBase* owner)
    : CDialogBase(owner),
      progressBar_(this),
      statusLabel_(this),
      stageLabel_(this),
      flow_(*this, *this, PostedReport::PostingTo(Native()), WindowSettings()) {}

CMainForegroundDialog::~CMainForegroundDialog() = default;

void CMainForegroundDialog::StartTimer(int id, std::chrono::milliseconds period) {
    Native().StartTimer(id, static_cast<int>(period.count()));
}

void CMainForegroundDialog::StopTimer(int id) {
    Native().StopTimer(id);
}

std::chrono::steady_clock::time_point CMainForegroundDialog::Now() {
    return std::chrono::steady_clock::now();
}

void CMainForegroundDialog::OnTimer(int timerId) {
    flow_.OnTimer(timerId);
}

// The dynamic_cast leaves report null for any other Posted type, and the flow then gets the code
// with a null record.
void CMainForegroundDialog::OnPosted(int code, std::unique_ptr<ui::Posted> record) {
    // The record is freed when this returns, whatever the state.
    const auto* report = dynamic_cast<const PostedReport*>(record.get());
    OnProgressState(code, report ? report->Record() : nullptr);
}

void CMainForegroundDialog::PostNoticeResult(const std::string& address, RequestNoticeResult result) {
    flow_.PostNoticeResult(address, result);
}

void CMainForegroundDialog::PostProgressState(ResourceManagerProgressState state,
                                              const ResourceManagerProgressInfoBase* info) {
    flow_.PostProgressState(state, info);
}

void CMainForegroundDialog::OnQuitConfirmed() {
    flow_.Quit();
}

void CMainForegroundDialog::OnInitDialog() {
    progressBar_.LoadFillImage();
    progressBar_.Progress = 0;
    progressBar_.Update();
    // Both labels show the initialising text in the initial colour until the flow sends its first
    // stage and status.
    for (CCustomLabel* label : {&stageLabel_, &statusLabel_}) {
        label->TextColor = kInitialLabelColor;
        label->SetTextAndRedraw(kInitialisingText);
    }
    LoadWindowImage();
    LayoutControls();
    // Start comes last, after artwork and geometry are set, so whatever the flow shows from Start
    // lands on controls that are already laid out.
    flow_.Start();
}

void CMainForegroundDialog::LayoutControls() {
    progressBar_.SetGeometry(ScaledRect(11, 358, 700, 376));
    stageLabel_.SetGeometry(ScaledRect(9, 369, 705, 382));
}

void CMainForegroundDialog::LoadWindowImage() {
    windowImage_ = LoadPngResource(artwork::kEditionBackground);
    Update();
}

void CMainForegroundDialog::SetBackgroundImage(const ui::Image& image) {
    windowImage_ = image;
    Update();
}

void CMainForegroundDialog::FitLineLabels() {}

// Unites the three controls' rectangles after moving each by the window's position, which turns
// window coordinates into screen ones. For example, the bar at (11,358) in a window at (100,50)
// lands at (111,408) at scale 1.
ui::Rect CMainForegroundDialog::MessageKeepClear() const {
    const ui::Point origin = Pos();
    ui::Rect row;
    for (const CSkinControl* control :
         {static_cast<const CSkinControl*>(&progressBar_), static_cast<const CSkinControl*>(&statusLabel_),
          static_cast<const CSkinControl*>(&stageLabel_)})
        row = row.United(control->Geometry().Translated(origin));
    return row;
}

// Every text change calls FitLineLabels, so a subclass can resize the label to fit the new text.
void CMainForegroundDialog::ShowStage(const std::string& text) {
    stageLabel_.SetTextAndRedraw(text);
    FitLineLabels();
}

void CMainForegroundDialog::ShowStatus(const std::string& line) {
    statusLabel_.SetTextAndRedraw(line);
    FitLineLabels();
}

// The tip shares the stage label, so a tip replaces the current stage text and the next stage
// replaces the tip.
void CMainForegroundDialog::ShowTip(const std::string& text) {
    ShowStage(text);
}

void CMainForegroundDialog::ShowProgress(float ratio) {
    progressBar_.Progress = ratio;
    progressBar_.Update();
}

UpdateAnswer CMainForegroundDialog::Ask(const std::string& text, const std::string& first, const std::string& second) {
    const MessageBoxAnswer answer =
        ShowMessage(nullptr, text, MessageBoxStyle::TwoButtons, first, second, ButtonEmphasis::FirstGold);
    // Any answer other than the first button counts as Second.
    return answer == MessageBoxAnswer::First ? UpdateAnswer::First : UpdateAnswer::Second;
}

void CMainForegroundDialog::Notify(const std::string& text) {
    ShowMessage(nullptr, text, MessageBoxStyle::OneButton, std::string(), std::string(), ButtonEmphasis::FirstGold);
}

// Only a hand-over turns off close confirmation along the window chain; every outcome returns 0.
int CMainForegroundDialog::End(UpdateOutcome outcome) {
    if (IsHandOver(outcome))
        SetConfirmCloseChain(this, false);
    return 0;
}

void CMainForegroundDialog::OnProgressState(int state, const ResourceManagerProgressInfoBase* record) {
    flow_.OnProgressState(state, record);
}

void CMainForegroundDialog::RequestUpdateAddress() {
    flow_.RequestUpdateAddress();
}

void CMainForegroundDialog::OnNoticeResult(const std::string& address, int result) {
    flow_.OnNoticeResult(address, result);
}

void CMainForegroundDialog::CheckDiskSpaceAndContinue(std::uint64_t totalBytes) {
    flow_.CheckDiskSpaceAndContinue(totalBytes);
}

void CMainForegroundDialog::OpenGame(const std::string& parameters) {
    flow_.OpenGame(parameters);
}

void CMainForegroundDialog::RestartLauncher() {
    flow_.RestartLauncher();
}

void CMainForegroundDialog::StartGame() {
    flow_.StartGame();
}

std::string CMainForegroundDialog::GetLauncherRoot() {
    return flow_.LauncherRoot();
}

std::string CMainForegroundDialog::GetGameRootFolder() {
    return flow_.GameRootFolder();
}

void CMainForegroundDialog::PaintWindow(ui::Canvas& canvas) {
    if (windowImage_.IsNull())
        return;
    // Drawn from the top-left corner at the image's scaled size; a null image paints nothing.
    canvas.DrawImage(ui::RectF{0, 0, static_cast<double>(Scaled(windowImage_.Width())),
                               static_cast<double>(Scaled(windowImage_.Height()))},
                     windowImage_);
}

void CMainForegroundDialog::OnWindowResized() {
    if (LinkedDialog)
        LinkedDialog->MoveGroupBy(0, 0);
}
