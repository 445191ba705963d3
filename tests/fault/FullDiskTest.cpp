// A disk without room for the update: a file size limit the updater runs into while it writes, and
// a small file system the disk check (unpacked sizes plus the reserve) turns down before. The
// update must fail cleanly, keep version.txt intact and truthful, and the next update with room
// must finish the job and leave no temporary file behind.
#include "FaultChild.h"
#include "InstallCheck.h"
#include "UpdaterCommands.h"
#include "V1ToV2Fixture.h"

#include "support/TestFolders.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <filesystem>

namespace {

using namespace faults;
using testsupport::TestHttpServer;

// v2 and a file that packs to a few KiB but unpacks to 3 MiB.
PublishedVersion BigVersion() {
    std::vector<VersionFile> files = GameV2().files();
    std::string terrain;
    while (terrain.size() < 3 * 1024 * 1024)
        terrain += "terrain row " + std::to_string(terrain.size() % 977) + "; ";
    files.push_back({"data\\terrain.dat", terrain, "v2"});
    return PublishedVersion("v2", files);
}

class FullDiskTest : public V1ToV2Fixture {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root);
        big.ServeOn(server);
    }

    // After the failed update: version.txt is whole and names nothing that is not on disk, the
    // file that did not fit is not recorded; then an update with room converges.
    void ExpectCleanFailureThenRecovery(const ChildOutcome& full, int exitCode) {
        EXPECT_EQ(full.exitCode, exitCode) << full.output;
        EXPECT_NE(RecordedVersions(root)["data\\terrain.dat"], big.Md5Of("data\\terrain.dat"));
        ExpectNothingWrongRecorded(root, big, {&v1});
        // The part of the unpacked file that fitted is gone with its staged file; the arrivals
        // record may stay for the next start.
        for (const auto& [path, print] : Fingerprints(root + ".tolm-staging"))
            EXPECT_EQ(path, "arrivals.txt") << "left in the staging folder";
    }

    void ExpectRecovery() {
        ChildOutcome roomy = RunToEnd(UpdateCommand(root, server.Url(big.ConfigPath())));
        EXPECT_EQ(roomy.exitCode, kUpdateCurrent) << roomy.output;
        ExpectInstalled(root, big);
    }

    PublishedVersion big = BigVersion();
    TestHttpServer server;
};

TEST_F(FullDiskTest, WritesPastAFileSizeLimitFailCleanly) {
    v1.Install(root);
    // Every file the updater writes is limited to 1 MiB: the unpacked terrain hits the limit.
    ChildOutcome full = RunToEnd(UpdateCommand(root, server.Url(big.ConfigPath())), 1024 * 1024);
    ExpectCleanFailureThenRecovery(full, kUpdateDownloadFailed);
    ExpectRecovery();
}

// A tmpfs mounted over the game root in a mount namespace of this test process alone, so it goes
// away with the process whatever happens; unmounted at the end.
class PrivateTmpfs {
public:
    bool Mount(const std::string& folder, const std::string& size) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return false;
        std::string options = "size=" + size;
        if (::mount("tolm-fault", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return false;
        folder_ = folder;
        return true;
    }
    bool Resize(const std::string& size) {
        std::string options = "size=" + size;
        return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT, options.c_str()) == 0;
    }
    ~PrivateTmpfs() {
        if (!folder_.empty())
            ::umount2(folder_.c_str(), MNT_DETACH);
    }

private:
    std::string folder_;
};

TEST_F(FullDiskTest, AFullFilesystemFailsCleanly) {
    PrivateTmpfs disk;
    if (!disk.Mount(root, "1m"))
        GTEST_SKIP() << "no private tmpfs on this machine (needs mount rights); the file size limit case covers it";
    v1.Install(root);
    // The unpacked sizes and the reserve kept free (64 MiB at least) do not fit: the disk question,
    // before anything is written.
    ChildOutcome full = RunToEnd(UpdateCommand(root, server.Url(big.ConfigPath())));
    ExpectCleanFailureThenRecovery(full, kUpdateNoDiskSpace);
    ASSERT_TRUE(disk.Resize("96m"));
    ExpectRecovery();
}

// A file that packs to a few hundred KiB and unpacks to 128 MiB, named by a config that gives no
// unpacked size (as a hostile or careless publisher's would), on a file system of 96 MiB: the disk
// check before the download passes on the packed bytes, and the floor stops the unpacking while the
// reserve (64 MiB here) is still free, so another program can still write; the run ends in the disk
// question, with nothing of the bomb left behind.
TEST_F(FullDiskTest, AGzipBombStopsAtTheFloorAndEndsInTheDiskQuestion) {
    PrivateTmpfs disk;
    if (!disk.Mount(root, "96m"))
        GTEST_SKIP() << "no private tmpfs on this machine (needs mount rights)";
    v1.Install(root);
    std::vector<VersionFile> files = GameV2().files();
    files.push_back({"data\\bomb.dat", std::string(std::size_t(128) << 20, '\0'), "v2"});
    PublishedVersion bomb("v2", files);
    TestHttpServer bombServer;
    bomb.ServeOn(bombServer);

    ChildOutcome outcome = RunToEnd(UpdateCommand(root, bombServer.Url(bomb.ConfigPath())));
    EXPECT_EQ(outcome.exitCode, kUpdateNoDiskSpace) << outcome.output;
    struct statvfs after {};
    ASSERT_EQ(::statvfs(root.c_str(), &after), 0);
    const std::uint64_t free = std::uint64_t(after.f_bavail) * after.f_frsize;
    // The floor is measured every MiB taken, over every worker: a few MiB of slack at most.
    EXPECT_GT(free, std::uint64_t(60) << 20) << "free bytes left";
    const std::string other = root + "another-program.bin";
    testsupport::WriteFileBytes(other, std::string(std::size_t(32) << 20, 'x'));
    EXPECT_EQ(std::filesystem::file_size(other), std::size_t(32) << 20) << "another program can still write";
    std::filesystem::remove(other);

    EXPECT_NE(RecordedVersions(root)["data\\bomb.dat"], bomb.Md5Of("data\\bomb.dat"));
    ExpectNothingWrongRecorded(root, bomb, {&v1});
    for (const auto& [path, print] : Fingerprints(root + ".tolm-staging"))
        EXPECT_EQ(path, "arrivals.txt") << "left in the staging folder";
    EXPECT_FALSE(std::filesystem::exists(root + "game/data/bomb.dat"));
}

}  // namespace
