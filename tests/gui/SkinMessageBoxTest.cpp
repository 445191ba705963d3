/*
 * Tests the skinned message box that ShowSkinMessageBox runs modally and answers with a number, 1
 * for the first button and 7 for the second or a close. Because the call blocks until the box
 * ends, each test first schedules a check with WhenBoxOpens. That check runs from inside the box's
 * own event loop, inspects the frame and its CSkinMessageBox content, and must end the box with a
 * click or a close, or Ask never returns. The frame and its content are separate windows, and the
 * tests cover their layout, artwork, centring, keys, closing, dragging and nesting.
 */
#include "GuiTestHelpers.h"

#include "artwork/ArtworkCatalog.h"
#include "ui/CCustomLabel.h"
#include "ui/CSkinButton.h"
#include "ui/PngResources.h"
#include "ui/SkinMessageBox.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using guitest::MessageBoxOf;
using guitest::Picture;
using guitest::WhenBoxOpens;
using guitest::WidgetOf;

// The style and emphasis as the system's numbers, so the cases below read like its table.
int Ask(const std::string& text,
        int style,
        const std::string& first,
        const std::string& second,
        int emphasis,
        const ui::Rect* centreOn = nullptr) {
    // The box has no parent here, so its placement comes from centreOn, or from the screen when
    // that is null as well.
    return static_cast<int>(ShowSkinMessageBox(text, centreOn, first, second, static_cast<ButtonEmphasis>(emphasis),
                                               nullptr, static_cast<MessageBoxStyle>(style)));
}

// Each pass schedules its own watcher before Ask, because the watcher stops and deletes its timer
// once it has run.
TEST(SkinMessageBox, AnswersOneForTheFirstButtonAndSevenForTheSecond) {
    for (const int pressed : {1, 2}) {
        WhenBoxOpens([pressed](CSkinDialog& frame) {
            CSkinMessageBox& box = MessageBoxOf(frame);
            EXPECT_EQ(box.Label()->Text(), "是否继续？");
            EXPECT_EQ(box.FirstButton()->Text(), "退出");
            EXPECT_EQ(box.SecondButton()->Text(), "取消");
            EXPECT_TRUE(box.FirstButton()->IsVisible());
            EXPECT_TRUE(box.SecondButton()->IsVisible());
            // A real click through the window system: the box's modality must leave its own
            // buttons usable.
            guitest::MouseClick(pressed == 1 ? *box.FirstButton() : *box.SecondButton());
        });
        // Centring on the 700 by 400 area exercises the rectangle path, and the answer alone shows
        // which button the synthetic click reached.
        const ui::Rect area(50, 60, 700, 400);  // centred on a window, as the launcher's questions are
        EXPECT_EQ(Ask("是否继续？", 4, "退出", "取消", 1, &area), pressed == 1 ? 1 : 7);
    }
}

// The characters on each line as the label breaks its text.
std::vector<int> LineLengths(const CCustomLabel& label) {
    // Rebuilds the label's word wrap with Qt's layout in the font and width the label draws with.
    // The lengths are QString units per line, so they can be compared with one another.
    QTextLayout layout(QString::fromStdString(label.Text()), ToQFont(label.DrawnFont()));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<int> lengths;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.DrawnRect().width);
        lengths.push_back(line.textLength());
    }
    layout.endLayout();
    return lengths;
}

// Each text must fit the label's local rectangle when laid out in the drawn rectangle with the
// label's flags, and its last line must not be a short remnant.
TEST(SkinMessageBox, QuestionsFitTheirLabelWithBalancedLines) {
    std::vector<std::string> texts = QuitQuestionTexts();
    texts.emplace_back("/media/player/GameDisk/磁盘空间不足，无法完成此次更新，请确保释放出1.50G空间后继续");
    texts.emplace_back("Launcher更新完成,准备重启Launcher!");
    texts.emplace_back("无法完成游戏资源更新，未配置更新地址!");
    for (const std::string& text : texts) {
        WhenBoxOpens([&text](CSkinDialog& frame) {
            const CCustomLabel& label = *MessageBoxOf(frame).Label();
            const QRect needed = QFontMetrics(ToQFont(label.DrawnFont()))
                                     .boundingRect(ToQRect(label.DrawnRect()), ToQtTextFlags(label.TextFlags()),
                                                   QString::fromStdString(label.Text()));
            EXPECT_TRUE(ToQRect(label.LocalRect()).contains(needed)) << text;
            const std::vector<int> lengths = LineLengths(label);
            ASSERT_FALSE(lengths.empty()) << text;
            // No stray character on a last line: it holds at least half of the longest one.
            EXPECT_GE(lengths.back() * 2, *std::max_element(lengths.begin(), lengths.end())) << text;
            MessageBoxOf(frame).FirstButton()->Click();
        });
        EXPECT_EQ(Ask(text, 4, "退出", "取消", 1), 1) << text;
    }
}

// Styles 0, 16, 32, 48, 64 and 0x4000 hide the second button and centre the first within a pixel.
// The button stays 137 by 47 at y = 91.
TEST(SkinMessageBox, OneButtonStylesShowOnlyTheFirstButtonCentred) {
    for (const int style : {0, 16, 32, 48, 64, 0x4000}) {
        WhenBoxOpens([style](CSkinDialog& frame) {
            CSkinMessageBox& box = MessageBoxOf(frame);
            EXPECT_FALSE(box.SecondButton()->IsVisible()) << "style " << style;
            EXPECT_TRUE(box.FirstButton()->IsVisible());
            const ui::Rect button = box.FirstButton()->Geometry();
            EXPECT_NEAR(button.Centre().x, box.Extent().width / 2, 1) << "style " << style;
            EXPECT_EQ(button.y, 91);
            EXPECT_EQ(button.Extent(), (ui::Size{137, 47}));
            box.FirstButton()->Click();
        });
        // A second text is given but must not bring the second button back.
        EXPECT_EQ(Ask("完成", style, "好", "不", 0), 1);
    }
    // Any other style keeps both buttons where the layout put them.
    for (const int style : {1, 4, 17, 0x4001}) {
        WhenBoxOpens([style](CSkinDialog& frame) {
            CSkinMessageBox& box = MessageBoxOf(frame);
            EXPECT_TRUE(box.SecondButton()->IsVisible()) << "style " << style;
            // With both buttons shown, the pair sits at x = 12 and x = 172, and each button is 137
            // wide.
            EXPECT_EQ(box.FirstButton()->Geometry(), ui::Rect(12, 91, 137, 47));
            EXPECT_EQ(box.SecondButton()->Geometry(), ui::Rect(172, 91, 137, 47));
            box.SecondButton()->Click();
        });
        // Empty button texts are passed here, so this pass also covers the default captions.
        EXPECT_EQ(Ask("继续？", style, "", "", 0), 7);
    }
}

// Empty first and second texts fall back to the captions checked below.
TEST(SkinMessageBox, EmptyButtonTextsShowTheDefaultCaptions) {
    WhenBoxOpens([](CSkinDialog& frame) {
        CSkinMessageBox& box = MessageBoxOf(frame);
        EXPECT_EQ(box.FirstButton()->Text(), "确定");
        EXPECT_EQ(box.SecondButton()->Text(), "取消");
        box.FirstButton()->Click();
    });
    EXPECT_EQ(Ask("", 1, "", "", 0), 1);
}

// Emphasis 1 gives the first button the blue pair and the second the gold pair, and emphasis 0
// swaps them. This is checked both on the image fields and in the first button's rendered pixels.
TEST(SkinMessageBox, EmphasisMakesTheFirstButtonBlueAndTheSecondGold) {
    const ui::Image gold = LoadPngResource(artwork::kGoldButton);
    const ui::Image goldHover = LoadPngResource(artwork::kGoldButtonHover);
    const ui::Image blue = LoadPngResource(artwork::kBlueButton);
    const ui::Image blueHover = LoadPngResource(artwork::kBlueButtonHover);
    for (const int emphasis : {1, 0}) {
        WhenBoxOpens([&, emphasis](CSkinDialog& frame) {
            CSkinMessageBox& box = MessageBoxOf(frame);
            const CSkinButton& first = *box.FirstButton();
            const CSkinButton& second = *box.SecondButton();
            EXPECT_EQ(first.NormalImage, emphasis ? blue : gold) << "emphasis " << emphasis;
            EXPECT_EQ(first.HoverImage, emphasis ? blueHover : goldHover);
            EXPECT_EQ(second.NormalImage, emphasis ? gold : blue);
            EXPECT_EQ(second.HoverImage, emphasis ? goldHover : blueHover);
            // And on screen: blue is the colder button.
            const QColor left = Picture(*box.FirstButton()).pixelColor(20, 14);
            // At pixel (20, 14) of the first button's picture, blue exceeds red exactly when the
            // emphasis is nonzero.
            EXPECT_EQ(left.blue() > left.red(), emphasis != 0);
            box.SecondButton()->Click();
        });
        EXPECT_EQ(Ask("退出游戏？", 4, "退出", "取消", emphasis), 7);
    }
}

// The frame is 366 by 184, and its content sits 20 and 18 pixels in at 326 by 148, since 20 + 326
// + 20 = 366 and 18 + 148 + 18 = 184. The content's background is that same region cut from the
// frame artwork.
TEST(SkinMessageBox, FrameAndContentFormOneWindowFromTheFrameArtwork) {
    const ui::Rect area(100, 120, 400, 300);
    WhenBoxOpens([&area](CSkinDialog& frame) {
        CSkinMessageBox& box = MessageBoxOf(frame);
        EXPECT_EQ(frame.Extent(), (ui::Size{366, 184}));
        EXPECT_EQ(frame.Geometry().Centre(), area.Centre());
        EXPECT_EQ(box.Geometry(), ui::Rect(frame.Pos() + ui::Point{20, 18}, ui::Size{326, 148}));
        // The content is the frame's transient child, so it stays above the frame.
        ASSERT_NE(WidgetOf(box)->windowHandle(), nullptr);
        EXPECT_EQ(WidgetOf(box)->windowHandle()->transientParent(), WidgetOf(frame)->windowHandle());
        EXPECT_EQ(box.BackgroundImage(), LoadPngRegion(artwork::kMessageFrame, 20, 18, 326, 148));
        EXPECT_EQ(box.Label()->Geometry(), ui::Rect(9, 12, 296, 68));
        const QColor colour = QColor::fromRgba(box.Label()->TextColor);
        EXPECT_EQ(colour, QColor(0xB0, 0xDB, 0xFF));
        EXPECT_EQ(box.Label()->FontSize, 18);
        // The frame's corners stay transparent; its middle is the content's artwork.
        const QImage frameImage = Picture(frame);
        EXPECT_EQ(frameImage.pixelColor(0, 0).alpha(), 0);
        // Between the text and the buttons the content shows the frame's own pixels (up to the
        // one-pixel overdraw that hides seams).
        const QColor inContent = Picture(box).pixelColor(160, 85);
        // The content point (160, 85) plus the content's offset (20, 18) is the frame point (180,
        // 103). Each channel may differ by up to 6.
        const QColor inFrame = frameImage.pixelColor(180, 103);
        EXPECT_NEAR(inContent.red(), inFrame.red(), 6);
        EXPECT_NEAR(inContent.green(), inFrame.green(), 6);
        EXPECT_NEAR(inContent.blue(), inFrame.blue(), 6);
        EXPECT_EQ(inContent.alpha(), 255);
        box.FirstButton()->Click();
    });
    EXPECT_EQ(Ask("网络异常", 0, "", "", 0, &area), 1);
}

// With neither a rectangle nor a parent, the frame's centre must land within a pixel of the
// primary screen's centre.
TEST(SkinMessageBox, WithoutRectangleOrParentTheBoxIsCentredOnTheScreen) {
    WhenBoxOpens([](CSkinDialog& frame) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_NEAR(frame.Geometry().Centre().x, screen.center().x(), 1);
        EXPECT_NEAR(frame.Geometry().Centre().y, screen.center().y(), 1);
        MessageBoxOf(frame).FirstButton()->Click();
    });
    EXPECT_EQ(Ask("提示", 0, "", "", 0), 1);
}

// Both passes use the quit-question style and emphasis 1, and they still answer 7 because
// ConfirmClose is off on the box's frame.
TEST(SkinMessageBox, WindowManagerCloseAnswersSeven) {
    // Closing the frame or the content (the window manager's close) is the safe "no", and never
    // asks the quit question.
    for (const bool content : {false, true}) {
        WhenBoxOpens([content](CSkinDialog& frame) {
            EXPECT_FALSE(frame.ConfirmClose);
            if (content)
                frame.Content()->Close();
            else
                frame.Close();
        });
        EXPECT_EQ(Ask("退出游戏？", 4, "退出", "取消", 1), 7) << (content ? "content" : "frame");
    }
}

// Escape, Return, Enter and Cancel go as press and release pairs to both the content and the frame
// widget. The frame must still be visible afterwards, and the second button then ends the box.
TEST(SkinMessageBox, EscapeAndReturnDoNothing) {
    WhenBoxOpens([](CSkinDialog& frame) {
        CSkinMessageBox& box = MessageBoxOf(frame);
        for (QWidget* target : {WidgetOf(box), WidgetOf(frame)}) {
            for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Cancel}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &release);
            }
        }
        EXPECT_TRUE(frame.IsVisible()) << "a key ended the box";
        box.SecondButton()->Click();
    });
    EXPECT_EQ(Ask("退出游戏？", 4, "退出", "取消", 1), 7);
}

// The inner watcher passes &first as notThis. The first box is still the last one open and visible
// until the second appears, so without it the inner action would fire at once on the outer box.
TEST(SkinMessageBox, ASecondBoxHidesTheFirstAndRestoresIt) {
    int inner = 0;
    WhenBoxOpens([&inner](CSkinDialog& first) {
        const ui::Point firstAt = first.Pos();
        WhenBoxOpens(
            [&first](CSkinDialog& second) {
                EXPECT_FALSE(first.IsVisible());
                EXPECT_FALSE(first.Content()->IsVisible());
                EXPECT_TRUE(second.IsVisible());
                EXPECT_EQ(MessageBoxOf(second).Label()->Text(), "第二个");
                MessageBoxOf(second).SecondButton()->Click();
            },
            &first);
        // The nested box is parented to the first box's content and answers 7 through its second
        // button. Afterwards the first box must be shown again at its old position with its own
        // text.
        inner = static_cast<int>(ShowSkinMessageBox("第二个", nullptr, "", "", ButtonEmphasis::FirstGold,
                                                    first.Content(), MessageBoxStyle::QuitQuestion));
        EXPECT_TRUE(first.IsVisible());
        EXPECT_TRUE(first.Content()->IsVisible());
        EXPECT_EQ(first.Pos(), firstAt);
        EXPECT_EQ(MessageBoxOf(first).Label()->Text(), "第一个");
        MessageBoxOf(first).FirstButton()->Click();
    });
    EXPECT_EQ(Ask("第一个", 4, "", "", 0), 1);
    EXPECT_EQ(inner, 7);
}

// A question asked through the content's ShowMessage disables the asking frame and content while
// it is open and centres on that frame. Once it returns, both are enabled again.
TEST(SkinMessageBox, QuestionFromInsideABoxDisablesItWhileTheNewOneIsOpen) {
    WhenBoxOpens([](CSkinDialog& first) {
        WhenBoxOpens(
            [&first](CSkinDialog& second) {
                EXPECT_FALSE(first.IsEnabled());
                EXPECT_FALSE(first.Content()->IsEnabled());
                // Centred on the box that asked.
                EXPECT_EQ(second.Geometry().Centre(), first.Geometry().Centre());
                MessageBoxOf(second).FirstButton()->Click();
            },
            &first);
        EXPECT_EQ(first.Content()->ShowMessage(nullptr, "确认？", MessageBoxStyle::TwoButtons, "", "",
                                               ButtonEmphasis::FirstGold),
                  MessageBoxAnswer::First);
        EXPECT_TRUE(first.IsEnabled());
        EXPECT_TRUE(first.Content()->IsEnabled());
        MessageBoxOf(first).SecondButton()->Click();
    });
    EXPECT_EQ(Ask("外层", 4, "", "", 0), 7);
}

// Dragging the content by (31, -17) moves the frame by the same amount. Dragging the frame by
// (-50, 12) then leaves it at (31 - 50, -17 + 12) = (-19, -5) from its start, and the content
// keeps its offset throughout.
TEST(SkinMessageBox, DraggingContentOrFrameMovesBoth) {
    WhenBoxOpens([](CSkinDialog& frame) {
        CSkinMessageBox& box = MessageBoxOf(frame);
        const ui::Point offset = box.Pos() - frame.Pos();
        const ui::Point frameStart = frame.Pos();
        guitest::Drag(box, QPoint(150, 40), QPoint(31, -17));
        EXPECT_EQ(frame.Pos(), (frameStart + ui::Point{31, -17}));
        EXPECT_EQ(box.Pos() - frame.Pos(), offset);
        guitest::Drag(frame, QPoint(6, 6), QPoint(-50, 12));
        EXPECT_EQ(frame.Pos(), (frameStart + ui::Point{-19, -5}));
        EXPECT_EQ(box.Pos() - frame.Pos(), offset);
        box.FirstButton()->Click();
    });
    EXPECT_EQ(Ask("拖动", 0, "", "", 0), 1);
}

}  // namespace
