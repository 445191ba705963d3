// Native Windows paths through the core: backslashes, drive letters and the product's own names.
#include "base/FileUtilities.h"
#include "base/SafePath.h"
#include "platform/DiskSpace.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "shell/GameProcessContract.h"
#include "shell/InstallLocations.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

// Each helper appends its fixed name to a root that already ends in a backslash, so the expected
// paths show no separator added between root and name, and the game folder keeps its own trailing
// backslash.
TEST(Win32PathsTest, ProgramsBelowTheRootHaveTheirWindowsNames) {
    EXPECT_EQ(GameFolder("C:\\QRVO\\Tolm\\"), "C:\\QRVO\\Tolm\\game\\");
    EXPECT_EQ(GameExecutablePath("C:\\QRVO\\Tolm\\"), "C:\\QRVO\\Tolm\\game\\qrvo_game.exe");
    EXPECT_EQ(LauncherExecutablePath("D:\\Games\\Tolm\\"), "D:\\Games\\Tolm\\Tolmqrvo.exe");
}

TEST(Win32PathsTest, TheGameReadsTheLaunchersPathWithForwardSlashes) {
    // The launcher path has its backslashes turned into forward slashes and its space into %20, so
    // the ENTRANCE value holds no blank among the space-separated parameters; the other four
    // values pass through unchanged, in the order given.
    EXPECT_EQ(FormatLaunchParameters("C:\\Program Files\\Tolm\\Tolmqrvo.exe", "ABC", "HASH", "TE9HSU4=", "1"),
              "ENTRANCE=C:/Program%20Files/Tolm/Tolmqrvo.exe DEVICE_ID=ABC RESOURCE_HASH=HASH LOGIN_DATA=TE9HSU4= "
              "PLATFORM=1");
}

TEST(Win32PathsTest, ResourceNamesBecomeBackslashPathsAndDriveNamesAreRefused) {
    // Each case gives a resource name, whether it must be accepted, and the full path expected
    // when it is.
    const struct {
        const char* name;
        bool safe;
        const char* path;
    } cases[] = {
        {"bin\\tool.dll", true, "C:\\QRVO\\Tolm\\bin\\tool.dll"},
        {"bin/sub\\a.txt", true, "C:\\QRVO\\Tolm\\bin\\sub\\a.txt"},
        {"C:\\Windows\\evil.dll", false, ""},
        {"d:relative.dll", false, ""},
        {"\\\\server\\share\\x", false, ""},
        {"\\rooted", false, ""},
        {"bin\\..\\..\\x", false, ""},
    };
    // Names that mix '/' and '\' resolve to all-backslash paths under the root. Drive-qualified,
    // UNC and rooted names are refused, and so is "bin\..\..\x", which climbs one level above the
    // root.
    for (const auto& c : cases) {
        // The sentinel shows that a refused name must leave the output string as it was.
        std::string path = "unchanged";
        EXPECT_EQ(ResolveResourcePath("C:\\QRVO\\Tolm\\", c.name, path), c.safe) << c.name;
        EXPECT_EQ(path, c.safe ? c.path : "unchanged") << c.name;
    }
    std::string parent;
    // The parent of a file path is expected without a trailing backslash, unlike the folder
    // helpers above.
    ASSERT_TRUE(ParentFolder("C:\\QRVO\\Tolm\\game\\qrvo_game.exe", parent));
    EXPECT_EQ(parent, "C:\\QRVO\\Tolm\\game");
}

TEST(Win32PathsTest, FolderChainsAndFixedFoldersOnADrive) {
    testsupport::TempFolder temp;
    // Characters one and two being ":\" means the temporary folder starts with a drive letter, as
    // in "C:\...".
    ASSERT_EQ(temp.path().substr(1, 2), ":\\");  // a drive path, as the system gives it
    const std::string deep = temp.path() + "\xE4\xB8\xAD\xE6\x96\x87\\with space\\c\\";
    ASSERT_TRUE(CreateFolderChain(deep));
    EXPECT_TRUE(platform::FolderExists(deep));
    // A stored game root deeper than the drive's root is accepted: the drive type is the root's.
    EXPECT_TRUE(platform::IsExistingFixedFolder(deep));
    // A relative path and a folder that does not exist are both expected to fail the check.
    EXPECT_FALSE(platform::IsExistingFixedFolder("relative\\folder"));
    EXPECT_FALSE(platform::IsExistingFixedFolder(temp.path() + "missing\\"));
    // Only the top of the chain is named: the innermost folder is empty, so every level up to and
    // including the named one is expected to go.
    RemoveEmptyFolders(temp.path() + "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_FALSE(platform::FolderExists(temp.path() + "\xE4\xB8\xAD\xE6\x96\x87"));
}

// Wine takes plain paths of any length, Windows only up to 260 characters without the long-path
// policy: what this shows under wine is that the extended form the calls use there is right.
TEST(Win32PathsTest, RootsAndNamesPastTwoHundredSixtyCharactersWork) {
    testsupport::TempFolder temp;
    std::string root = temp.path();
    // Folders of about fifteen characters are added until the root reaches 240. After
    // "game\data\", the next folder and a 44-character name, the file path passes 300, which the
    // assertion below checks.
    for (int i = 0; root.size() < 240; ++i)
        root += "deep-folder-" + std::to_string(i) + "\\";
    const std::string folder = root + "game\\data\\\xE9\x9F\xB3\xE4\xB9\x90\\";  // 音乐
    const std::string name = folder + std::string(40, 'n') + ".ogg";
    ASSERT_GT(name.size(), 300u);
    ASSERT_TRUE(CreateFolderChain(folder));
    EXPECT_TRUE(platform::FolderExists(folder));
    EXPECT_TRUE(platform::IsExistingFixedFolder(root));

    // The file is written under a short name and then renamed onto the long one, so both creation
    // and rename are tried past the limit.
    platform::File staged;
    ASSERT_TRUE(staged.CreateForWrite(folder + "staged"));
    ASSERT_TRUE(staged.Write("sound", 5));
    ASSERT_TRUE(staged.Close());
    ASSERT_TRUE(platform::RenameFile(folder + "staged", name));
    EXPECT_TRUE(platform::FileExists(name));
    EXPECT_EQ(platform::FileSize(name), 5);
    std::string bytes;
    // "." and ".." and forward slashes resolve as in short paths.
    ASSERT_TRUE(platform::ReadWholeFile(folder + "x\\..\\.\\" + std::string(40, 'n') + ".ogg", bytes));
    EXPECT_EQ(bytes, "sound");
    ASSERT_TRUE(
        platform::ReadWholeFile(root + "game/data/\xE9\x9F\xB3\xE4\xB9\x90/" + std::string(40, 'n') + ".ogg", bytes));
    EXPECT_EQ(bytes, "sound");
    platform::File reader;
    ASSERT_TRUE(reader.OpenForRead(name));
    char buffer[8] = {};
    // Read is expected to return the five bytes held, though the buffer has room for eight.
    EXPECT_EQ(reader.Read(buffer, sizeof(buffer)), 5);
    reader.Close();
    // Reading back "\r\n" unchanged shows that neither call translates line ends.
    ASSERT_TRUE(ReplaceFileContent(root + "version.txt", "a=1\r\n"));
    ASSERT_TRUE(ReadRawFile(root + "version.txt", bytes));
    EXPECT_EQ(bytes, "a=1\r\n");
    std::vector<std::string> names;
    ASSERT_TRUE(platform::ListFolderFiles(folder, names));
    EXPECT_EQ(names, std::vector<std::string>{std::string(40, 'n') + ".ogg"});

    std::uint64_t free = 0;
    std::string drive;
    // The folder was never created, yet the free space is still expected to be found, with the
    // drive reported as the first three characters of the path, such as "C:\".
    ASSERT_TRUE(platform::FreeDiskSpace(folder + "not\\made\\", free, drive));
    EXPECT_EQ(drive, temp.path().substr(0, 3)) << "the drive as the player reads it";

    EXPECT_TRUE(platform::RemoveFile(name));
    EXPECT_TRUE(platform::RemoveFile(root + "version.txt"));
    RemoveEmptyFolders(temp.path() + "deep-folder-0");
    EXPECT_FALSE(platform::FolderExists(temp.path() + "deep-folder-0"));
}

// ApplicationDataFolder has no trailing backslash, so the user data directory adds one before its
// fixed names and another at the end.
TEST(Win32PathsTest, InstallLocationsUseApplicationDataAndDriveC) {
    std::string drive;
    ASSERT_TRUE(DefaultInstallDrive(drive));
    EXPECT_EQ(drive, "C:\\");
    std::string appData = platform::ApplicationDataFolder();
    ASSERT_FALSE(appData.empty());
    EXPECT_NE(appData.back(), '\\');
    EXPECT_EQ(GetUserDataDirectory(), appData + "\\QRVO_PC\\Tolm\\");
    EXPECT_TRUE(platform::FolderExists(appData + "\\QRVO_PC\\Tolm"));
}

}  // namespace
