// A power cut right after an update ended, and a few seconds later: the game root lies on an ext4
// file system in a loop image, and a copy of the image file taken without any sync is what the
// disk held (dirty pages the kernel has not written back yet are not in it). Mounted, the copy must
// hold every file version.txt lists with its published bytes, a readable serial record, and the
// next run must succeed. Done after a first signed install and after an update.
#include "FaultChild.h"
#include "InstallCheck.h"
#include "UpdaterCommands.h"
#include "V1ToV2Fixture.h"

#include "base/Minisign.h"
#include "support/ChildProcess.h"
#include "support/TestFolders.h"
#include "support/TestHttpServer.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace faults;
using testsupport::Route;
using testsupport::TestHttpServer;

namespace fs = std::filesystem;

// Mounts made in a mount namespace of this test process alone, so they go away with the process
// whatever happens; unmounted at the end.
class PrivateMounts {
public:
    bool Enter() {
        return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    // A fresh ext4 file system of `megabytes` in the file `image`.
    static bool MakeImage(const std::string& image, int megabytes) {
        std::string output;
        return testsupport::RunChild({"/usr/bin/truncate", "-s", std::to_string(megabytes) + "M", image}, &output) ==
                   0 &&
               testsupport::RunChild({"/usr/sbin/mkfs.ext4", "-q", "-F", image}, &output) == 0;
    }
    bool Mount(const std::string& image, const std::string& folder, const std::string& options = "loop") {
        fs::create_directories(folder);
        std::string output;
        if (testsupport::RunChild({"/usr/bin/mount", "-o", options, image, folder}, &output) != 0)
            return false;
        mounted_.push_back(folder);
        return true;
    }
    ~PrivateMounts() {
        for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
    }

private:
    std::vector<std::string> mounted_;
};

std::string Sign(const std::string& config, std::uint64_t serial) {
    MinisignSecretKey secret;
    bool encrypted = false;
    std::string error, text;
    EXPECT_TRUE(ParseMinisignSecretKey(testsupport::keys::kSecretKeyFile, secret, encrypted, error)) << error;
    EXPECT_TRUE(MinisignSign(secret, config, "serial=" + std::to_string(serial), text));
    return text;
}

class CrashImageTest : public V1ToV2Fixture {
protected:
    // What a power cut at this moment leaves: the image as its file holds it now, mounted anew.
    std::string CutPower(const std::string& label) {
        const std::string copy = work.path() + label + ".img";
        fs::copy_file(image, copy, fs::copy_options::overwrite_existing);
        const std::string folder = work.path() + label + "/";
        if (!mounts.Mount(copy, folder))
            ADD_FAILURE() << "the copy of the image does not mount";
        return folder + "root/";
    }

    std::vector<std::string> Update(const std::string& gameRoot, const PublishedVersion& version) {
        std::vector<std::string> command = UpdateCommand(gameRoot, server.Url(version.ConfigPath()));
        command.push_back("--trusted-key");
        command.push_back(keyFile);
        return command;
    }

    void Publish(const PublishedVersion& version, std::uint64_t serial) {
        version.ServeOn(server);
        server.Serve(version.ConfigPath() + ".minisig", Route(Sign(version.config(), serial)));
    }

    PrivateMounts mounts;
    TestHttpServer server;
    const std::string image = work.path() + "disk.img";
    const std::string keyFile = work.path() + "publisher.pub";
};

TEST_F(CrashImageTest, APowerCutRightAfterARunLeavesEverythingRecordedOnTheDisk) {
    if (!mounts.Enter())
        GTEST_SKIP() << "no private mount namespace on this machine (needs mount rights)";
    if (!PrivateMounts::MakeImage(image, 100))
        GTEST_SKIP() << "cannot make an ext4 image here (truncate, mkfs.ext4)";
    // The journal commits every second instead of every five, so that a few seconds after a run
    // its renames and records are surely committed while the kernel may still hold file data back
    // (written back after 30 s): the window in which a record can vouch for bytes not yet on disk.
    if (!mounts.Mount(image, work.path() + "disk/", "loop,commit=1"))
        GTEST_SKIP() << "cannot loop-mount an ext4 image here";
    testsupport::WriteFileBytes(keyFile, testsupport::keys::kPublicKeyFile);
    const std::string live = work.path() + "disk/root/";

    const struct {
        const PublishedVersion* version;
        std::uint64_t serial;
        const char* label;
    } steps[] = {{&v1, 300, "after-install"}, {&v2, 400, "after-update"}};
    // When the power goes, counted from the end of the run: the image copied at once, then again
    // a few seconds later. The waiting is the scenario itself, not a wait for something.
    const struct {
        std::chrono::seconds delay;
        const char* label;
    } cuts[] = {{std::chrono::seconds(0), "-at-once"}, {std::chrono::seconds(3), "-3s-later"}};
    for (const auto& step : steps) {
        Publish(*step.version, step.serial);
        ChildOutcome run = RunToEnd(Update(live, *step.version));
        ASSERT_EQ(run.exitCode, kUpdateCurrent) << run.output;
        const auto ended = std::chrono::steady_clock::now();
        for (const auto& when : cuts) {
            const std::string label = std::string(step.label) + when.label;
            SCOPED_TRACE(label);
            std::this_thread::sleep_until(ended + when.delay);
            const std::string cut = CutPower(label);

            // Every name version.txt lists has its published bytes; the serial record is whole.
            EXPECT_FALSE(RecordedVersions(cut).empty());
            ExpectNothingWrongRecorded(cut, *step.version, {&v1});
            EXPECT_EQ(testsupport::ReadFileBytes(cut + "config_serial.txt"), std::to_string(step.serial) + "\n");
            ChildOutcome next = RunToEnd(Update(cut, *step.version));
            EXPECT_EQ(next.exitCode, kUpdateCurrent) << next.output;
            // The serial record is a signed root's own file, which ExpectInstalled does not know.
            fs::remove(cut + "config_serial.txt");
            ExpectInstalled(cut, *step.version);
        }
    }
}

}  // namespace
