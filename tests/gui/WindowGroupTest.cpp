/*
 * Tests the launcher's three-window group: a CFlashDialog host, the CTolmMainBackgroundDialog it
 * creates in InitDialog, and a foreground made through the factory passed to the host's
 * constructor. The fixture's factory records the StandInForeground it makes and counts each call,
 * so tests can check that exactly one foreground exists and how it is linked to the background.
 * The tests cover placement and layered transparency, dragging any window to move all three, and
 * questions answered through WhenBoxOpens callbacks. They also cover keys that must not close
 * anything and the host's own modal loop. Death tests close the group inside a child process and
 * judge it by its exit code.
 */
#include "GuiTestHelpers.h"

#include "artwork/ArtworkCatalog.h"
#include "platform/Clock.h"
#include "ui/CCustomLabel.h"
#include "ui/CFlashDialog.h"
#include "ui/CSkinButton.h"
#include "ui/PngResources.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using guitest::MessageBoxOf;
using guitest::Picture;
using guitest::StandInForeground;
using guitest::WhenBoxOpens;
using guitest::WidgetOf;

class WindowGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests expect this factory to run on the host's first paint, not at construction. The
        // returned unique_ptr gives the object away, so `foreground` only observes it.
        host = std::make_unique<CFlashDialog>([this](CDialogBase* owner) {
            ++foregroundsCreated;
            auto made = std::make_unique<StandInForeground>(owner);
            foreground = made.get();
            return made;
        });
    }

    // Initialises and shows the host as its modal loop would, and lets the first paint happen.
    void ShowGroup() {
        host->InitDialog();
        host->Show();
        QCoreApplication::processEvents();
        // `foreground` is set only inside the factory, so a null here means the paint that should
        // have called it never came.
        ASSERT_NE(foreground, nullptr) << "the host's first paint did not happen";
    }

    CTolmMainBackgroundDialog* background() { return host->Background(); }

    std::unique_ptr<CFlashDialog> host;
    StandInForeground* foreground = nullptr;
    int foregroundsCreated = 0;
};

// Integer halves of the primary screen's geometry; a 1920x1080 screen at the origin gives (960,
// 540).
ui::Point ScreenCentre() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.left() + screen.width() / 2, screen.top() + screen.height() / 2};
}

// Comparing centres checks centring without depending on the window's size.
ui::Point CentreOf(const CDialogBase& window) {
    return window.Geometry().Centre();
}

TEST_F(WindowGroupTest, BecomesVisibleInOrderAndPlacesTheGroup) {
    host->InitDialog();
    CTolmMainBackgroundDialog* bg = background();
    ASSERT_NE(bg, nullptr);
    // Created, centred and still invisible; no foreground yet, the host transparent.
    EXPECT_EQ(bg->Extent(), (ui::Size{987, 388}));
    EXPECT_EQ(bg->Alpha, 0);
    EXPECT_EQ(CentreOf(*bg), ScreenCentre());
    // The same pixel reads as opaque after the first paint, so an alpha of 0 here shows nothing
    // has been drawn yet.
    EXPECT_EQ(Picture(*bg).pixelColor(600, 250).alpha(), 0);
    EXPECT_EQ(foregroundsCreated, 0);
    EXPECT_EQ(host->Native().ConstantAlpha(), 0);
    EXPECT_EQ(host->LinkedDialog, bg);
    EXPECT_EQ(bg->HostWindow, host.get());

    host->Show();
    QCoreApplication::processEvents();
    // The host's first paint: foreground and artwork together, the group placed, the host opaque.
    ASSERT_EQ(foregroundsCreated, 1);
    EXPECT_EQ(bg->Foreground, foreground);
    EXPECT_EQ(foreground->LinkedDialog, bg);
    EXPECT_EQ(foreground->ParentDialog, bg);
    EXPECT_EQ(bg->Alpha, 255);
    EXPECT_EQ(CentreOf(*bg), ScreenCentre());
    // The foreground starts 200 px right of the background's origin and takes the remaining 787
    // columns (200 + 787 = 987, the background's width) at the same height of 388. Its artwork is
    // the matching region of the edition background.
    EXPECT_EQ(foreground->Geometry(), ui::Rect(bg->Pos() + ui::Point{200, 0}, ui::Size{787, 388}));
    EXPECT_EQ(foreground->Artwork, LoadPngRegion(artwork::kEditionBackground, 200, 0, 787, 388));
    EXPECT_EQ(host->Pos(), (bg->Pos() + ui::Point{278, 119}));
    EXPECT_EQ(host->Native().ConstantAlpha(), 255);

    const QImage art = Picture(*bg);
    EXPECT_EQ(art.pixelColor(0, 0).alpha(), 0) << "a transparent corner stays transparent";
    EXPECT_EQ(art.pixelColor(986, 387).alpha(), 0);
    EXPECT_EQ(art.pixelColor(600, 250).alpha(), 255);
    // The host lies wholly under opaque artwork.
    const QRect hostArea(278, 119, host->Extent().width, host->Extent().height);
    for (const QPoint corner : {hostArea.topLeft(), hostArea.topRight(), hostArea.bottomLeft(), hostArea.bottomRight()})
        EXPECT_EQ(art.pixelColor(corner).alpha(), 255) << corner.x() << "," << corner.y();

    // Later paints never make a second foreground.
    host->Update();
    // Update queues a paint and repaint paints at once, so at least one more paint reaches the
    // host before the count is checked.
    WidgetOf(*host)->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(foregroundsCreated, 1);
}

TEST_F(WindowGroupTest, TransparentCornerStaysTransparentAfterRedraws) {
    ShowGroup();
    CTolmMainBackgroundDialog* bg = background();
    bg->RedrawLayered();
    // A 500x200 resize is asked for, but the extent stays at the artwork's 987x388 and the layout
    // is checked again.
    bg->Resize(ui::Size{500, 200});  // a resize redraws at the artwork's size again
    EXPECT_EQ(bg->Extent(), (ui::Size{987, 388}));
    const QImage art = Picture(*bg);
    EXPECT_EQ(art.pixelColor(0, 0).alpha(), 0);
    // A second point near the bottom-left corner, inside the area the artwork leaves transparent.
    EXPECT_EQ(art.pixelColor(3, 385).alpha(), 0);
    EXPECT_EQ(art.pixelColor(600, 250).alpha(), 255);
    EXPECT_EQ(foreground->Geometry(), ui::Rect(bg->Pos() + ui::Point{200, 0}, ui::Size{787, 388}));
}

TEST_F(WindowGroupTest, DraggingAnyWindowMovesTheGroupByTheSameAmount) {
    ShowGroup();
    CTolmMainBackgroundDialog* bg = background();
    struct Grip {
        const char* name;
        CDialogBase* window;
        QPoint at;
    };
    // Grip points are in each window's own coordinates. Each drag moves by (37, -21), so after all
    // three the background has moved (111, -63) in total.
    const Grip grips[] = {{"foreground", foreground, QPoint(400, 200)},
                          {"background", bg, QPoint(100, 200)},
                          {"host", host.get(), QPoint(20, 20)}};
    ui::Point expectedBackground = bg->Pos();
    for (const Grip& grip : grips) {
        // Offsets are taken again before every drag, so a drift caused by one grip shows under
        // that grip's name.
        const ui::Point foregroundOffset = foreground->Pos() - bg->Pos();
        const ui::Point hostOffset = host->Pos() - bg->Pos();
        guitest::Drag(*grip.window, grip.at, QPoint(37, -21));
        expectedBackground = expectedBackground + ui::Point{37, -21};
        EXPECT_EQ(bg->Pos(), expectedBackground) << grip.name;
        EXPECT_EQ(foreground->Pos() - bg->Pos(), foregroundOffset) << grip.name;
        EXPECT_EQ(host->Pos() - bg->Pos(), hostOffset) << grip.name;
    }
    // After all three drags the layout still matches the one set at the first paint.
    EXPECT_EQ(foreground->Pos(), (bg->Pos() + ui::Point{200, 0}));
    EXPECT_EQ(host->Pos(), (bg->Pos() + ui::Point{278, 119}));
}

// While Initialized is false, MoveGroupBy does nothing but a plain Move still places the window.
// Once the flag is set, (40, 30) moved by (15, 15) becomes (55, 45).
TEST(WindowGroup, MovesAreIgnoredUntilInitialised) {
    CTolmMainBackgroundDialog bg(nullptr);
    bg.Move(ui::Point{40, 30});
    bg.MoveGroupBy(15, 15);
    EXPECT_EQ(bg.Pos(), (ui::Point{40, 30}));
    bg.Initialized = true;
    bg.MoveGroupBy(15, 15);
    EXPECT_EQ(bg.Pos(), (ui::Point{55, 45}));
}

TEST_F(WindowGroupTest, QuestionsStandOffsetFromTheCentreWithTheGroupDisabled) {
    ShowGroup();
    CTolmMainBackgroundDialog* bg = background();
    // The callback runs while the box is open, inside ShowMessage's wait, so it sees the group
    // disabled. Clicking the second button makes ShowMessage return Second.
    WhenBoxOpens([&](CSkinDialog& frame) {
        EXPECT_EQ(CentreOf(frame), (CentreOf(*bg) + ui::Point{80, 45}));
        EXPECT_FALSE(bg->IsEnabled());
        EXPECT_FALSE(foreground->IsEnabled());
        CSkinMessageBox& box = MessageBoxOf(frame);
        EXPECT_EQ(box.Label()->Text(), "无法完成游戏资源更新，请求失败!");
        EXPECT_EQ(box.FirstButton()->Text(), "重试");
        box.SecondButton()->Click();
    });
    // Asked the way the controller asks: through the foreground, which forwards to the background.
    EXPECT_EQ(foreground->ShowMessage(nullptr, "无法完成游戏资源更新，请求失败!", MessageBoxStyle::TwoButtons, "重试",
                                      "退出", ButtonEmphasis::FirstGold),
              MessageBoxAnswer::Second);
    // Both windows are enabled again once the question has been answered.
    EXPECT_TRUE(bg->IsEnabled());
    EXPECT_TRUE(foreground->IsEnabled());
}

// Closing any of the three windows raises the quit question. Answering with the second button
// ("取消") must refuse the close and leave every window shown with ConfirmClose still set.
TEST_F(WindowGroupTest, CancellingTheQuitQuestionLeavesEverythingRunning) {
    ShowGroup();
    CTolmMainBackgroundDialog* bg = background();
    for (CDialogBase* closed : {static_cast<CDialogBase*>(foreground), static_cast<CDialogBase*>(bg),
                                static_cast<CDialogBase*>(host.get())}) {
        bool asked = false;
        WhenBoxOpens([&asked](CSkinDialog& frame) {
            asked = true;
            CSkinMessageBox& box = MessageBoxOf(frame);
            // The label may be any of the quit texts, since which one is picked depends on the
            // current second.
            const auto& texts = QuitQuestionTexts();
            EXPECT_NE(std::find(texts.begin(), texts.end(), box.Label()->Text()), texts.end()) << box.Label()->Text();
            EXPECT_EQ(box.FirstButton()->Text(), "退出");
            EXPECT_EQ(box.SecondButton()->Text(), "取消");
            EXPECT_TRUE(box.SecondButton()->IsVisible());
            EXPECT_EQ(box.FirstButton()->NormalImage, LoadPngResource(artwork::kBlueButton));
            box.SecondButton()->Click();
        });
        // QWidget::close returns false when the close event was ignored, so false means the
        // cancelled question stopped the close.
        EXPECT_FALSE(WidgetOf(*closed)->close());
        EXPECT_TRUE(asked);
        EXPECT_TRUE(host->IsVisible());
        EXPECT_TRUE(bg->IsVisible());
        EXPECT_TRUE(foreground->IsVisible());
        EXPECT_TRUE(bg->ConfirmClose);
    }
    EXPECT_EQ(bg->QuitTexts.size(), 6u);
}

// Builds the group and closes it from the foreground. With `confirmClose` the quit question is
// answered "退出"; without it no question may appear, and one that does ends the process with
// code 3 so the test sees it.
void CloseLauncher(bool confirmClose) {
    // The group is built here rather than in the fixture because this runs inside the death test's
    // child process.
    CFlashDialog host([](CDialogBase* owner) { return std::make_unique<StandInForeground>(owner); });
    host.InitDialog();
    host.Show();
    QCoreApplication::processEvents();
    CTolmMainBackgroundDialog* bg = host.Background();
    WhenBoxOpens([confirmClose](CSkinDialog& frame) {
        std::fprintf(stderr, "quit question asked\n");
        if (!confirmClose)
            std::_Exit(3);
        MessageBoxOf(frame).FirstButton()->Click();
    });
    if (!confirmClose)
        SetConfirmCloseChain(bg->Foreground, false);
    // The child is expected to end the process here with code 0 in both modes.
    bg->Foreground->Close();
}

TEST(WindowGroupDeathTest, ConfirmedQuitEndsTheProcessWithCodeZero) {
    // The threadsafe style re-runs the test binary for the child instead of forking a process that
    // already holds the GUI.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The last argument is a regex matched against the child's stderr, so the child must have
    // printed the line from the callback before it exited.
    EXPECT_EXIT(CloseLauncher(true), ::testing::ExitedWithCode(0), "quit question asked");
}

TEST(WindowGroupDeathTest, CloseWithoutConfirmationEndsWithoutAsking) {
    // The controller clears ConfirmClose along the chain just before it ends the launcher itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty regex matches any output; only the exit code decides, and a question would have
    // made it 3.
    EXPECT_EXIT(CloseLauncher(false), ::testing::ExitedWithCode(0), "");
}

// sendEvent delivers each key straight to the window, whatever has focus. None of these keys may
// hide a window or raise a question.
TEST_F(WindowGroupTest, EscapeAndReturnDoNothingInAnyWindow) {
    ShowGroup();
    for (QWidget* window : {WidgetOf(*foreground), WidgetOf(*background()), WidgetOf(*host)}) {
        for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Cancel}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &press);
        }
        // Ctrl+Pause is sent on its own because it needs the Control modifier.
        QKeyEvent ctrlBreak(QEvent::KeyPress, Qt::Key_Pause, Qt::ControlModifier);
        QCoreApplication::sendEvent(window, &ctrlBreak);
    }
    EXPECT_TRUE(host->IsVisible());
    EXPECT_TRUE(background()->IsVisible());
    EXPECT_TRUE(foreground->IsVisible());
    EXPECT_TRUE(OpenSkinMessageBoxes().empty()) << "no question was raised";
}

TEST(QuitText, OneOfTheSixAndTheSameWithinASecond) {
    CDialogBase dialog;
    std::string first;
    std::string second;
    // Two picks in one second give the same text; retry if the second changed in between.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto before = platform::UnixTimeNow();
        first = dialog.PickQuitText();
        second = dialog.PickQuitText();
        if (platform::UnixTimeNow() == before)
            break;
    }
    EXPECT_EQ(first, second);
    ASSERT_EQ(dialog.QuitTexts.size(), 6u);
    EXPECT_EQ(dialog.QuitTexts.front(), "万人同服，震撼全世界！可以再等等…");
    EXPECT_EQ(dialog.QuitTexts.back(), "说什么好呢……还是再等等吧！");
    // The picked text must be one of the six listed.
    EXPECT_NE(std::find(dialog.QuitTexts.begin(), dialog.QuitTexts.end(), first), dialog.QuitTexts.end());
}

}  // namespace

namespace {

// Runs the host's real DoModal loop. WhenReady waits until the factory has made the foreground,
// then runs the body from inside that loop.
TEST(HostWindow, ItsLoopLeavesTheGroupsQuestionsAnswerableByMouse) {
    StandInForeground* foreground = nullptr;
    CFlashDialog host([&foreground](CDialogBase* owner) {
        auto made = std::make_unique<StandInForeground>(owner);
        foreground = made.get();
        return made;
    });
    int answer = 0;
    // Once the group is up: ask through the foreground, answer with a real click, end the loop.
    guitest::WhenReady(
        [&foreground] { return foreground != nullptr; },
        [&] {
            // The host's loop makes no window modal: only the group's questions block it (on X11 a
            // modal host blocked the boxes' own buttons).
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            // guitest::MouseClick sends a mouse click rather than calling Click(), so the box's
            // button must take real input while the host's loop runs.
            WhenBoxOpens([](CSkinDialog& frame) { guitest::MouseClick(*MessageBoxOf(frame).SecondButton()); });
            answer =
                static_cast<int>(foreground->ShowMessage(nullptr, "加载服务器资源失败!", MessageBoxStyle::TwoButtons,
                                                         "重试", "退出", ButtonEmphasis::FirstGold));
            // Done(5) ends the loop, and DoModal's result shows that this body ran to its end.
            host.Done(5);
        });
    EXPECT_EQ(host.DoModal(), 5);
    EXPECT_EQ(answer, 7);
}

}  // namespace

namespace {

// With no artwork loaded, Width and Height stay 0. Every pixel of the resulting picture must be
// fully transparent, and an empty picture passes the loop as it is.
TEST(LayeredWindow, MissingArtworkGivesAnEmptyWindowWithoutComplaint) {
    CLayeredBackgroundDialog window(9999);
    EXPECT_EQ(window.Width, 0);
    EXPECT_EQ(window.Height, 0);
    window.InitDialog();
    window.RedrawLayered();
    window.Show();
    QCoreApplication::processEvents();
    const QImage drawn = Picture(window);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            EXPECT_EQ(drawn.pixelColor(x, y).alpha(), 0);
    }
}

}  // namespace
