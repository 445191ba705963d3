/*
 * Checks the skinned controls by painting them off-screen and reading back pixels. The progress
 * bar must reveal a column-coded fill from the left over an optional track. The label must draw
 * only its text colour. The button must move between normal, hovered and pressed as mouse events
 * reach its owner window. Images are built in memory with distinct colours, so each pixel shows
 * which image, or which column of the fill, was drawn.
 */
#include "GuiTestHelpers.h"

#include "artwork/ArtworkCatalog.h"
#include "ui/CCustomLabel.h"
#include "ui/CCustomProgress.h"
#include "ui/CSkinButton.h"
#include "ui/PngResources.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// ---- progress bar -------------------------------------------------------------------------

using guitest::Picture;

// A fill image whose red channel tells which column of it was drawn: red = x * 2 (0..198).
ui::Image ColumnCodedFill() {
    // The image is 100 wide, so red runs 0, 2, … 198 and stays below 256. Green 255 marks a pixel
    // as fill, and blue 0 tells it apart from the blue track.
    ui::Image image(100, 4);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x)
            image.SetPixel(x, y, QColor(x * 2, 255, 0).rgba());
    }
    return image;
}

// A one-colour image whose defaults match the fill's 100 by 4, so it can serve as a track.
ui::Image SolidImage(const QColor& colour, int width = 100, int height = 4) {
    ui::Image image(width, height);
    image.Fill(colour.rgba());
    return image;
}

// One parameter row: the fill fraction and whether a track image is set.
struct ProgressCase {
    float progress;
    bool track;
};

class ProgressTest : public ::testing::TestWithParam<ProgressCase> {
protected:
    // Builds a 200 by 10 bar whose coded fill is declared as 100 by 4 design pixels, then paints
    // it. Converting to ARGB32 lets pixelColor compare the same way whatever format the picture
    // came in. The owner lives only in this call, so painting happens before both are destroyed.
    QImage Render(float progress, bool track) {
        CDialogBase owner;
        CCustomProgress bar(&owner);
        bar.SetGeometry(ui::Rect(0, 0, 200, 10));
        bar.FillImage = ColumnCodedFill();
        bar.FillImageWidth = 100;
        bar.FillImageHeight = 4;
        if (track)
            bar.TrackImage = SolidImage(QColor(0, 0, 255));
        bar.Progress = progress;
        return Picture(bar).convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_P(ProgressTest, FillIsRevealedFromTheLeftOverTheTrack) {
    const ProgressCase c = GetParam();
    const QImage bar = Render(c.progress, c.track);
    const int row = 2;  // inside the half-pixel pad at the top and bottom
    // For example, progress 0.5 gives 100 filled columns out of the 200.
    const int filled = static_cast<int>(200 * c.progress);

    // Columns well inside the filled part show the image's own column at the same fraction of
    // its width: revealed, not squeezed.
    for (int x = 4; x < filled - 4; x += 7) {
        const QColor pixel = bar.pixelColor(x, row);
        EXPECT_EQ(pixel.green(), 255) << "x " << x;
        // The bar is twice the image's width, so bar column x reveals image column x / 2, whose
        // red is x. At x = 60, red is about 60; the tolerance of 4 allows for smoothing while
        // scaling.
        EXPECT_NEAR(pixel.red(), x, 4) << "x " << x;
        EXPECT_EQ(pixel.blue(), 0) << "x " << x;
    }
    // Past the fill: the track when there is one, else nothing at all.
    for (int x = filled + 2; x < 200; x += 7) {
        const QColor pixel = bar.pixelColor(x, row);
        // The loop starts 2 columns past the fill's end, which skips the blended edge column.
        if (c.track) {
            EXPECT_EQ(pixel, QColor(0, 0, 255)) << "x " << x;
        } else {
            EXPECT_EQ(pixel.alpha(), 0) << "x " << x;
        }
    }
    // Nothing below the bar's height (4 design pixels), whatever the control's height.
    EXPECT_EQ(bar.pixelColor(100, 6).alpha(), 0);
}

// At progress 1 the outermost columns mix fill and track when a track exists; without one they
// must show pure fill.
TEST_F(ProgressTest, FullBarLeavesHalfAPixelOfTrackAtEachEndOnlyWithATrack) {
    for (const bool track : {false, true}) {
        const QImage bar = Render(1.0f, track);
        // Columns 0 and 199 are the first and last of the 200-wide bar.
        for (const int x : {0, 199}) {
            const QColor edge = bar.pixelColor(x, 2);
            if (track) {
                // Half track, half fill: the track's blue shows through.
                EXPECT_GT(edge.blue(), 60) << "x " << x;
                EXPECT_LT(edge.green(), 200) << "x " << x;
            } else {
                EXPECT_EQ(edge.green(), 255) << "x " << x;
                EXPECT_EQ(edge.blue(), 0) << "x " << x;
            }
        }
    }
}

// Fractions 0, one half and 1, each with and without a track. At 0 the fill loop has no columns
// and the track loop checks the whole bar; at 1 it is the other way round.
INSTANTIATE_TEST_SUITE_P(Progress,
                         ProgressTest,
                         ::testing::Values(ProgressCase{0.0f, false},
                                           ProgressCase{0.0f, true},
                                           ProgressCase{0.5f, false},
                                           ProgressCase{0.5f, true},
                                           ProgressCase{1.0f, false},
                                           ProgressCase{1.0f, true}));

// LoadFillImage takes the fill from the packaged artwork and records its design size of 398 by 4.
TEST(ProgressControl, LoadsTheFillArtwork) {
    CDialogBase owner;
    CCustomProgress bar(&owner);
    bar.LoadFillImage();
    EXPECT_EQ(bar.FillImage, LoadPngResource(artwork::kProgressFill));
    EXPECT_EQ(bar.FillImageWidth, 398);
    EXPECT_EQ(bar.FillImageHeight, 4);
}

// ---- label --------------------------------------------------------------------------------

TEST(LabelControl, DrawsItsTextInItsColourWithoutABackground) {
    CDialogBase owner;
    CCustomLabel label(&owner);
    label.SetGeometry(ui::Rect(0, 0, 200, 40));
    // Opaque red in ARGB, so any inked pixel must have zero green and blue.
    label.TextColor = 0xFFFF0000;
    label.FontSize = 20;
    label.HAlign = SkinAlign::Far;
    label.SetTextAndRedraw("确定");
    EXPECT_EQ(label.Text(), "确定");
    const QImage image = Picture(label).convertToFormat(QImage::Format_ARGB32);

    // Counts the non-transparent pixels, overall and left of the middle column x = 100.
    int inked = 0;
    int leftHalf = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            // Only the text colour is ever drawn: no background, no other colour.
            EXPECT_EQ(pixel.green(), 0);
            EXPECT_EQ(pixel.blue(), 0);
            ++inked;
            leftHalf += x < 100 ? 1 : 0;
        }
    }
    // More than 40 inked pixels shows the two glyphs really were drawn.
    EXPECT_GT(inked, 40);
    EXPECT_EQ(leftHalf, 0) << "right-aligned text stays in the right half";
}

// ---- button -------------------------------------------------------------------------------

class SkinButtonTest : public ::testing::Test {
protected:
    // The button sits at kOrigin (40, 30) inside a 300 by 120 owner. The red normal and green
    // hover images let Drawn tell the states apart, and Clicked counts clicks.
    void SetUp() override {
        owner.SetGeometry(ui::Rect(0, 0, 300, 120));
        button.SetGeometry(ui::Rect(kOrigin.x(), kOrigin.y(), 60, 20));
        button.NormalImage = SolidImage(QColor(255, 0, 0), 60, 20);
        button.HoverImage = SolidImage(QColor(0, 255, 0), 60, 20);
        button.Clicked = [this] { ++clicks; };
        owner.Show();
    }

    // The mouse on the button's window, at `local` button coordinates.
    void Mouse(QEvent::Type type, const QPoint& local, Qt::MouseButton changed, Qt::MouseButtons held) {
        // Events go to the owner's widget, shifted by kOrigin, so the button's own hit testing
        // runs as it would with a real cursor.
        guitest::SendMouse(guitest::WidgetOf(owner), type, kOrigin + local, changed, held);
    }
    void Press(const QPoint& at) { Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void Release(const QPoint& at) { Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void Move(const QPoint& at, Qt::MouseButtons held = Qt::NoButton) {
        Mouse(QEvent::MouseMove, at, Qt::NoButton, held);
    }
    // The cursor comes over the button from elsewhere in its window.
    void Enter() {
        // The first move lands at (30, 20) in the owner, outside the button; the second lands at
        // (45, 35), inside it, so it counts as an entry.
        Move({-10, -10});
        Move({5, 5});
    }
    // The cursor leaves the button's window.
    void Leave() {
        // The leave event goes to the owner's widget, not to the button.
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(guitest::WidgetOf(owner), &event);
    }
    // Samples the centre of the 60 by 20 button.
    QColor Drawn() { return Picture(button).pixelColor(30, 10); }

    const QPoint kOrigin{40, 30};
    CDialogBase owner;
    CSkinButton button{&owner};
    int clicks = 0;
};

// Entering hovers without tracking, and the next move inside sets Tracking to 1. A press and
// release inside gives one click and returns to normal until the next move. Leaving the window
// clears Tracking.
TEST_F(SkinButtonTest, StateTable) {
    const QPoint inside(30, 10);
    const QPoint outside(200, 90);
    EXPECT_EQ(button.State, CSkinButton::kNormal);

    Enter();
    EXPECT_EQ(button.State, CSkinButton::kHovered);
    EXPECT_EQ(button.Tracking, 0);
    Move(inside);
    EXPECT_EQ(button.Tracking, 1);
    EXPECT_EQ(button.State, CSkinButton::kHovered);

    Press(inside);
    EXPECT_EQ(button.State, CSkinButton::kPressed);
    Release(inside);
    EXPECT_EQ(button.State, CSkinButton::kNormal);
    EXPECT_EQ(clicks, 1);
    Move(inside);
    EXPECT_EQ(button.State, CSkinButton::kHovered);

    Leave();
    EXPECT_EQ(button.State, CSkinButton::kNormal);
    EXPECT_EQ(button.Tracking, 0);
}

TEST_F(SkinButtonTest, PressAndReleaseOutsideReturnsToNormalUntilTheNextMove) {
    Enter();
    Move({30, 10});
    Press({30, 10});
    // While pressed, the hover image is drawn; this button has only normal and hover images.
    EXPECT_EQ(Drawn(), QColor(0, 255, 0));
    Move({200, 90}, Qt::LeftButton);
    EXPECT_EQ(button.State, CSkinButton::kPressed);
    Release({200, 90});
    EXPECT_EQ(button.State, CSkinButton::kNormal);
    EXPECT_EQ(Drawn(), QColor(255, 0, 0));
    Leave();
    EXPECT_EQ(button.State, CSkinButton::kNormal);
    EXPECT_EQ(clicks, 0) << "a release outside is no click";

    Move({30, 10});
    EXPECT_EQ(button.State, CSkinButton::kHovered);
    EXPECT_EQ(Drawn(), QColor(0, 255, 0));
}

// After the normal image is cleared, the button draws nothing even when hovered, though its hover
// image is still set.
TEST_F(SkinButtonTest, DrawsNormalAndHoverImagesAndNothingWithoutANormalImage) {
    EXPECT_EQ(Drawn(), QColor(255, 0, 0));
    Enter();
    EXPECT_EQ(Drawn(), QColor(0, 255, 0));
    Leave();
    EXPECT_EQ(Drawn(), QColor(255, 0, 0));

    button.NormalImage = ui::Image();
    Enter();
    EXPECT_EQ(Drawn().alpha(), 0);
}

// With the same artwork for both states at its own size, the hovered picture must equal the normal
// one pixel for pixel.
TEST_F(SkinButtonTest, SameImageForBothStatesLooksTheSameWhenHovered) {
    button.SetImages(artwork::kNewsButton, artwork::kNewsButton);
    button.SetGeometry(ui::Rect(kOrigin.x(), kOrigin.y(), 192, 26));
    const QImage normal = Picture(button);
    Enter();
    EXPECT_EQ(button.State, CSkinButton::kHovered);
    EXPECT_EQ(Picture(button), normal);
}

TEST_F(SkinButtonTest, CaptionIsCentredInTheTextColour) {
    button.SetGeometry(ui::Rect(kOrigin.x(), kOrigin.y(), 120, 40));
    button.NormalImage = SolidImage(QColor(0, 0, 0), 120, 40);
    button.FontSize = 16;
    button.SetText("取消");
    const QImage image = Picture(button).convertToFormat(QImage::Format_ARGB32);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // On the black background, any pixel with red above 128 counts as caption ink. The
            // union of those pixels gives the ink's bounding box.
            if (image.pixelColor(x, y).red() > 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(ink.isEmpty());
    // The ink's centre should lie near (60, 20), the centre of the 120 by 40 button.
    EXPECT_NEAR(ink.center().x(), 60, 3);
    EXPECT_NEAR(ink.center().y(), 20, 4);
}

}  // namespace
