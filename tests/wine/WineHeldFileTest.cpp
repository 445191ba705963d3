// The Windows updater and entrance program under wine meeting a file that another program holds
// open without any sharing, as a virus scanner holds one while it looks at it (tolm-hold-file): the
// replacement is tried again until the holder lets go; a holder that stays fails that one file
// with a trace line naming it and the system's error, and version.txt says only what is on disk.
#include "e2e/BackgroundProcess.h"
#include "e2e/ReleaseFixture.h"
#include "wine/WineSession.h"

#include "support/ChildProcess.h"
#include "support/NginxServer.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

using e2e::BackgroundProcess;
using e2e::WaitUntil;
using testsupport::ReadFileBytes;
using testsupport::RunChild;
using testsupport::WriteFileBytes;

const std::string kFirstShip = std::string(300000, 'c') + "end";
const std::string kSecondShip = std::string(300000, 'd') + "end";

class WineHeldFileTest : public e2e::ReleaseFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.problem().empty()) << session.problem();
        ASSERT_NO_FATAL_FAILURE(ReleaseFixture::SetUp());
        WriteFileBytes(base + "game/data/cruiser.mdl", kFirstShip);
        WriteFileBytes(base + "game/readme.txt", "Welcome aboard.\n");
        WriteFileBytes(base + "launcher/Tolmqrvo.exe", "MZ launcher 1");
        WriteFileBytes(base + "launcher/res/skin.dat", "skin 1");
        ASSERT_NO_FATAL_FAILURE(Publish("v1"));
        // Version 1 installed: the launcher's files through the journal first, then the game's.
        ASSERT_EQ(Update(), 10) << output;
        ASSERT_EQ(Entrance(), 0) << output;
        ASSERT_EQ(Update(), 0) << output;
        // Version 2 changes one launcher file and one game file.
        WriteFileBytes(base + "launcher/res/skin.dat", "skin 2");
        WriteFileBytes(base + "game/data/cruiser.mdl", kSecondShip);
        ASSERT_NO_FATAL_FAILURE(Publish("v2"));
    }

    void Publish(const std::string& version) {
        ASSERT_EQ(RunChild(PackCommand(version), &output), 0) << output;
        server.reset();  // one server on the port at a time
        server = std::make_unique<testsupport::NginxServer>(base + "cdn", version, port);
        ASSERT_TRUE(server->running());
    }

    std::vector<std::string> UpdateCommand() const {
        return session.Command(session.Program("tolm-update.exe"),
                               {"--root", wine::WineSession::WindowsPath(root), "--notice-url",
                                "http://127.0.0.1:" + std::to_string(port), "--retry-pause", "20", "--trace"});
    }
    std::vector<std::string> EntranceCommand() const {
        return session.Command(session.Program("tolm-entrance.exe"),
                               {"--root", wine::WineSession::WindowsPath(root), "--apply-only"});
    }
    int Update() { return RunChild(UpdateCommand(), &output); }
    int Entrance() { return RunChild(EntranceCommand(), &output); }

    // A scanner holding `path` open until Release.
    std::unique_ptr<BackgroundProcess> Hold(const std::string& path) {
        auto holder = std::make_unique<BackgroundProcess>(
            session.Command(session.Program("tolm-hold-file.exe"),
                            {wine::WineSession::WindowsPath(path), wine::WineSession::WindowsPath(base + "release")}),
            base + "holder.out");
        EXPECT_TRUE(WaitUntil([&] { return holder->Output().find("held") != std::string::npos; }, 30000))
            << holder->Output();
        return holder;
    }
    void Release(BackgroundProcess& holder) {
        WriteFileBytes(base + "release", "");
        int status = -1;
        EXPECT_TRUE(holder.WaitForExit(30000, status)) << holder.Output();
        std::remove((base + "release").c_str());
    }

    // The holder lets go once `program` says it met the held file; the program then finishes.
    int RunMeetingAHolderThatLetsGo(const std::vector<std::string>& program, const std::string& heldPath) {
        auto holder = Hold(heldPath);
        BackgroundProcess run(program, base + "run.out");
        const std::string told =
            "文件被其他程序占用，稍后重试\t" + wine::WineSession::WindowsPath(heldPath) + "\t错误代码:";
        EXPECT_TRUE(WaitUntil([&] { return run.Output().find(told) != std::string::npos || !run.Running(); }, 60000));
        EXPECT_NE(run.Output().find(told), std::string::npos) << run.Output();
        Release(*holder);
        int status = -1;
        EXPECT_TRUE(run.WaitForExit(60000, status)) << run.Output();
        output = run.Output();
        return status;
    }

    wine::WineSession session;
    std::unique_ptr<testsupport::NginxServer> server;
    std::string output;
};

TEST_F(WineHeldFileTest, AHolderThatLetsGoOnlyDelaysThePlacement) {
    ASSERT_EQ(Update(), 10) << output;
    EXPECT_EQ(RunMeetingAHolderThatLetsGo(EntranceCommand(), root + "res/skin.dat"), 0) << output;
    EXPECT_EQ(ReadFileBytes(root + "res/skin.dat"), "skin 2");

    EXPECT_EQ(RunMeetingAHolderThatLetsGo(UpdateCommand(), root + "game/data/cruiser.mdl"), 0) << output;
    EXPECT_EQ(ReadFileBytes(root + "game/data/cruiser.mdl"), kSecondShip);
    ExpectVersionFileMatches(root);
}

TEST_F(WineHeldFileTest, AHolderThatStaysFailsThatFileWithItsTraceLineAndVersionTxtStaysTruthful) {
    // The journal's launcher file: the old one stays and the entrance program says which and why.
    ASSERT_EQ(Update(), 10) << output;
    auto holder = Hold(root + "res/skin.dat");
    EXPECT_EQ(Entrance(), 1) << output;
    EXPECT_NE(output.find("launcher journal: cannot replace\t" + wine::WineSession::WindowsPath(root) +
                          "res\\skin.dat\terror 5"),
              std::string::npos)
        << output;
    Release(*holder);
    EXPECT_EQ(ReadFileBytes(root + "res/skin.dat"), "skin 1");
    // The next run fetches the launcher's files again and applies them.
    ASSERT_EQ(Update(), 10) << output;
    ASSERT_EQ(Entrance(), 0) << output;
    EXPECT_EQ(ReadFileBytes(root + "res/skin.dat"), "skin 2");

    // A game file: the run fails (exit 4) naming the file and the error; version.txt keeps the old
    // md5 of the old bytes still on disk.
    holder = Hold(root + "game/data/cruiser.mdl");
    EXPECT_EQ(Update(), 4) << output;
    EXPECT_NE(
        output.find("文件无法放置\t" + wine::WineSession::WindowsPath(root) + "game\\data\\cruiser.mdl\t错误代码:5"),
        std::string::npos)
        << output;
    Release(*holder);
    EXPECT_EQ(ReadFileBytes(root + "game/data/cruiser.mdl"), kFirstShip);
    ExpectVersionFileMatches(root);
    EXPECT_EQ(Update(), 0) << output;
    EXPECT_EQ(ReadFileBytes(root + "game/data/cruiser.mdl"), kSecondShip);
    ExpectVersionFileMatches(root);
}

}  // namespace
