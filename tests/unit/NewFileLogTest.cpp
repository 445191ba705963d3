/*
 * Tests NewFileLog, which writes each noted name to a text file at once, one per line, and reads
 * the names back. Open must succeed before Note accepts a name, and opening the path again empties
 * the file.
 */
#include "download/NewFileLog.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(NewFileLogTest, NotedNamesAreReadBackAndALineCutShortIsNot) {
    testsupport::TempFolder folder;
    const std::string path = folder.path() + "new-files.txt";
    NewFileLog log;
    ASSERT_TRUE(log.Open(path));
    EXPECT_TRUE(log.Note("maps\\north.map"));
    EXPECT_TRUE(log.Note("ships\\cruiser.mdl"));
    // Each name is with the system as soon as it is noted, before any file is made.
    const std::string text = testsupport::ReadFileBytes(path);
    EXPECT_EQ(NewFileLog::ReadNames(text), (Names{"maps\\north.map", "ships\\cruiser.mdl"}));
    // Text appended without a line end is read as a write cut off mid-name and is not returned.
    EXPECT_EQ(NewFileLog::ReadNames(text + "sound\\ca"), (Names{"maps\\north.map", "ships\\cruiser.mdl"}));
    EXPECT_EQ(NewFileLog::ReadNames(""), Names{});

    // A new run starts an empty log.
    ASSERT_TRUE(log.Open(path));
    EXPECT_EQ(testsupport::ReadFileBytes(path), "");
}

TEST(NewFileLogTest, ALogThatCannotBeWrittenRefusesEveryName) {
    testsupport::TempFolder folder;
    NewFileLog never;
    EXPECT_FALSE(never.Note("maps\\north.map")) << "not opened";
    testsupport::WriteFileBytes(folder.path() + "file", "a file where a folder must be");
    NewFileLog blocked;
    // The path runs through a regular file as though it were a folder, so Open fails, and Note
    // refuses afterwards.
    EXPECT_FALSE(blocked.Open(folder.path() + "file/new-files.txt"));
    EXPECT_FALSE(blocked.Note("maps\\north.map"));
}

}  // namespace
