// Links another local user (or a stray tool) planted below the game root where the updater keeps
// its own names: the staging folder, a worker's folder in it, the temporary name of a state file,
// a game file's parent folder. An update goes through the link's place, never through the link:
// the folder it points to, outside the root, keeps every file, staged-looking names included, and
// the update ends with v2 installed.
#include "FaultChild.h"
#include "InstallCheck.h"
#include "UpdaterCommands.h"
#include "V1ToV2Fixture.h"

#include "support/TestFolders.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace faults;
using testsupport::TestHttpServer;

namespace fs = std::filesystem;

class PlantedLinkTest : public V1ToV2Fixture {};

TEST_F(PlantedLinkTest, AnUpdateNeverWritesOrRemovesThroughALinkItDidNotMake) {
    const std::string outside = work.path() + "outside/";
    // What the folder outside the root holds: names the updater would stage, clean up or write.
    const std::map<std::string, std::string> sentinels = {
        {"sentinel.txt", "keep me\n"},
        {"4711-1", "looks staged\n"},
        {"w1/4711-2", "looks staged one level down\n"},
        {"arrivals.txt", "not an arrivals record\n"},
        {"ships.dat", "someone else's ships\n"},
    };
    const struct {
        const char* label;
        const char* link;    // below the root
        const char* target;  // below `outside`; "" for the folder itself
    } cases[] = {
        {"the staging folder", ".tolm-staging", ""},
        {"a worker's folder in the staging folder", ".tolm-staging/w1", ""},
        {"the temporary name of version.txt", "version.txt.new", "sentinel.txt"},
        {"the log of new files", ".tolm-staging/new-files.txt", "sentinel.txt"},
        {"a game file's parent folder", "game/data", ""},
    };
    TestHttpServer server;
    v2.ServeOn(server);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        InstallV1();
        fs::remove_all(outside);
        for (const auto& [name, content] : sentinels)
            testsupport::WriteFileBytes(outside + name, content);
        const fs::path link = root + c.link;
        fs::remove_all(link);
        fs::create_directories(link.parent_path());
        fs::create_symlink(outside + c.target, link);

        ChildOutcome outcome = RunToEnd(UpdateCommand(root, server.Url(v2.ConfigPath())));
        EXPECT_EQ(outcome.exitCode, kUpdateCurrent) << outcome.output;
        EXPECT_FALSE(fs::is_symlink(link)) << "the link is removed as a link";
        ExpectInstalled(root, v2);
        EXPECT_EQ(testsupport::SnapshotFiles(outside), sentinels);
    }
}

}  // namespace
