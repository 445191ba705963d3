// Files another program holds open without sharing, as virus scanners and indexers do for a
// moment: replacing or removing them is tried again until the holder lets go, for a few seconds.
#include "platform/FileSystem.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// Opens `path` for reading with no sharing at all, as a scanner does, until Release.
class HeldOpen {
public:
    explicit HeldOpen(const std::string& path)
        : handle_(::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldOpen() { Release(); }
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (held())
            ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

struct Replacement {
    const char* name;
    std::function<bool(const std::string& staged, const std::string& target)> run;
    const char* expected;  // the target's content afterwards; nullptr: removed
};

const Replacement kReplacements[] = {
    {"rename",
     [](const std::string& staged, const std::string& target) { return platform::RenameFile(staged, target); }, "new"},
    {"atomic write",
     [](const std::string&, const std::string& target) { return platform::WriteFileAtomically(target, "written"); },
     "written"},
    {"remove", [](const std::string&, const std::string& target) { return platform::RemoveFile(target); }, nullptr},
};

std::string Written(const std::string& path, const std::string& bytes) {
    WriteFileBytes(path, bytes);
    return path;
}

// A target "old" held by a scanner, and a staged "new" beside it.
struct HeldTarget {
    TempFolder temp;
    const std::string target = Written(temp.path() + "game.pak", "old");
    const std::string staged = Written(temp.path() + "staged", "new");
    HeldOpen scanner{target};
};

TEST(Win32HeldFileTest, AHolderThatLetsGoSoonOnlyDelaysTheReplacement) {
    for (const Replacement& replacement : kReplacements) {
        SCOPED_TRACE(replacement.name);
        HeldTarget files;
        ASSERT_TRUE(files.scanner.held());
        // The scanner's look at the file takes a third of a second.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            files.scanner.Release();
        });
        const bool done = replacement.run(files.staged, files.target);
        release.join();
        EXPECT_TRUE(done) << platform::LastErrorCode();
        if (replacement.expected)
            EXPECT_EQ(ReadFileBytes(files.target), replacement.expected);
        else
            EXPECT_FALSE(platform::FileExists(files.target));
    }
}

TEST(Win32HeldFileTest, AHolderThatStaysFailsTheReplacementWithTheSystemsReasonAndKeepsBothFiles) {
    for (const Replacement& replacement : kReplacements) {
        SCOPED_TRACE(replacement.name);
        HeldTarget files;
        ASSERT_TRUE(files.scanner.held());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(replacement.run(files.staged, files.target));
        const auto waited = std::chrono::steady_clock::now() - start;
        // Denied access or a sharing violation, as the trace line will name it.
        const int error = platform::LastErrorCode();
        EXPECT_TRUE(error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) << error;
        EXPECT_GE(waited, std::chrono::milliseconds(2500)) << "it was tried again for a few seconds";
        files.scanner.Release();
        EXPECT_EQ(ReadFileBytes(files.target), "old");
        EXPECT_EQ(ReadFileBytes(files.staged), "new");
        EXPECT_FALSE(platform::FileExists(files.target + ".new")) << "no temporary file is left";
    }
}

TEST(Win32HeldFileTest, OtherFailuresAreNotWaitedFor) {
    TempFolder temp;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::RenameFile(temp.path() + "missing", temp.path() + "target"));
    EXPECT_EQ(platform::LastErrorCode(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(platform::RemoveFile(temp.path() + "missing"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
