/*
 * Tests recovery after a run was killed while it placed new files. It builds a staging folder
 * holding an arrivals log and a list of new files, and a game folder holding those files plus a
 * link leading outside. It then runs InterruptedRunRecovery once. It checks which files survive,
 * that nothing is deleted through the link, the record text written from the configured resources
 * and the vouched arrivals, and that the staging folder is removed.
 */
#include "resources/InterruptedRunRecovery.h"

#include "resources/ManifestFormat.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

namespace {

using testsupport::PathExists;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// A run killed while it wrote new files where they belong: the next start keeps those an arrival
// line vouches for and those a record names, and removes the rest, without following a link
// planted meanwhile.
TEST(InterruptedRunRecoveryTest, NewFilesNoPlacementVouchesForAreRemoved) {
    testsupport::TempFolder work;
    const std::string root = work.path() + "root/";
    const std::string game = root + "game/";
    const std::string staging = root + kStagingFolderName + "/";
    const std::string outside = work.path() + "outside/";
    // Each arrival line is a tag field (empty or a staging reference), a tab, then name=md5 and
    // CRLF.
    WriteFileBytes(staging + kArrivalsFileName,
                   "\tships\\cruiser.mdl=aaa\r\n"       // made in place, written down
                   "w1/7-1\tsound\\calm.ogg=bbb\r\n");  // staged and renamed
    // The last name, "cut", has no line break, so it counts as never noted and its file stays.
    WriteFileBytes(staging + kNewFilesFileName,
                   "ships\\cruiser.mdl\r\nmovie\\intro.bik\r\nsound\\calm.ogg\r\nlinked\\x.dat\r\n"
                   "maps\r\nreadme.txt\r\ncut");
    WriteFileBytes(game + "ships/cruiser.mdl", "whole");
    WriteFileBytes(game + "movie/intro.bik", "half of it");
    WriteFileBytes(game + "sound/calm.ogg", "renamed");
    // "maps" is noted, but at that name a folder stands, and the folder is expected to be kept.
    WriteFileBytes(game + "maps/north.map", "a folder stands at a noted name");
    WriteFileBytes(game + "cut", "its line was cut short: never noted");
    WriteFileBytes(game + "readme.txt", "recorded");
    WriteFileBytes(outside + "x.dat", "sentinel");
    // "linked" points outside, and linked\x.dat is noted, so recovery must not delete through the
    // link.
    std::filesystem::create_symlink(outside, game + "linked");

    std::mutex lock;
    ResoureConfigMap resources;
    ResoureConfigInfo readme;
    readme.name = "readme.txt";
    readme.md5 = "ddd";
    // readme.txt is in the resources, so its file is kept and its md5 ddd goes into the record.
    resources[readme.name] = readme;
    RecordTexts texts;
    InterruptedRunRecovery(lock, resources, texts, root, game, staging).Run();

    EXPECT_EQ(ReadFileBytes(game + "ships/cruiser.mdl"), "whole");
    EXPECT_FALSE(PathExists(game + "movie/intro.bik"));
    EXPECT_EQ(ReadFileBytes(game + "sound/calm.ogg"), "renamed");
    EXPECT_EQ(ReadFileBytes(outside + "x.dat"), "sentinel");
    EXPECT_TRUE(PathExists(game + "maps/north.map"));
    EXPECT_TRUE(PathExists(game + "cut"));
    EXPECT_EQ(ReadFileBytes(game + "readme.txt"), "recorded");
    // The record combines resources and arrivals sorted by name, one name=md5 line each with CRLF.
    EXPECT_EQ(ReadFileBytes(root + kVersionFileName),
              "readme.txt=ddd\r\nships\\cruiser.mdl=aaa\r\nsound\\calm.ogg=bbb\r\n");
    EXPECT_FALSE(PathExists(staging)) << "the log goes with the record";
}

}  // namespace
