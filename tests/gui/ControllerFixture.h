#pragma once

// The launcher's window group with the real edition foreground, for tests of the update
// controller: the world beyond the windows (ending the process, the notice request, the resource
// manager, the disk) is recorded or scripted through the flow's services, and the game root is a
// private folder.

#include "GuiTestHelpers.h"

#include "controller/CTolmMainForegroundDialog.h"
#include "controller/ProgressStateEvent.h"
#include "platform/Process.h"
#include "support/RecordedFlowServices.h"
#include "support/TestFolders.h"
#include "ui/CCustomLabel.h"
#include "ui/CFlashDialog.h"
#include "ui/CSkinButton.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace guitest {

// The edition window over a private game root; the start timer's tick is counted and, when asked
// for, starts the game.
class TestForeground : public CTolmMainForegroundDialog {
public:
    TestForeground(QWidget* parent, const std::string& root) : CTolmMainForegroundDialog(parent) {
        Flow().services().lookUpGameRoot = [root] { return root; };
        QTimer* startGameTimer = Timer(StartGameTimer);
        QObject::disconnect(startGameTimer, nullptr, this, nullptr);
        connect(startGameTimer, &QTimer::timeout, this, [this] {
            ++startGameCalls;
            if (runStartGame)
                StartGame();
        });
    }

    int startGameCalls = 0;
    bool runStartGame = false;
};

class ControllerFixture : public ::testing::Test, protected testsupport::RecordedFlowServices {
protected:
    void SetUp() override {
        root = work.path() + "root/";
        std::filesystem::create_directories(root);
        host = std::make_unique<CFlashDialog>([this](QWidget* parent) {
            window = new TestForeground(parent, root);
            Record(window->Flow().services());
            return window;
        });
        host->InitDialog();
        host->show();
        QCoreApplication::processEvents();
        ASSERT_NE(window, nullptr) << "the host's first paint did not create the foreground";
        // Only the requests a test causes are recorded; tests of the game watch start it again.
        window->Timer(CMainForegroundDialog::GameWatchTimer)->stop();
    }

    void TearDown() override { platform::SetCommandLine(0, nullptr); }

    // Posts one report the way the workers do and lets the window handle it.
    void Deliver(int state, std::unique_ptr<ResourceManagerProgressInfoBase> record = nullptr) {
        QCoreApplication::postEvent(window, new ProgressStateEvent(state, std::move(record)));
        QCoreApplication::sendPostedEvents(window, ProgressStateEvent::kType);
    }

    std::string StageText() const { return window->StageLabel()->Text(); }
    std::string StatusText() const { return window->StatusLabel()->Text(); }
    float Ratio() const { return window->Progress().progressRatio(); }

    testsupport::TempFolder work;
    std::string root;
    std::unique_ptr<CFlashDialog> host;
    TestForeground* window = nullptr;
};

// What a question showed and how it was answered.
struct SeenBox {
    bool opened = false;
    std::string text;
    std::string first;
    std::string second;
    bool secondVisible = false;
};

// Answers the next box with button 1 (first) or 7 (second), recording what it showed; `inside`
// runs while the box is still open.
inline void AnswerNextBox(SeenBox& seen, int answer, std::function<void()> inside = {}) {
    WhenBoxOpens([&seen, answer, inside](CSkinDialog& frame) {
        CSkinMessageBox& box = MessageBoxOf(frame);
        seen.opened = true;
        seen.text = box.Label()->Text();
        seen.first = box.FirstButton()->text().toStdString();
        seen.second = box.SecondButton()->text().toStdString();
        seen.secondVisible = box.SecondButton()->isVisible();
        if (inside)
            inside();
        (answer == 1 ? box.FirstButton() : box.SecondButton())->click();
    });
}

// A stand-in game that really runs under the game's path below `root` until End() or the end of
// its scope.
class StandInGame {
public:
    explicit StandInGame(const std::string& root) {
        const std::string game = root + "game/qrvo_game";
        std::filesystem::create_directories(root + "game");
        std::filesystem::copy_file("/bin/sleep", game);
        std::string seconds = "30";
        char* argv[] = {const_cast<char*>(game.c_str()), seconds.data(), nullptr};
        if (::posix_spawn(&pid_, game.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid_ = 0;
    }
    ~StandInGame() { End(); }
    StandInGame(const StandInGame&) = delete;
    StandInGame& operator=(const StandInGame&) = delete;

    bool running() const { return pid_ > 0; }
    void End() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
};

// Waits until `done` holds, checking every few milliseconds while events flow; false after
// `timeoutMs`.
inline bool WaitFor(std::function<bool()> done, int timeoutMs = 5000) {
    return QTest::qWaitFor(done, timeoutMs);
}

// Polls for a file written by another process.
inline bool WaitForFile(const std::string& path, int timeoutMs = 5000) {
    return WaitFor([&path] { return testsupport::PathExists(path) && !testsupport::ReadFileBytes(path).empty(); },
                   timeoutMs);
}

}  // namespace guitest
