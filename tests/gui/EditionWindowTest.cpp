/*
 * Tests the edition foreground window through the controller fixture. It covers the window's
 * placement and control layout inside the visible band, and whether every stage and status text
 * fits where the window places it at several UI scales. It also checks that the buttons minimise,
 * ask the quit question or open the news page, and how launch parameters are built. The
 * player-view tests compose the host, background, foreground and any open box into one picture, as
 * a player would see it, and can save PNGs to TOLM_SCREENSHOT_DIR. A table-driven test checks each
 * state of the launcher tour.
 */
#include "ControllerFixture.h"
#include "StateTour.h"

#include "BuildConfig.h"
#include "ui/CCustomProgress.h"
#include "ui/SkinFont.h"
#include "ui/UiScale.h"
#include "ui/WindowComposition.h"

#include "flow/DownloadProgressModel.h"
#include "flow/ProgressStageTable.h"
#include "flow/StageTexts.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

using guitest::AnswerNextBox;
using guitest::ControllerFixture;
using guitest::SeenBox;
using guitest::StandInGame;
using guitest::WaitFor;
using guitest::WaitForFile;
using guitest::WhenBoxOpens;

using EditionWindowTest = ControllerFixture;

// The foreground sits 200 scaled pixels right of the background's origin and spans the rest of its
// width at full height. Each listed control must have exactly its scaled design rectangle and lie
// wholly inside Band().
TEST_F(EditionWindowTest, SitsRightOfTheWheelWithTheEditionsLayoutAndLook) {
    CTolmMainBackgroundDialog* background = host->Background();
    EXPECT_EQ(window->Pos() - background->Pos(), (ui::Point{Scaled(200), 0}));
    EXPECT_EQ(window->Extent(), (ui::Size{background->Extent().width - Scaled(200), background->Extent().height}));

    const struct {
        const char* name;
        CSkinControl* control;
        ui::Rect place;
    } layout[] = {
        {"progress bar 1004", window->ProgressBar(), ScaledRect(130, 328, 530, 346)},
        {"slogan label 1009", window->SloganLabel(), ScaledRect(276, 185, 721, 249)},
        {"minimise 1007", window->MinimizeButton(), ScaledRect(715, 104, 749, 144)},
        {"close 1008", window->CloseButton(), ScaledRect(756, 107, 784, 135)},
        {"button 1014", window->SpareButton(), ScaledRect(660, 288, 765, 321)},
        {"news 1010", window->NewsButton(), ScaledRect(580, 115, 708, 133)},
    };
    for (const auto& entry : layout) {
        EXPECT_EQ(entry.control->Geometry(), entry.place) << entry.name;
        // Intersecting a rectangle with the band leaves it unchanged only when the band contains
        // it.
        EXPECT_EQ(CTolmMainForegroundDialog::Band().Intersected(entry.place), entry.place)
            << entry.name << " lies in the band";
    }

    // The line labels keep their rows; the stage text starts a gap after the status line's end and
    // may reach the frame's inner edge (their heights follow the font, see below).
    const ui::Rect status = window->StatusLabel()->Geometry();
    // The status line ends at 530, the bar's right edge, with its top at 333; only its left edge
    // is loose, at or left of 130.
    EXPECT_EQ((ui::Point{status.Right(), status.y}), (ui::Point{Scaled(530), Scaled(333)}));
    EXPECT_LE(status.x, Scaled(130));
    const ui::Rect stage = window->StageLabel()->Geometry();
    // The stage text starts at 538, 8 design pixels past the bar's end at 530, and reaches 772.
    EXPECT_EQ(stage.TopLeft(), (ui::Point{Scaled(538), Scaled(323)}));
    EXPECT_EQ(stage.Right(), Scaled(772));

    EXPECT_EQ(window->StatusLabel()->FontSize, 14);
    EXPECT_EQ(window->StatusLabel()->HAlign, SkinAlign::Far);
    EXPECT_EQ(window->StatusLabel()->TextColor, 0xFFE3F7FFu);
    EXPECT_EQ(window->StageLabel()->FontSize, 14);
    EXPECT_EQ(window->StageLabel()->HAlign, SkinAlign::Near);
    EXPECT_EQ(window->StageLabel()->TextColor, 0xFFE3F7FFu);
    EXPECT_EQ(window->SloganLabel()->FontSize, 20);
    EXPECT_EQ(window->SloganLabel()->FontStyle, kFontBold);
    EXPECT_EQ(window->SloganLabel()->VAlign, SkinAlign::Centre);
    EXPECT_EQ(window->SloganLabel()->TextColor, 0xFFDEDBD6u);
    EXPECT_EQ(window->SloganLabel()->Text(), "");
    // Before any report arrives, both line labels show the same initialising text.
    EXPECT_EQ(window->StageLabel()->Text(), "游戏初始化中...");
    EXPECT_EQ(window->StatusLabel()->Text(), "游戏初始化中...");
    EXPECT_FALSE(window->ProgressBar()->TrackImage.IsNull());
    EXPECT_FALSE(window->ProgressBar()->FillImage.IsNull());
    EXPECT_TRUE(window->SpareButton()->NormalImage.IsNull()) << "button 1014 has no images";
}

// Every text the two line labels show, measured with the labels' own fonts at the scales players
// use: the place each is drawn in holds all of it, inside the visible band, right of the status
// line's end and left of the frame's inner edge.
TEST_F(EditionWindowTest, EveryStageAndStatusTextFitsWhereItIsDrawnAtEveryScale) {
    // Gathers every text the labels may show: the fixed texts, formatted ones with large values,
    // the notice failures for results 2 to 4, per-state texts for states 0 to 39, and the download
    // model's tips and status lines.
    std::vector<std::string> stageTexts = {kInitialisingText,          kWaitingForGameText,
                                           kRequestingAddressText,     kRestartFailedText,
                                           kRestartSucceededText,      FileCheckSummaryText(123456, 12345),
                                           RequestingAddressText(5, 5)};
    for (int result : {2, 3, 4})
        stageTexts.emplace_back(NoticeFailureText(result));
    std::vector<std::string> statusTexts = {kInitialisingText, kConnectingText,
                                            FileCheckStatusText(123456, 123456, 1LL << 40, 1LL << 40, 3599)};
    // States without a text give null or an empty optional and are skipped. 1'099'511'627'775 is
    // one byte under 2^40.
    for (int state = 0; state < 40; ++state) {
        if (const char* text = StageTextForState(state))
            stageTexts.emplace_back(text);
        if (const std::optional<std::string> line = StatusLineForState(state, 1'099'511'627'775))
            statusTexts.push_back(*line);
    }
    DownloadProgressModel model;
    // Tips for keys 0 to 2, at the start and near the end of a download.
    for (int key : {0, 1, 2}) {
        for (float ratio : {0.0f, 0.9f}) {
            model.ChooseTip(key, ratio);
            stageTexts.push_back(model.tipText());
        }
    }
    // The download's line at its widest: a gigabyte a second of a terabyte.
    model.OnProgress(0, 1'099'511'627'775);
    model.OnStatusTick(true);
    statusTexts.push_back(model.statusLine());
    model.OnProgress(6'442'450'000, 1'099'511'627'775);
    model.OnStatusTick(true);
    statusTexts.push_back(model.statusLine());

    CCustomLabel* stage = window->StageLabel();
    CCustomLabel* status = window->StatusLabel();
    // At each scale, the bar's end (530) and the frame's inner edge (779) are scaled the same way
    // the window scales its places.
    for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f}) {
        const QRect band = ToQRect(CTolmMainForegroundDialog::Band(scale));
        const int barEnd = ScaleDesignPixels(530, scale);
        const int frameInnerEdge = ScaleDesignPixels(779, scale);
        // fits asks Qt for the rectangle the text needs when laid out in place with the label's
        // own font and flags. It requires place to contain that rectangle and the band to contain
        // place, and skips empty texts.
        const auto fits = [&](CCustomLabel* label, const QRect& place, const std::string& text) {
            if (text.empty())
                return;
            const QRect needed =
                QFontMetrics(ToQFont(label->SkinFont(scale)))
                    .boundingRect(place, ToQtTextFlags(label->TextFlags()), QString::fromStdString(text));
            EXPECT_TRUE(place.contains(needed)) << "scale " << scale << ": " << text;
            EXPECT_TRUE(band.contains(place)) << "scale " << scale << ": " << text;
        };
        for (const std::string& text : stageTexts) {
            const QRect place =
                ToQRect(CTolmMainForegroundDialog::StageLabelPlace(text, stage->SkinFont(scale), scale));
            fits(stage, place, text);
            // Stage texts must start at least 8 scaled pixels right of the bar's end and end by
            // the frame's inner edge.
            EXPECT_GE(place.left(), barEnd + ScaleDesignPixels(8, scale)) << "scale " << scale << ": " << text;
            EXPECT_LE(place.right(), frameInnerEdge) << "scale " << scale << ": " << text;
        }
        for (const std::string& text : statusTexts) {
            const QRect place =
                ToQRect(CTolmMainForegroundDialog::StatusLabelPlace(text, status->SkinFont(scale), scale));
            fits(status, place, text);
            // QRect's right() is inclusive, so right() + 1 == barEnd means the status text ends
            // flush with the bar; at scale 1 that is 530.
            EXPECT_EQ(place.right() + 1, barEnd) << "scale " << scale << ": " << text;
        }
    }

    // The window places its labels so, here at the test screen's scale of 1: a text longer than one
    // line rises from the one-line place.
    const std::string longText = "Launcher更新完成,正在重启Launcher...";
    // The checks run inside the box opened by LauncherUpdateDone, while the long text is shown.
    // The stage place grows upward, keeping the one-line place's bottom.
    const ui::Rect oneLine = stage->Geometry();
    WhenBoxOpens([&](CSkinDialog& frame) {
        EXPECT_EQ(StageText(), longText);
        EXPECT_EQ(stage->Geometry(), CTolmMainForegroundDialog::StageLabelPlace(longText, stage->SkinFont(1.0f), 1.0f));
        EXPECT_GT(stage->Height(), oneLine.height) << "two lines";
        EXPECT_EQ(stage->Geometry().Bottom(), oneLine.Bottom());
        guitest::MessageBoxOf(frame).FirstButton()->Click();
    });
    // The restart timer this report starts is stopped afterwards so it cannot fire later in the
    // test.
    Deliver(LauncherUpdateDone);
    window->StopTimer(CMainForegroundDialog::RestartLauncherTimer);
}

TEST_F(EditionWindowTest, PaintsTheArtworkTheBackgroundHandsIt) {
    // The window shows exactly the background's pixels beneath it.
    CTolmMainBackgroundDialog* background = host->Background();
    const QImage behind = guitest::Picture(*background);
    const QImage shown = guitest::Picture(*window);
    // A point at (40, 200) scaled in the window is at (240, 200) in the background, the window
    // lying 200 scaled pixels to its right.
    const QPoint inWindow(Scaled(40), Scaled(200));
    const QPoint inBackground = inWindow + QPoint(Scaled(200), 0);
    EXPECT_EQ(shown.pixelColor(inWindow), behind.pixelColor(inBackground));
}

TEST_F(EditionWindowTest, MinimiseButtonMinimisesTheBackground) {
    // Minimising acts on the background window, and no process ending is recorded.
    window->MinimizeButton()->Click();
    EXPECT_TRUE(host->Background()->Native().IsIconified());
    EXPECT_TRUE(endings.empty());
}

TEST_F(EditionWindowTest, CloseButtonAsksTheQuitQuestionAndCancelLeavesTheRunGoing) {
    SeenBox seen;
    // Answer 7 clicks the second button, so the run must go on: window visible, bar timer running,
    // no ending.
    AnswerNextBox(seen, 7);
    window->CloseButton()->Click();
    ASSERT_TRUE(seen.opened);
    const auto& texts = QuitQuestionTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), seen.text), texts.end()) << seen.text;
    EXPECT_EQ(seen.first, "退出");
    EXPECT_EQ(seen.second, "取消");
    EXPECT_TRUE(window->IsVisible());
    // A nonzero period means ProgressBarTimer still runs after the cancel.
    EXPECT_NE(window->TimerPeriod(CMainForegroundDialog::ProgressBarTimer), 0) << "the bar keeps following";
    EXPECT_TRUE(endings.empty());
}

TEST_F(EditionWindowTest, NewsButtonOpensTheNewsPageInTheBrowser) {
    // No desktop opener on the search path; the configured browser records what it was given.
    testsupport::ScopedEnvironment environment;
    environment.Set("PATH", work.path());
    const std::string browser = work.path() + "browser.sh";
    const std::string record = work.path() + "opened.txt";
    testsupport::WriteFileBytes(browser, "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n");
    // owner_all makes the script executable. WaitForFile then polls, because the browser runs as a
    // separate process.
    std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
    environment.Set("BROWSER", browser);
    window->NewsButton()->Click();
    ASSERT_TRUE(WaitForFile(record));
    EXPECT_EQ(testsupport::ReadFileBytes(record), build_config::kNewsUrl);
    // No error box may have opened.
    EXPECT_TRUE(OpenSkinMessageBoxes().empty());
}

TEST_F(EditionWindowTest, LaunchParametersCarryTheLoginValuesInBase64) {
    // The first call is made with the login values never set.
    std::string parameters = window->BuildLaunchParameters();
    EXPECT_NE(parameters.find(" LOGIN_DATA=YXV0aF9rZXk9LHVpZD0sZXh0cmFJbmZvPQ== PLATFORM=1"), std::string::npos)
        << parameters;
    EXPECT_EQ(window->loginData.size(), 3u) << "the three keys are read, and so inserted";

    window->loginData["auth_key"] = "k1";
    window->loginData["uid"] = "42";
    window->loginData["extraInfo"] = "舰长";
    parameters = window->BuildLaunchParameters();
    // Base64 of the UTF-8 bytes of "auth_key=k1,uid=42,extraInfo=舰长".
    EXPECT_NE(parameters.find(" LOGIN_DATA=YXV0aF9rZXk9azEsdWlkPTQyLGV4dHJhSW5mbz3oiLDplb8= "), std::string::npos)
        << parameters;
    // 11 is the length of " DEVICE_ID=", so device is where the identifier starts; it runs to the
    // next space.
    const std::size_t device = parameters.find(" DEVICE_ID=") + 11;
    const std::string deviceId = parameters.substr(device, parameters.find(' ', device) - device);
    // The device identifier is either empty or 32 uppercase hexadecimal characters.
    EXPECT_TRUE(deviceId.empty() || deviceId.size() == 32) << deviceId;
    EXPECT_EQ(deviceId.find_first_not_of("0123456789ABCDEF"), std::string::npos) << deviceId;
}

// ---- what a player sees ---------------------------------------------------------------------------

// Kept when TOLM_SCREENSHOT_DIR names a folder, to look at.
void Keep(const QImage& image, const char* name) {
    // Nothing is kept when the variable is unset or empty; mkpath creates the folder when it is
    // missing.
    const char* folder = std::getenv("TOLM_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromUtf8(name)), "PNG"));
}

class PlayerViewTest : public ControllerFixture {
protected:
    // Processes pending events first so the latest state is painted. Then it stacks the host, the
    // background and the foreground clipped to Band(), with an open box and its content on top.
    QImage Picture(CSkinDialog* box = nullptr) {
        QCoreApplication::processEvents();
        CTolmMainBackgroundDialog* background = host->Background();
        WindowComposition picture(background->Geometry());
        picture.Add(*host);
        picture.Add(*background);
        picture.Add(*window, CTolmMainForegroundDialog::Band());
        if (box) {
            picture.Add(*box);
            picture.Add(*box->Content());
        }
        return guitest::Picture(picture.Image());
    }

    // Where the bar lies in a picture of the group.
    QPoint BarPoint(float fraction) const {
        // Moves the bar's geometry from window coordinates into the picture's, whose origin is the
        // background's position. The point lies `fraction` of the bar's width from its left, 2
        // pixels down.
        const ui::Rect bar = window->ProgressBar()->Geometry().Translated(window->Pos() - host->Background()->Pos());
        return QPoint(bar.x + static_cast<int>(bar.width * fraction), bar.y + 2);
    }
};

TEST_F(PlayerViewTest, CheckingDownloadingAndAFailedDownload) {
    // Checks done, CDN check begun: this picture shows the bar before any download fill.
    Deliver(LocalCheckBegin);
    Deliver(LocalCheckEnd);
    Deliver(CdnCheckBegin);
    const QImage checking = Picture();
    Keep(checking, "launcher_checking.png");

    // A download at 30 % of its bytes fills 30 % of the bar; a status line after one tick.
    Deliver(ResourceDownloadBegin);
    // 126'000'000 of 420'000'000 bytes is 30 %. 126'000'000 / 1'048'576 ≈ 120.16 and 420'000'000 /
    // 1'048'576 ≈ 400.54, the MB figures in the expected line.
    Deliver(DownloadProgress, std::make_unique<ResourceManagerUpdateProgressInfo>(126'000'000, 420'000'000));
    // Waiting for a status tick and then a bar tick lets both the line and the fill catch up with
    // the report.
    ASSERT_TRUE(window->WaitForTick(CMainForegroundDialog::StatusLineTimer, 2000));
    ASSERT_TRUE(window->WaitForTick(CMainForegroundDialog::ProgressBarTimer, 1000));
    EXPECT_EQ(StageText(), "美女指挥官正在为您调配游戏资源...");
    EXPECT_EQ(StatusText(), "速度:20.03MB/秒 预计:14秒 下载进度:120.16MB/400.54MB");
    const QImage downloading = Picture();
    Keep(downloading, "launcher_downloading_30.png");
    // The fill shows left of 30 % of the bar and not right of it.
    EXPECT_NE(downloading.pixel(BarPoint(0.2f)), checking.pixel(BarPoint(0.2f)));
    EXPECT_EQ(downloading.pixel(BarPoint(0.4f)), checking.pixel(BarPoint(0.4f)));

    QImage question;
    // Inside the box: captures the composed picture with the box open, compares the box's bottom
    // with the stage and bar rows in group coordinates, then answers with the second button.
    guitest::WhenBoxOpens([&](CSkinDialog& frame) {
        question = Picture(&frame);
        // The failure stays readable beside the box: its bottom edge ends above the progress row.
        EXPECT_LE(frame.Geometry().Bottom(), window->StageLabel()->Geometry().y + window->Pos().y);
        EXPECT_LE(frame.Geometry().Bottom(), window->ProgressBar()->Geometry().y + window->Pos().y);
        guitest::MessageBoxOf(frame).SecondButton()->Click();
    });
    Deliver(ResourceDownloadFailed);
    Keep(question, "launcher_failure_question.png");
    ASSERT_FALSE(question.isNull());
    // The box stands over the group's centre (offset by 80, 45).
    const QPoint centre(question.width() / 2 + 80, question.height() / 2 + 45);
    EXPECT_NE(question.pixel(centre), downloading.pixel(centre));
    // Answering the failure box this way records exactly one ending, with 0.
    EXPECT_EQ(endings, std::vector<int>{0});
}

// Where the artwork leaves the window group transparent inside the foreground's visible band (the
// frame's bevelled corners), the group shows nothing, not the foreground's own background.
TEST_F(PlayerViewTest, TheBevelledCornersStayTransparent) {
    // Every pixel in the band where the background artwork is fully transparent must stay
    // transparent in the composition. The band is the foreground's band in picture coordinates,
    // clipped to the window's geometry.
    const QImage picture = Picture();
    const QImage artwork = guitest::Picture(*host->Background());
    ASSERT_EQ(picture.size(), artwork.size());
    const ui::Point backgroundAt = host->Background()->Pos();
    const QRect band = ToQRect(CTolmMainForegroundDialog::Band()
                                   .Translated(window->Pos() - backgroundAt)
                                   .Intersected(window->Geometry().Translated(ui::Point{} - backgroundAt)));
    int transparent = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            if (artwork.pixelColor(x, y).alpha() != 0)
                continue;
            ++transparent;
            ASSERT_EQ(picture.pixelColor(x, y).alpha(), 0) << "at " << x << ", " << y;
        }
    }
    // At least one such pixel must exist, or the loop would check nothing.
    EXPECT_GT(transparent, 0) << "the band reaches the bevelled corners";
}

// Every state a player meets, each with the lines it shows (the tour tolm-skin-demo --states
// draws its contact sheet from); with TOLM_SCREENSHOT_DIR set, kept as one contact sheet
// (docs/images/launcher_states.png).
TEST(PlayerView, EveryStateAPlayerMeets) {
    // The shots must match the table in number and in order.
    const std::vector<StateShot> shots = TourLauncherStates();
    const struct {
        const char* caption;
        const char* question;  // empty: none; null: one of the quit texts
        const char* stage;
        const char* status;
    } expected[] = {
        {"Waiting for the game to end", "", "等待游戏结束...", ""},
        {"Checking against the CDN", "", "开始比对服务器资源...", ""},
        {"The disk-space question", "/data/磁盘空间不足，无法完成此次更新，请确保释放出1.50G空间后继续",
         "比对服务器资源完成...", ""},
        {"Downloading, 30 %", "", "美女指挥官正在为您调配游戏资源...",
         "速度:20.03MB/秒 预计:14秒 下载进度:120.16MB/400.54MB"},
        {"The quit question", nullptr, "美女指挥官正在为您调配游戏资源...",
         "速度:20.03MB/秒 预计:14秒 下载进度:120.16MB/400.54MB"},
        {"A failed download", "加载服务器资源失败!", "加载服务器资源失败!", ""},
        {"The launcher restart notice", "Launcher更新完成,准备重启Launcher!", "Launcher更新完成,正在重启Launcher...",
         "下载进度:7.08MB/7.08MB"},
    };
    // Shots 3 and 4 share their stage and status lines, so the picture check below isolates the
    // quit box.
    ASSERT_EQ(shots.size(), std::size(expected));
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const StateShot& shot = shots[i];
        EXPECT_EQ(shot.caption, expected[i].caption);
        EXPECT_FALSE(shot.picture.IsNull()) << shot.caption;
        EXPECT_EQ(shot.stage, expected[i].stage) << shot.caption;
        EXPECT_EQ(shot.status, expected[i].status) << shot.caption;
        if (expected[i].question) {
            EXPECT_EQ(shot.question, expected[i].question) << shot.caption;
        } else {
            const auto& quitTexts = QuitQuestionTexts();
            EXPECT_NE(std::find(quitTexts.begin(), quitTexts.end(), shot.question), quitTexts.end()) << shot.question;
        }
    }
    // A question stands over the group: its pictures differ from the state behind it.
    EXPECT_NE(guitest::Picture(shots[4].picture), guitest::Picture(shots[3].picture));
    // The contact sheet of every shot is saved only when TOLM_SCREENSHOT_DIR is set.
    Keep(guitest::Picture(ContactSheet(shots)), "launcher_states.png");
}

}  // namespace
