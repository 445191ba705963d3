// The staging folder's resume folder: parts and checkpoints outlive a clean-up, are pruned by key,
// and nothing is ever followed through a link standing where they belong.
#include "resources/StagingFolder.h"

#include "download/FileCheckpoint.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::PathExists;
using testsupport::WriteFileBytes;

// Each test gets a fresh temporary folder, with the staging folder inside it and the resume folder
// inside that. Both paths end in a slash so file names can be appended directly.
class StagingFolderTest : public ::testing::Test {
protected:
    testsupport::TempFolder work;
    const std::string staging = work.path() + ".tolm-staging/";
    const std::string resume = staging + kResumeFolderName + "/";
    // Part and checkpoint names are built from these keys, so the tests hold whatever KeyOf
    // returns for a path.
    const std::string ocean = FileCheckpoint::KeyOf("maps\\ocean.map");
    const std::string river = FileCheckpoint::KeyOf("maps\\river.map");
};

TEST_F(StagingFolderTest, PartsAreListedAndPrunedByKeyAndOtherNamesAreLeftAlone) {
    for (const std::string& name : {ocean + ".part", ocean + ".ckpt", river + ".part", river + ".ckpt",
                                    river + ".ckpt.new", std::string("notes.txt")})
        WriteFileBytes(resume + name, "x");
    const StagingFolder folder(staging);
    // The listing is sorted before it is compared because its order is not fixed. It holds the
    // five part and checkpoint names and leaves notes.txt out.
    std::vector<std::string> names = folder.PartFileNames();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {ocean + ".part", ocean + ".ckpt", river + ".part", river + ".ckpt",
                                         river + ".ckpt.new"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    // Pruning keeps the files of each key it is given and deletes the other parts and checkpoints,
    // including a leftover .ckpt.new.
    folder.PruneParts({ocean});
    EXPECT_TRUE(PathExists(resume + ocean + ".part"));
    EXPECT_TRUE(PathExists(resume + ocean + ".ckpt"));
    EXPECT_FALSE(PathExists(resume + river + ".part"));
    EXPECT_FALSE(PathExists(resume + river + ".ckpt"));
    EXPECT_FALSE(PathExists(resume + river + ".ckpt.new"));
    EXPECT_TRUE(PathExists(resume + "notes.txt")) << "not a name of ours";
}

TEST_F(StagingFolderTest, ACleanUpKeepsPartsAndRemovesTheResumeFolderOnceEmpty) {
    WriteFileBytes(resume + ocean + ".part", "half");
    WriteFileBytes(staging + "w1/4711-9", "staged");
    const StagingFolder folder(staging);
    // Clean removes a worker's folder but keeps the resume folder while it still holds a part.
    folder.Clean();
    EXPECT_FALSE(PathExists(staging + "w1")) << "a worker's leftovers go";
    EXPECT_TRUE(PathExists(resume + ocean + ".part")) << "a part waits for the next resource run";

    // An empty key list prunes every part, so the next Clean finds the resume folder empty and
    // removes the whole staging folder.
    folder.PruneParts({});
    folder.Clean();
    EXPECT_FALSE(PathExists(staging)) << "nothing of ours is left";
}

TEST_F(StagingFolderTest, ALinkWhereTheResumeFolderBelongsIsRemovedNeverFollowed) {
    const std::string elsewhere = work.path() + "elsewhere/";
    WriteFileBytes(elsewhere + ocean + ".part", "someone else's");
    std::filesystem::create_directories(staging);
    // The trailing slash is cut so the path names the link itself, which points at a folder
    // holding a part named like ours.
    std::filesystem::create_directory_symlink(elsewhere, resume.substr(0, resume.size() - 1));
    const StagingFolder folder(staging);
    // Neither listing nor pruning goes through the link, and Clean removes only the link, leaving
    // the file behind it.
    EXPECT_TRUE(folder.PartFileNames().empty());
    folder.PruneParts({});
    EXPECT_TRUE(PathExists(elsewhere + ocean + ".part"));

    folder.Clean();
    EXPECT_FALSE(std::filesystem::is_symlink(resume.substr(0, resume.size() - 1)));
    EXPECT_FALSE(PathExists(staging));
    EXPECT_TRUE(PathExists(elsewhere + ocean + ".part"));
}

}  // namespace
