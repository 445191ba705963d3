// The Windows launcher as a Windows player runs it, under wine on a private Xvfb display: the real
// Tolmqrvo.exe with its layered windows, the entrance program and the stand-in game as Windows
// processes, nginx on a free loopback port, questions answered with real clicks (xdotool), and the
// NSIS installer. Every wait is a bounded poll on a file, a window or a process.
#include "e2e/BackgroundProcess.h"
#include "e2e/LauncherWindows.h"
#include "e2e/ReleaseFixture.h"
#include "wine/WineSession.h"

#include "BuildConfig.h"
#include "resources/ResourceHash.h"
#include "support/ChildProcess.h"
#include "support/NginxServer.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using e2e::BackgroundProcess;
using e2e::WaitUntil;
using e2e::WindowRect;
using testsupport::PathExists;
using testsupport::ReadFileBytes;
using testsupport::RunChild;
using testsupport::WriteFileBytes;
using wine::WineSession;

// wine names a program's windows after its executable.
constexpr const char* kLauncherWindows = "tolmqrvo.exe";

// How a .lnk file may hold a path: in the code page (UTF-8 for our names' ASCII) or in UTF-16.
bool LinkNames(const std::string& link, const std::string& asciiPath) {
    std::string wide;
    for (char c : asciiPath) {
        wide.push_back(c);
        wide.push_back('\0');
    }
    return link.find(asciiPath) != std::string::npos || link.find(wide) != std::string::npos;
}

class WineLauncherTest : public e2e::ReleaseFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.problem().empty()) << session.problem();
        ASSERT_NO_FATAL_FAILURE(ReleaseFixture::SetUp());
        // The player's machine as a first start finds it: no game, no per-user folder, no link.
        root = session.DriveC() + "QRVO/Tolm/";
        userFolder = session.RoamingAppData() + "QRVO_PC/Tolm/";
        link = session.Desktop() + "官网Qorvane.lnk";
        fs::remove_all(session.DriveC() + "QRVO");
        fs::remove_all(session.RoamingAppData() + "QRVO_PC");
        fs::remove(link);
        home.environment().Set("TOLM_NOTICE_URL", "http://127.0.0.1:" + std::to_string(port));

        // A small game with the stand-in game executable, which records how it was started.
        WriteFileBytes(base + "game/data/ships/cruiser.mdl", std::string(300000, 'c') + "end");
        WriteFileBytes(base + "game/data/音乐/主题曲.ogg", std::string(70000, 'm'));
        WriteFileBytes(base + "game/readme.txt", "Welcome aboard.\n");
        fs::copy_file(session.Program("qrvo_game.exe"), base + "game/qrvo_game.exe");
    }

    void Publish(bool withLauncherFiles) {
        if (withLauncherFiles) {
            fs::create_directories(base + "launcher");
            fs::copy_file(session.Program("Tolmqrvo.exe"), base + "launcher/Tolmqrvo.exe");
            fs::copy_file(session.Program("tolm-entrance.exe"), base + "launcher/tolm-entrance.exe");
        }
        std::vector<std::string> pack = PackCommand("v1");
        if (!withLauncherFiles)
            pack.erase(pack.begin() + 3, pack.begin() + 5);  // no --launcher
        std::string output;
        ASSERT_EQ(RunChild(pack, &output), 0) << output;
        server = std::make_unique<testsupport::NginxServer>(base + "cdn", "v1", port);
        ASSERT_TRUE(server->running());
    }

    std::unique_ptr<BackgroundProcess> Start(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::string& name) {
        return std::make_unique<BackgroundProcess>(session.Command(program, arguments), base + name + ".out");
    }

    // The stand-in game wrote its whole record (the file exists a moment before its lines do).
    bool GameRecorded() const {
        const std::string record = ReadFileBytes(root + "game/launch_record.txt");
        return record.find("\nfolder=") != std::string::npos && record.back() == '\n';
    }

    // The content window of a launcher's open question, once it shows: among the windows of
    // process `pid`, or of any launcher when there is no pid (one that another program started).
    bool WaitForQuestion(pid_t pid, int timeoutMs, WindowRect& content, double& scale) {
        return WaitUntil(
            [&] {
                const std::vector<WindowRect> windows =
                    pid > 0 ? session.display().WindowsOf(pid) : session.display().WindowsOfClass(kLauncherWindows);
                scale = e2e::WindowScale(windows);
                return e2e::FindQuestion(windows, scale, content);
            },
            timeoutMs);
    }

    // The game started as a Windows player's: its path unquoted, a space, the five parameters, in
    // R\game\; the launch log holds the three lines of that start.
    void ExpectStartedGame(const std::string& entrance) {
        const std::string record = ReadFileBytes(root + "game/launch_record.txt");
        EXPECT_NE(record.find("\nfolder=C:\\QRVO\\Tolm\\game\n"), std::string::npos) << record;
        std::smatch command;
        ASSERT_TRUE(std::regex_search(record, command, std::regex("command=([^\n]*)\n"))) << record;
        std::istringstream tokens(command[1].str());
        std::string token;
        tokens >> token;
        EXPECT_EQ(token, "C:\\QRVO\\Tolm\\game\\qrvo_game.exe");
        std::map<std::string, std::string> values;
        while (tokens >> token)
            values[token.substr(0, token.find('='))] = token.substr(token.find('=') + 1);
        EXPECT_EQ(values["ENTRANCE"], entrance);
        EXPECT_TRUE(std::regex_match(values["DEVICE_ID"], std::regex("([0-9A-F]{32})?"))) << values["DEVICE_ID"];
        EXPECT_EQ(values["RESOURCE_HASH"], ComputeResourceHash(root));
        EXPECT_EQ(values["LOGIN_DATA"], "YXV0aF9rZXk9LHVpZD0sZXh0cmFJbmZvPQ==");
        EXPECT_EQ(values["PLATFORM"], "1");
        EXPECT_EQ(values.size(), 5u) << command[1].str();
        const std::string parameters = command[1].str().substr(command[1].str().find(' ') + 1);
        EXPECT_EQ(e2e::LogPayloads(userFolder + "QRVOLog.txt"),
                  (std::vector<std::string>{"1126", "CMainForegroundDialog::OpenGame", parameters}));
        fs::remove(root + "game/launch_record.txt");
        EXPECT_EQ(testsupport::SnapshotFiles(root + "game"), testsupport::SnapshotFiles(base + "game"));
        ExpectVersionFileMatches(root);
    }

    WineSession session;
    std::unique_ptr<testsupport::NginxServer> server;
    std::string userFolder;
    std::string link;
};

TEST_F(WineLauncherTest, AnEmptyRootIsBroughtUpToDateThroughARestartAndTheGameStarted) {
    ASSERT_NO_FATAL_FAILURE(Publish(true));
    const std::string entrance = WineSession::WindowsPath(session.Program("tolm-entrance.exe"));
    auto launcher = Start(session.Program("Tolmqrvo.exe"), {"ENTRANCE=" + entrance}, "launcher");

    // The launcher's own files came first: the restart notice waits over a complete journal.
    WindowRect notice;
    double scale = 1;
    ASSERT_TRUE(WaitForQuestion(launcher->pid(), 90000, notice, scale)) << launcher->Output();
    if (const char* folder = std::getenv("TOLM_SCREENSHOT_DIR"))
        session.display().Screenshot(std::string(folder) + "/launcher_update_notice_wine.png");
    EXPECT_FALSE(PathExists(root + "game")) << "no game file before the restart";
    EXPECT_EQ(ReadFileBytes(root + "launcher.tmp").substr(0, 1), "\1");

    // A second launcher meanwhile ends at once without a window; it still clears the launch log.
    WriteFileBytes(userFolder + "QRVOLog.txt", "[2020-01-01 00:00:00] 1126\r\n");
    auto second = Start(session.Program("Tolmqrvo.exe"), {}, "second");
    int status = -1;
    ASSERT_TRUE(second->WaitForExit(20000, status)) << second->Output();
    EXPECT_EQ(status, 0);
    EXPECT_NE(second->Output().find("另一个Launcher正在运行，不显示窗口"), std::string::npos) << second->Output();
    EXPECT_FALSE(PathExists(userFolder + "QRVOLog.txt"));
    EXPECT_TRUE(launcher->Running());

    // A console update of the same root meanwhile, spelled otherwise, is turned away before it
    // writes anything: two updaters would clean up each other's staged files.
    const auto before = testsupport::SnapshotFiles(root);
    std::string output;
    EXPECT_EQ(RunChild(session.Command(session.Program("tolm-update.exe"), {"--root", "c:/qrvo/TOLM"}), &output), 6)
        << output;
    EXPECT_NE(output.find("another update of"), std::string::npos) << output;
    EXPECT_EQ(testsupport::SnapshotFiles(root), before);

    // "确定": the entrance program applies the journal and starts the launcher from the root,
    // which fetches the game and starts it.
    EXPECT_TRUE(e2e::ClickButton(session.display(), notice, scale, 1, true));
    ASSERT_TRUE(launcher->WaitForExit(20000, status)) << launcher->Output();
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(WaitUntil([&] { return GameRecorded(); }, 90000)) << launcher->Output();
    EXPECT_TRUE(WaitUntil([&] { return session.display().WindowsOfClass(kLauncherWindows).empty(); }, 20000))
        << "the restarted launcher ends itself after starting the game";
    EXPECT_FALSE(PathExists(root + "launcher.tmp"));
    EXPECT_EQ(ReadFileBytes(root + "Tolmqrvo.exe"), ReadFileBytes(session.Program("Tolmqrvo.exe")));
    EXPECT_EQ(ReadFileBytes(root + "tolm-entrance.exe"), ReadFileBytes(session.Program("tolm-entrance.exe")));
    ExpectStartedGame("C:/QRVO/Tolm/Tolmqrvo.exe");

    // The per-user copy follows the restarted launcher, with the entrance program beside it, and
    // the desktop link leads to it.
    EXPECT_EQ(ReadFileBytes(userFolder + "Tolmqrvo.exe"), ReadFileBytes(root + "Tolmqrvo.exe"));
    EXPECT_EQ(ReadFileBytes(userFolder + "tolm-entrance.exe"), ReadFileBytes(root + "tolm-entrance.exe"));
    const std::string shortcut = ReadFileBytes(link);
    ASSERT_GE(shortcut.size(), 4u) << link;
    EXPECT_EQ(shortcut.substr(0, 4), std::string("L\0\0\0", 4));  // a shell link
    EXPECT_TRUE(LinkNames(shortcut, "QRVO_PC\\Tolm\\Tolmqrvo.exe")) << "the link leads to the per-user copy";
    EXPECT_EQ(ReadFileBytes(session.RoamingAppData() + "QRVO_PC/Tolm/game_root.txt"), "C:\\QRVO\\Tolm\\");

    // The restart leaves the root free once the restarted launcher has ended (its windows close a
    // moment before it does): nothing it started keeps it, and a console update finds it current.
    const std::vector<std::string> update =
        session.Command(session.Program("tolm-update.exe"),
                        {"--root", "C:\\QRVO\\Tolm", "--notice-url", "http://127.0.0.1:" + std::to_string(port)});
    EXPECT_TRUE(WaitUntil([&] { return (status = RunChild(update, &output)) != 6; }, 30000)) << output;
    EXPECT_EQ(status, 0) << output;
}

TEST_F(WineLauncherTest, TheInstallerNeedsNoAdministratorStartsTheLauncherAndItsUninstallerLeavesTheGame) {
    ASSERT_NO_FATAL_FAILURE(Publish(true));
    const std::string installed = session.LocalAppData() + "Programs/Tolmqrvo/";
    const std::string menuEntry = session.RoamingAppData() + "Microsoft/Windows/Start Menu/Programs/Qorvane.lnk";
    fs::remove_all(installed);
    fs::remove(menuEntry);
    const std::string installer =
        session.BuildFile("Tolmqrvo-setup-" + std::string(build_config::kVersionText) + ".exe");
    const std::string uninstallKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tolmqrvo";
    std::string output;

    // A first installation that cannot write its files takes back what it had put in place.
    fs::create_directories(installed + "tolm-entrance.exe");
    EXPECT_NE(RunChild(session.Command(installer, {"/S"}), &output), 0) << output;
    EXPECT_FALSE(PathExists(installed + "Tolmqrvo.exe"));
    EXPECT_FALSE(PathExists(installed + "uninstall.exe"));
    EXPECT_FALSE(PathExists(menuEntry));
    EXPECT_NE(RunChild(session.Command("reg", {"query", uninstallKey}), &output), 0) << output;
    fs::remove_all(installed);

    // Silently, as the player who runs it: the launcher and the entrance program in place, a
    // Start-menu entry, an entry in the player's list of programs, and the launcher started. With
    // no ENTRANCE on its command line it restarts through the entrance program beside it after
    // fetching its own files, and the restarted launcher brings the game and starts it.
    ASSERT_EQ(RunChild(session.Command(installer, {"/S"}), &output), 0) << output;
    EXPECT_EQ(ReadFileBytes(installed + "Tolmqrvo.exe"), ReadFileBytes(session.BuildFile("installer/Tolmqrvo.exe")));
    EXPECT_EQ(ReadFileBytes(installed + "tolm-entrance.exe"),
              ReadFileBytes(session.BuildFile("installer/tolm-entrance.exe")));
    EXPECT_TRUE(LinkNames(ReadFileBytes(menuEntry), "Programs\\Tolmqrvo\\Tolmqrvo.exe"));
    EXPECT_EQ(RunChild(session.Command("reg", {"query", uninstallKey}), &output), 0) << output;
    WindowRect notice;
    double scale = 1;
    ASSERT_TRUE(WaitForQuestion(-1, 90000, notice, scale)) << "the installed launcher shows its restart notice";
    EXPECT_TRUE(e2e::ClickButton(session.display(), notice, scale, 1, true));
    ASSERT_TRUE(WaitUntil([&] { return GameRecorded(); }, 90000));
    ExpectStartedGame("C:/QRVO/Tolm/Tolmqrvo.exe");
    EXPECT_TRUE(WaitUntil([&] { return session.display().WindowsOfClass(kLauncherWindows).empty(); }, 20000));

    // Uninstalled silently: the launcher, its per-user copy and both links go; the game, and
    // game_root.txt that says where it is, stay.
    const auto game = testsupport::SnapshotFiles(root);
    ASSERT_TRUE(PathExists(userFolder + "Tolmqrvo.exe"));
    ASSERT_TRUE(PathExists(link));
    EXPECT_EQ(RunChild(session.Command(installed + "uninstall.exe", {"/S"}), &output), 0) << output;
    // It runs from a copy of itself and removes the installation folder last.
    EXPECT_TRUE(WaitUntil([&] { return !PathExists(installed); }, 30000));
    EXPECT_FALSE(PathExists(menuEntry));
    EXPECT_FALSE(PathExists(link));
    EXPECT_FALSE(PathExists(userFolder + "Tolmqrvo.exe"));
    EXPECT_TRUE(PathExists(userFolder + "game_root.txt"));
    EXPECT_NE(RunChild(session.Command("reg", {"query", uninstallKey}), &output), 0) << output;
    EXPECT_EQ(testsupport::SnapshotFiles(root), game);
}

}  // namespace
