/*
 * Fills in the skinned message box's content from its SkinMessageBoxData record. It styles the
 * question label, captions both buttons (with fallback captions when there is no record or a text
 * is empty), decides which button gets the blue artwork, and lays the controls out in scaled
 * coordinates. A button click hands its answer to the linked frame's Done. ArrangeButtons runs
 * again on init, show and resize, so a one-button box keeps the first button centred at any width.
 */
#include "ui/CSkinMessageBox.h"

#include "artwork/ArtworkCatalog.h"
#include "ui/SkinMessageBoxData.h"
#include "ui/UiScale.h"

namespace {

constexpr int kCaptionFontSize = 16;

}  // namespace

CSkinMessageBox::CSkinMessageBox(CDialogBase* owner)
    : CSkinUIDialog(owner), firstButton_(this), secondButton_(this), label_(this) {
    InsetLeft = 20;
    InsetTop = 18;
    InsetRight = 20;
    InsetBottom = 18;
    // The lambdas capture this; the buttons are members, so they cannot outlive the box they call
    // back into.
    firstButton_.Clicked = [this] { Answer(MessageBoxAnswer::First); };
    secondButton_.Clicked = [this] { Answer(MessageBoxAnswer::Second); };
}

CSkinMessageBox::~CSkinMessageBox() = default;

void CSkinMessageBox::OnInitDialog() {
    // Closing a box must never ask the quit question.
    ConfirmClose = false;
    SetConfirmCloseChain(LinkedDialog, false);

    const SkinMessageBoxData* question = Question();
    if (question) {
        label_.TextColor = 0xFFB0DBFF;
        label_.FontSize = 18;
        label_.FontStyle = kFontBold;
        label_.HAlign = SkinAlign::Centre;
        label_.VAlign = SkinAlign::Centre;
        label_.FitText = true;
        label_.SetTextAndRedraw(question->Text);
    }
    // With no record both strings are empty, so the fallback captions below apply.
    const std::string first = question ? question->FirstButtonText : std::string();
    const std::string second = question ? question->SecondButtonText : std::string();
    firstButton_.SetText(first.empty() ? "确定" : first);
    secondButton_.SetText(second.empty() ? "取消" : second);
    // Captions a player reads at a glance on the 130 x 36 buttons.
    for (CSkinButton* button : {&firstButton_, &secondButton_}) {
        button->FontSize = kCaptionFontSize;
        button->FontStyle = kFontBold;
    }

    // A missing record, or any emphasis other than FirstBlue, gives the first button gold and the
    // second blue.
    if (question && question->Emphasis == ButtonEmphasis::FirstBlue) {
        firstButton_.SetImages(artwork::kBlueButton, artwork::kBlueButtonHover);
        secondButton_.SetImages(artwork::kGoldButton, artwork::kGoldButtonHover);
    } else {
        firstButton_.SetImages(artwork::kGoldButton, artwork::kGoldButtonHover);
        secondButton_.SetImages(artwork::kBlueButton, artwork::kBlueButtonHover);
    }

    label_.SetGeometry(ScaledRect(9, 12, 305, 80));
    firstButton_.SetGeometry(ScaledRect(12, 91, 149, 138));
    secondButton_.SetGeometry(ScaledRect(172, 91, 309, 138));
    // Runs after the two-slot layout above, so a one-button box moves the first button out of its
    // left slot.
    ArrangeButtons();
}

void CSkinMessageBox::ArrangeButtons() {
    const SkinMessageBoxData* question = Question();
    // Two-button boxes, and boxes with no record, keep the layout set in OnInitDialog.
    if (!question || !question->HasOneButton())
        return;
    secondButton_.Hide();
    ui::Rect placed = firstButton_.Geometry();
    // Only x changes, so the vertical placement is kept. For example, a content 320 wide and a
    // button 130 wide put the button at x = 95.
    placed.x = (Extent().width - placed.width) / 2;
    firstButton_.SetGeometry(placed);
}

void CSkinMessageBox::OnShown() {
    CSkinUIDialog::OnShown();
    ArrangeButtons();
}

void CSkinMessageBox::OnResized() {
    CSkinUIDialog::OnResized();
    ArrangeButtons();
}

const SkinMessageBoxData* CSkinMessageBox::Question() const {
    // Null when no record is set or when the record is some other UIDataBase type.
    return dynamic_cast<const SkinMessageBoxData*>(Data());
}

void CSkinMessageBox::Answer(MessageBoxAnswer answer) {
    // Without a frame a click does nothing; the cast turns the answer into the int that the
    // frame's modal loop returns.
    if (LinkedDialog)
        LinkedDialog->Done(static_cast<int>(answer));
}
