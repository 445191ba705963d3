/*
 * Stacks skinned message boxes so only the newest shows. A process-wide list holds the frames of
 * the boxes open now. Each new box hides all of them, adds its own frame, and blocks in that
 * frame's RunModal while events keep flowing. When RunModal returns, the box's frame leaves the
 * list and the boxes still listed are shown again.
 */
#include "ui/SkinMessageBox.h"

#include "artwork/ArtworkCatalog.h"
#include "ui/CSkinDialog.h"
#include "ui/CSkinMessageBox.h"
#include "ui/SkinMessageBoxData.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

std::vector<CSkinDialog*>& OpenBoxes() {
    // Created on first use; it holds raw pointers to frames that live on the stacks of
    // ShowSkinMessageBox calls still running.
    static std::vector<CSkinDialog*> boxes;
    return boxes;
}

}  // namespace

const std::vector<CSkinDialog*>& OpenSkinMessageBoxes() {
    return OpenBoxes();
}

MessageBoxAnswer ShowSkinMessageBox(const std::string& text,
                                    const ui::Rect* centreOn,
                                    const std::string& firstButtonText,
                                    const std::string& secondButtonText,
                                    ButtonEmphasis emphasis,
                                    CDialogBase* parent,
                                    MessageBoxStyle style) {
    auto content = std::make_unique<CSkinMessageBox>();
    content->SetData(std::make_unique<SkinMessageBoxData>(text, style, firstButtonText, secondButtonText, emphasis));

    for (CSkinDialog* open : OpenBoxes()) {
        open->Hide();
        open->Content()->Hide();
    }

    std::optional<ui::Rect> area;
    if (centreOn)
        area = *centreOn;
    CSkinDialog frame(artwork::kMessageFrame, parent, std::move(content), area);
    // Set before InitDialog, because MoveGroupBy only places frame and content once Initialized is
    // true.
    frame.Initialized = true;
    OpenBoxes().push_back(&frame);
    frame.InitDialog();
    // Any result other than First, including the answer a window-manager close gives, becomes
    // Second.
    const MessageBoxAnswer answer = frame.RunModal() == static_cast<int>(MessageBoxAnswer::First)
                                        ? MessageBoxAnswer::First
                                        : MessageBoxAnswer::Second;

    auto& boxes = OpenBoxes();
    // Removed by value rather than popped, so only this frame's entry goes and the others stay in
    // opening order.
    boxes.erase(std::remove(boxes.begin(), boxes.end(), &frame), boxes.end());
    for (CSkinDialog* open : boxes) {
        open->Show();
        open->Content()->Show();
    }
    return answer;
}
