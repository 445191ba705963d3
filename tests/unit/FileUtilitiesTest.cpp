/*
 * Exercises the file helpers against temporary folders: path splitting, folder creation, text and
 * raw reads and writes, exact content comparison, execute permission for programs, deletion,
 * writability probing, version markers, empty-folder cleanup and the default install location.
 * Each test builds its own TempFolder and checks the return value, what an out parameter holds on
 * failure, and what is left on disk.
 */
#include "base/FileUtilities.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

using testsupport::PathExists;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// A trailing slash is ignored, so /a/ gives /a; a path with no slash fails and leaves folder as it
// was.
TEST(FileUtilitiesTest, ParentFolder) {
    std::string folder = "unchanged";
    EXPECT_TRUE(ParentFolder("/a/b.txt", folder));
    EXPECT_EQ(folder, "/a");
    EXPECT_TRUE(ParentFolder("/a/", folder));
    EXPECT_EQ(folder, "/a");
    folder = "unchanged";
    EXPECT_FALSE(ParentFolder("b.txt", folder));
    EXPECT_EQ(folder, "unchanged");
}

// The result is true only when some folder was created, so both an existing chain and a blocked
// one return false.
TEST(FileUtilitiesTest, CreateFolderChainReportsTheLastCreation) {
    TempFolder temp;
    EXPECT_FALSE(CreateFolderChain(temp.path()));  // everything exists: nothing created
    EXPECT_TRUE(CreateFolderChain(temp.path() + "x/y"));
    EXPECT_TRUE(PathExists(temp.path() + "x/y/"));
    EXPECT_FALSE(CreateFolderChain(temp.path() + "x/y/"));
    // A regular file where a folder must go: the chain cannot be made.
    WriteFileBytes(temp.path() + "blocked", "file");
    EXPECT_FALSE(CreateFolderChain(temp.path() + "blocked/inner/"));
    EXPECT_FALSE(PathExists(temp.path() + "blocked/inner"));
}

// A missing file returns false and leaves text unchanged; a leading byte-order mark is dropped, an
// invalid byte becomes "?" while a valid multibyte sequence stays, and a folder or an empty path
// fails.
TEST(FileUtilitiesTest, ReadTextFileDropsByteOrderMarkAndReplacesInvalidBytes) {
    TempFolder temp;
    std::string text = "unchanged";
    EXPECT_FALSE(ReadTextFile(temp.path() + "missing", text));
    EXPECT_EQ(text, "unchanged");
    WriteFileBytes(temp.path() + "bom",
                   "\xEF\xBB\xBF"
                   "abc");
    ASSERT_TRUE(ReadTextFile(temp.path() + "bom", text));
    EXPECT_EQ(text, "abc");
    WriteFileBytes(temp.path() + "plain", "abc");
    ASSERT_TRUE(ReadTextFile(temp.path() + "plain", text));
    EXPECT_EQ(text, "abc");
    WriteFileBytes(temp.path() + "bad", "a\xFF\xE4\xB8\xAD");
    ASSERT_TRUE(ReadTextFile(temp.path() + "bad", text));
    EXPECT_EQ(text, "a?\xE4\xB8\xAD");
    EXPECT_FALSE(ReadTextFile(temp.path(), text));  // a folder is not a file
    std::string bytes;
    EXPECT_FALSE(ReadRawFile("", bytes));
}

TEST(FileUtilitiesTest, FileHoldsExactlyComparesEveryByteAndTheLength) {
    TempFolder temp;
    // Larger than one read block, so a difference past the first block counts too.
    const std::string big(200 * 1024, 'x');
    std::string bigLate = big;
    bigLate[150 * 1024] = 'y';
    struct Case {
        const char* what;
        std::string stored;
        std::string expected;
        bool holds;
    } cases[] = {
        {"same", "abc", "abc", true},
        {"both empty", "", "", true},
        {"file shorter", "ab", "abc", false},
        {"file longer", "abcd", "abc", false},
        {"one byte differs", "abd", "abc", false},
        {"large and same", big, big, true},
        {"large, differs in a later block", bigLate, big, false},
        {"large, one byte longer", big + "x", big, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(temp.path() + "f", c.stored);
        EXPECT_EQ(FileHoldsExactly(temp.path() + "f", c.expected), c.holds);
    }
    // A missing file fails even against empty content, so "both empty" needs the file to exist; an
    // empty path fails too.
    EXPECT_FALSE(FileHoldsExactly(temp.path() + "missing", ""));
    EXPECT_FALSE(FileHoldsExactly("", ""));
}

// WriteRawFile makes the missing folders and truncates old content; ReplaceFileContent leaves no
// .new file behind; both fail when a regular file stands where a folder must go.
TEST(FileUtilitiesTest, WritesCreateFoldersAndReplaceContent) {
    TempFolder temp;
    std::string path = temp.path() + "new/folder/file.txt";
    ASSERT_TRUE(WriteRawFile(path, "long old content"));
    ASSERT_TRUE(WriteRawFile(path, "\xE4\xB8\xAD"));
    EXPECT_EQ(ReadFileBytes(path), "\xE4\xB8\xAD");  // no byte-order mark, old content gone
    ASSERT_TRUE(ReplaceFileContent(temp.path() + "other/atomic.txt", "one"));
    ASSERT_TRUE(ReplaceFileContent(temp.path() + "other/atomic.txt", "two"));
    EXPECT_EQ(ReadFileBytes(temp.path() + "other/atomic.txt"), "two");
    EXPECT_FALSE(PathExists(temp.path() + "other/atomic.txt.new"));
    WriteFileBytes(temp.path() + "blocked", "file");
    EXPECT_FALSE(WriteRawFile(temp.path() + "blocked/x.txt", "data"));
    EXPECT_FALSE(ReplaceFileContent(temp.path() + "blocked/x.txt", "data"));
}

TEST(FileUtilitiesTest, ProgramsBecomeExecutableOtherFilesDoNot) {
    TempFolder temp;
    // The mode follows the content: an ELF header start or a #! line gives 0755, and other
    // content, empty included, gives 0644.
    const std::pair<std::string, mode_t> cases[] = {{"\x7f"
                                                     "ELF\x02\x01",
                                                     0755},
                                                    {"#!/bin/sh\n", 0755},
                                                    {"plain data", 0644},
                                                    {"", 0644}};
    for (const auto& [content, mode] : cases) {
        std::string path = temp.path() + "f";
        ASSERT_TRUE(WriteRawFile(path, content));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // Only the permission bits are compared.
        EXPECT_EQ(info.st_mode & 0777, mode) << content;
    }
}

TEST(FileUtilitiesTest, DeleteFileIfExists) {
    TempFolder temp;
    // False means there was nothing to delete.
    EXPECT_FALSE(DeleteFileIfExists(temp.path() + "missing"));
    WriteFileBytes(temp.path() + "there", "x");
    EXPECT_TRUE(DeleteFileIfExists(temp.path() + "there"));
    EXPECT_FALSE(PathExists(temp.path() + "there"));
}

TEST(FileUtilitiesTest, IsFolderWritable) {
    TempFolder temp;
    // The folder chain is created for the probe, and the probe file launcher_test.txt does not
    // remain.
    EXPECT_TRUE(IsFolderWritable(temp.path() + "made/here/"));
    EXPECT_TRUE(PathExists(temp.path() + "made/here"));
    EXPECT_FALSE(PathExists(temp.path() + "made/here/launcher_test.txt"));
    WriteFileBytes(temp.path() + "file", "x");
    EXPECT_FALSE(IsFolderWritable(temp.path() + "file/sub/"));
    // The probe's own name taken by a folder: it cannot be written, and nothing is left behind.
    testsupport::WriteFileBytes(temp.path() + "busy/launcher_test.txt/keep", "x");
    EXPECT_FALSE(IsFolderWritable(temp.path() + "busy/"));
    EXPECT_EQ(ReadFileBytes(temp.path() + "busy/launcher_test.txt/keep"), "x");
}

// A missing file fails; a file without a marker succeeds yet leaves version untouched.
TEST(FileUtilitiesTest, FileVersionFromMarker) {
    TempFolder temp;
    FileVersion version{9, 9, 9, 9};
    EXPECT_FALSE(GetFileVersion(temp.path() + "missing", version));
    WriteFileBytes(temp.path() + "plain", "no marker in here");
    EXPECT_TRUE(GetFileVersion(temp.path() + "plain", version));
    EXPECT_EQ(version.major, 9);  // untouched
    WriteFileBytes(temp.path() + "marked",
                   "\x7f"
                   "ELF..." +
                       FileVersionMarker({1, 2, 3, 65535}) + "...");
    ASSERT_TRUE(GetFileVersion(temp.path() + "marked", version));
    EXPECT_EQ(version.major, 1);
    EXPECT_EQ(version.minor, 2);
    EXPECT_EQ(version.build, 3);
    EXPECT_EQ(version.revision, 65535);
    // A marker cut short and followed by another byte makes the read fail.
    WriteFileBytes(temp.path() + "broken", FileVersionMarker({1, 2, 3, 4}).substr(0, 22) + "x");
    EXPECT_FALSE(GetFileVersion(temp.path() + "broken", version));
}

// Nested empty folders go while a folder holding a file stays; once the last file is gone the
// given folder itself is removed, with or without a trailing slash.
TEST(FileUtilitiesTest, RemoveEmptyFoldersKeepsEveryFile) {
    TempFolder temp;
    std::filesystem::create_directories(temp.path() + "stage/a/b/c");
    std::filesystem::create_directories(temp.path() + "stage/d");
    WriteFileBytes(temp.path() + "stage/d/keep.txt", "x");
    RemoveEmptyFolders(temp.path() + "stage/");
    EXPECT_FALSE(PathExists(temp.path() + "stage/a"));
    EXPECT_EQ(ReadFileBytes(temp.path() + "stage/d/keep.txt"), "x");
    std::filesystem::remove(temp.path() + "stage/d/keep.txt");
    RemoveEmptyFolders(temp.path() + "stage");
    EXPECT_FALSE(PathExists(temp.path() + "stage"));
}

// The result is the HOME folder; when HOME names a folder that does not exist, the call fails and
// clears drive.
TEST(FileUtilitiesTest, DefaultInstallDriveIsTheHomeFolder) {
    testsupport::IsolatedHome home;
    std::string drive = "stale";
    ASSERT_TRUE(DefaultInstallDrive(drive));
    EXPECT_EQ(drive, home.home());
    home.environment().Set("HOME", home.home() + "does-not-exist");
    EXPECT_FALSE(DefaultInstallDrive(drive));
    EXPECT_EQ(drive, "");
}

}  // namespace
