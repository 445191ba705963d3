#include "controller/CMainForegroundDialog.h"

#include "controller/ProgressStateEvent.h"
#include "flow/StageTexts.h"
#include "notice/UpdateServers.h"
#include "res/ArtworkCatalog.h"
#include "shell/CommandLine.h"
#include "ui/CCustomLabel.h"
#include "ui/CCustomProgress.h"
#include "ui/PngResources.h"
#include "ui/UiScale.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

namespace {

constexpr std::uint32_t kInitialLabelColor = 0xFFD7F0FF;

UpdateFlow::Settings WindowSettings() {
    UpdateFlow::Settings settings;
    settings.checkInstalledFiles = IsRepairRequested();
    settings.noticeUrl = NoticeServiceUrl();
    return settings;
}

}  // namespace

CMainForegroundDialog::CMainForegroundDialog(QWidget* parent)
    : CDialogBase(parent),
      progressBar_(new CCustomProgress(this)),
      statusLabel_(new CCustomLabel(this)),
      stageLabel_(new CCustomLabel(this)),
      flow_(*this, *this, ProgressStateEvent::PostingTo(this), WindowSettings()) {
    // Where the artwork is transparent (the frame's bevelled corners), what lies beneath shows,
    // never the dialog's own grey.
    setAttribute(Qt::WA_TranslucentBackground);
    for (const UpdateFlow::TimerSetting& setting : UpdateFlow::Timers()) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(setting.name));
        timer->setInterval(setting.period);
        timer->setSingleShot(setting.oneShot);
        const int id = setting.id;
        connect(timer, &QTimer::timeout, this, [this, id] { flow_.OnTimer(id); });
        timers_[id] = timer;
    }
}

CMainForegroundDialog::~CMainForegroundDialog() = default;

QTimer* CMainForegroundDialog::Timer(TimerId id) const {
    return timers_.at(id);
}

void CMainForegroundDialog::StartTimer(int id, std::chrono::milliseconds period) {
    timers_.at(id)->start(period);
}

void CMainForegroundDialog::StopTimer(int id) {
    timers_.at(id)->stop();
}

std::chrono::steady_clock::time_point CMainForegroundDialog::Now() {
    return std::chrono::steady_clock::now();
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
    progressBar_->LoadFillImage();
    progressBar_->Progress = 0;
    progressBar_->update();
    for (CCustomLabel* label : {stageLabel_, statusLabel_}) {
        label->TextColor = kInitialLabelColor;
        label->SetTextAndRedraw(kInitialisingText);
    }
    LoadWindowImage();
    LayoutControls();
    flow_.Start();
}

void CMainForegroundDialog::LayoutControls() {
    progressBar_->setGeometry(ScaledRect(11, 358, 700, 376));
    stageLabel_->setGeometry(ScaledRect(9, 369, 705, 382));
}

void CMainForegroundDialog::LoadWindowImage() {
    windowImage_ = LoadPngResource(artwork::kEditionBackground);
    update();
}

void CMainForegroundDialog::SetBackgroundImage(const QImage& image) {
    windowImage_ = image;
    update();
}

void CMainForegroundDialog::FitLineLabels() {}

QRect CMainForegroundDialog::MessageKeepClear() const {
    QRect row;
    for (const QWidget* control : {static_cast<const QWidget*>(progressBar_), static_cast<const QWidget*>(statusLabel_),
                                   static_cast<const QWidget*>(stageLabel_)})
        row |= QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    return row;
}

void CMainForegroundDialog::ShowStage(const std::string& text) {
    stageLabel_->SetTextAndRedraw(text);
    FitLineLabels();
}

void CMainForegroundDialog::ShowStatus(const std::string& line) {
    statusLabel_->SetTextAndRedraw(line);
    FitLineLabels();
}

void CMainForegroundDialog::ShowTip(const std::string& text) {
    ShowStage(text);
}

void CMainForegroundDialog::ShowProgress(float ratio) {
    progressBar_->Progress = ratio;
    progressBar_->update();
}

UpdateAnswer CMainForegroundDialog::Ask(const std::string& text, const std::string& first, const std::string& second) {
    const MessageBoxAnswer answer =
        ShowMessage(nullptr, text, MessageBoxStyle::TwoButtons, first, second, ButtonEmphasis::FirstGold);
    return answer == MessageBoxAnswer::First ? UpdateAnswer::First : UpdateAnswer::Second;
}

void CMainForegroundDialog::Notify(const std::string& text) {
    ShowMessage(nullptr, text, MessageBoxStyle::OneButton, std::string(), std::string(), ButtonEmphasis::FirstGold);
}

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

bool CMainForegroundDialog::event(QEvent* event) {
    if (event->type() == ProgressStateEvent::kType) {
        // The record belongs to the event, which Qt deletes once this returns.
        const auto* report = static_cast<const ProgressStateEvent*>(event);
        OnProgressState(report->State(), report->Record());
        return true;
    }
    return CDialogBase::event(event);
}

void CMainForegroundDialog::paintEvent(QPaintEvent*) {
    if (windowImage_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, Scaled(windowImage_.width()), Scaled(windowImage_.height())), windowImage_);
}

void CMainForegroundDialog::resizeEvent(QResizeEvent* event) {
    CDialogBase::resizeEvent(event);
    if (LinkedDialog)
        LinkedDialog->MoveGroupBy(0, 0);
}
