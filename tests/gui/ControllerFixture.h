#pragma once

// The launcher's window group with the real edition foreground, for tests of the update
// controller: the world beyond the windows (ending the process, the notice request, the resource
// manager, the disk) is recorded or scripted through the flow's services, and the game root is a
// private folder.

#include "GuiTestHelpers.h"

#include "controller/CTolmMainForegroundDialog.h"
#include "controller/PostedReport.h"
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
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace guitest {

// Posts one report to `window` the way the workers do.
inline void Post(CDialogBase& window, int state, std::unique_ptr<ResourceManagerProgressInfoBase> record = nullptr) {
    window.Native().Post(state, std::make_unique<PostedReport>(std::move(record)));
}

// Lets `window` handle what was posted to it.
inline void DeliverPosted(CDialogBase& window) {
    QCoreApplication::sendPostedEvents(WidgetOf(window), 0);
}

// The flow's setting of timer `id`.
inline UpdateFlow::TimerSetting FlowTimer(int id) {
    for (const UpdateFlow::TimerSetting& setting : UpdateFlow::Timers()) {
        if (setting.id == id)
            return setting;
    }
    return UpdateFlow::TimerSetting{};
}

// The edition window over a private game root; every timer's ticks are counted, and the start
// timer's tick (one shot) is counted and, when asked for, starts the game.
class TestForeground : public CTolmMainForegroundDialog {
public:
    TestForeground(CDialogBase* owner, const std::string& root) : CTolmMainForegroundDialog(owner) {
        Flow().services().lookUpGameRoot = [root] { return root; };
    }

    // The period of the flow's timer `id` while it runs, else 0.
    int TimerPeriod(TimerId id) const { return Native().TimerPeriod(id); }
    // Starts the flow's timer `id` with its own period.
    void StartFlowTimer(TimerId id) { StartTimer(id, FlowTimer(id).period); }
    // Waits for the next tick of timer `id`; false when none came within `timeoutMs`.
    bool WaitForTick(TimerId id, int timeoutMs) {
        const int before = ticks[id];
        return QTest::qWaitFor([&] { return ticks[id] > before; }, timeoutMs);
    }

    std::map<int, int> ticks;
    int startGameCalls = 0;
    bool runStartGame = false;

protected:
    void OnTimer(int timerId) override {
        ++ticks[timerId];
        if (timerId != StartGameTimer) {
            CTolmMainForegroundDialog::OnTimer(timerId);
            return;
        }
        StopTimer(timerId);
        ++startGameCalls;
        if (runStartGame)
            StartGame();
    }
};

class ControllerFixture : public ::testing::Test, protected testsupport::RecordedFlowServices {
protected:
    void SetUp() override {
        root = work.path() + "root/";
        std::filesystem::create_directories(root);
        host = std::make_unique<CFlashDialog>([this](CDialogBase* owner) {
            auto made = std::make_unique<TestForeground>(owner, root);
            window = made.get();
            Record(window->Flow().services());
            return made;
        });
        host->InitDialog();
        host->Show();
        QCoreApplication::processEvents();
        ASSERT_NE(window, nullptr) << "the host's first paint did not create the foreground";
        // Only the requests a test causes are recorded; tests of the game watch start it again.
        window->StopTimer(CMainForegroundDialog::GameWatchTimer);
    }

    void TearDown() override { platform::SetCommandLine(0, nullptr); }

    // Posts one report the way the workers do and lets the window handle it.
    void Deliver(int state, std::unique_ptr<ResourceManagerProgressInfoBase> record = nullptr) {
        Post(*window, state, std::move(record));
        DeliverPosted(*window);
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
        seen.first = box.FirstButton()->Text();
        seen.second = box.SecondButton()->Text();
        seen.secondVisible = box.SecondButton()->IsVisible();
        if (inside)
            inside();
        (answer == 1 ? box.FirstButton() : box.SecondButton())->Click();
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
