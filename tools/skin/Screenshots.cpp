/*
 * Renders the demo window group offscreen and saves PNG pictures of it. RenderScreenshots builds a
 * CFlashDialog host whose factory records the DemoForeground it makes. It then composites the
 * host, the background and the foreground's band into one group picture, and opens two message
 * boxes in turn. A WhenBoxShown action captures each box from inside its own loop and clicks a
 * button to close it. SavePicture reports every file on standard output, and all results are
 * and-ed into one flag.
 */
#include "Screenshots.h"

#include "DemoForeground.h"
#include "base/FileUtilities.h"
#include "ui/CFlashDialog.h"
#include "ui/CSkinDialog.h"
#include "ui/CSkinMessageBox.h"
#include "ui/SkinMessageBox.h"
#include "ui/Toolkit.h"
#include "ui/WindowComposition.h"

#include <cstdio>
#include <memory>

bool SavePicture(const ui::Image& image, const std::string& folder, const char* name) {
    const std::string path = WithTrailingSeparator(folder) + name;
    std::string png;
    // The file's folder is made when missing.
    const bool saved = toolkit::EncodePng(image, png) && ReplaceFileContent(path, png);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", path.c_str());
    return saved;
}

namespace {

ui::Image BoxPicture(CSkinDialog& frame) {
    // The composition spans the frame's geometry, and the frame's content is added after the frame
    // itself.
    WindowComposition picture(frame.Geometry());
    picture.Add(frame);
    picture.Add(*frame.Content());
    return picture.Image();
}

// The box shown now.
CSkinDialog& ShownBox() {
    // Requires at least one open box; it is called only from WhenBoxShown actions, which fire once
    // the newest box is visible.
    return *OpenSkinMessageBoxes().back();
}

// Twice the size, for a closer look.
ui::Image Enlarged(const ui::Image& image) {
    // Draws the image scaled into a canvas twice as wide and high, e.g. the 640×42 progress crop
    // becomes 1280×84.
    ui::Image large(image.Width() * 2, image.Height() * 2);
    toolkit::CanvasOn(large)->DrawImage(
        ui::RectF{0, 0, static_cast<double>(large.Width()), static_cast<double>(large.Height())}, image);
    return large;
}

}  // namespace

bool RenderScreenshots(const std::string& folder) {
    bool ok = true;

    DemoForeground* foreground = nullptr;
    // The host's factory makes and owns the foreground; this lambda only keeps a raw pointer to
    // it.
    CFlashDialog host([&foreground](CDialogBase* owner) {
        auto made = std::make_unique<DemoForeground>(owner);
        foreground = made.get();
        return made;
    });
    host.InitDialog();
    host.Show();
    host.Render();  // the first paint creates the foreground
    CTolmMainBackgroundDialog* background = host.Background();
    // Returns false before writing anything when the first paint did not produce both windows.
    if (!foreground || !background)
        return false;

    WindowComposition groupPicture(background->Geometry());
    groupPicture.Add(host);
    groupPicture.Add(*background);
    // The foreground is added only through its band.
    groupPicture.Add(*foreground, DemoForeground::Band());
    const ui::Image groupImage = groupPicture.Image();
    ok &= SavePicture(groupImage, folder, "window_group.png");
    // The progress bar at 30 % with the lines around it.
    ok &= SavePicture(Enlarged(groupImage.Copy(ui::Rect(310, 312, 640, 42))), folder, "progress_30.png");

    foreground->WhenBoxShown([&] {
        ok &= SavePicture(BoxPicture(ShownBox()), folder, "message_one_button.png");
        // Clicking the only button ends the box's loop, so ShowSkinMessageBox can return and the
        // next step runs.
        dynamic_cast<CSkinMessageBox*>(ShownBox().Content())->FirstButton()->Click();
    });
    ShowSkinMessageBox("网络连接失败，请检查网络后重试。", nullptr, "", "", ButtonEmphasis::FirstGold, nullptr,
                       MessageBoxStyle::OneButton);

    foreground->WhenBoxShown([&] {
        CSkinDialog& frame = ShownBox();
        ok &= SavePicture(BoxPicture(frame), folder, "message_two_buttons.png");
        // Works on a copy of the group composition, with the question's frame and content laid
        // over it.
        WindowComposition withQuestion = groupPicture;
        withQuestion.Add(frame);
        withQuestion.Add(*frame.Content());
        ok &= SavePicture(withQuestion.Image(), folder, "window_group_quit_question.png");
        // The second button closes the box, so the ShowMessage call below can return.
        dynamic_cast<CSkinMessageBox*>(frame.Content())->SecondButton()->Click();
    });
    // The quit question as closing the launcher asks it.
    foreground->ShowMessage(nullptr, QuitQuestionTexts()[2], MessageBoxStyle::QuitQuestion, "退出", "取消",
                            ButtonEmphasis::FirstBlue);
    // False when any single picture failed.
    return ok;
}
