/*
 * Tests CheckInstalledFiles, which hashes each listed file on one or two threads and compares it
 * with an expected lowercase MD5 hex tag. It returns one verdict per file, in input order. It also
 * reports progress through a callback with running counts and the indices of files newly found
 * damaged. The tests cover intact, damaged, truncated and missing files, with sizes either
 * measured or given up front. They also check many-file index bookkeeping, and a stop flag that
 * ends the threads early and leaves unfinished files Unchecked.
 */
#include "resources/InstalledFileCheck.h"

#include "base/Md5.h"
#include "platform/FileSystem.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>

namespace {

TEST(InstalledFileCheckTest, IntactDamagedTruncatedAndMissingFilesOnOneAndTwoThreads) {
    testsupport::TempFolder folder;
    std::string content(300000, 'q');
    // One byte differs from the rest, so the file is not a single repeated byte.
    content[1234] = 'z';
    std::string tag = Md5HexOfText(content);
    for (char& c : tag)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));  // the config's case
    std::string damaged = content;
    // The damaged copy differs only in its last byte, so only a full read can catch it.
    damaged[299999] = 'x';
    ASSERT_TRUE(platform::WriteWholeFile(folder.path() + "intact", content));
    ASSERT_TRUE(platform::WriteWholeFile(folder.path() + "damaged", damaged));
    ASSERT_TRUE(platform::WriteWholeFile(folder.path() + "truncated", content.substr(0, 1000)));
    ASSERT_TRUE(platform::WriteWholeFile(folder.path() + "intact2", content));
    // Indices 1 to 3 (damaged, truncated, missing) are the ones expected to be reported as
    // damaged.
    const std::vector<std::string> names = {"intact", "damaged", "truncated", "missing", "intact2"};
    // The sizes measured, or given as a config gives them: then the total is what the files should
    // hold, the missing and the truncated one included.
    for (const bool given : {false, true})
        for (unsigned threads : {1u, 2u}) {
            SCOPED_TRACE(std::string(given ? "sizes given" : "sizes measured") + ", threads " +
                         std::to_string(threads));
            std::vector<FileToCheck> files;
            for (const std::string& name : names)
                files.push_back({folder.path() + name, tag, given ? 300000 : 0});
            std::vector<std::size_t> reported;
            FileCheckCounts last;
            int ticks = 0;
            std::vector<FileVerdict> verdicts =
                CheckInstalledFiles(files, threads, std::chrono::milliseconds(5),
                                    [&](const FileCheckCounts& counts, const std::vector<std::size_t>& newlyDamaged) {
                                        // Indices are gathered across all callbacks; with two
                                        // threads they may arrive in any order, hence the sort
                                        // below.
                                        reported.insert(reported.end(), newlyDamaged.begin(), newlyDamaged.end());
                                        last = counts;
                                        ++ticks;
                                    });
            constexpr FileVerdict I = FileVerdict::Intact, D = FileVerdict::Damaged;
            EXPECT_EQ(verdicts, (std::vector<FileVerdict>{I, D, D, D, I})) << threads;
            std::sort(reported.begin(), reported.end());
            EXPECT_EQ(reported, (std::vector<std::size_t>{1, 2, 3})) << threads;
            EXPECT_GE(ticks, 1);
            EXPECT_EQ(last.fileCount, 5);
            EXPECT_EQ(last.filesChecked, 5);
            EXPECT_EQ(last.damaged, 3);
            // Given sizes: 5 × 300000 = 1500000. Measured: three 300000-byte files plus 1000 for
            // the truncated one and nothing for the missing one, which is 901000.
            EXPECT_EQ(last.totalBytes, given ? 5 * 300000 : 3 * 300000 + 1000);
            // Even with given sizes the missing and truncated files must count as fully hashed
            // once decided, or bytesHashed would fall short of totalBytes.
            EXPECT_EQ(last.bytesHashed, last.totalBytes);
        }
}

TEST(InstalledFileCheckTest, ManyFilesMeasuredAndHashedOnOneAndTwoThreads) {
    // More files than the threads take sizes for at once, missing ones in different stretches: each
    // verdict and the total must still belong to its own file.
    testsupport::TempFolder folder;
    std::vector<FileToCheck> files;
    std::vector<FileVerdict> expected;
    std::int64_t total = 0;
    // Each file holds i % 13 + 1 bytes (1 to 13) of one letter, so totals and hashes differ from
    // file to file.
    for (int i = 0; i < 700; ++i) {
        std::string name = folder.path() + "f" + std::to_string(i);
        std::string content(static_cast<std::size_t>(i % 13 + 1), static_cast<char>('a' + i % 26));
        // The missing files sit at the first, middle and last stretch of the list.
        bool missing = i == 3 || i == 300 || i == 699;
        if (!missing) {
            ASSERT_TRUE(platform::WriteWholeFile(name, content));
            total += static_cast<std::int64_t>(content.size());
        }
        // A missing file still gets a tag, so only its absence makes it damaged.
        files.push_back({name, Md5HexOfText(content)});
        expected.push_back(missing ? FileVerdict::Damaged : FileVerdict::Intact);
    }
    for (unsigned threads : {1u, 2u}) {
        FileCheckCounts last;
        std::vector<FileVerdict> verdicts =
            CheckInstalledFiles(files, threads, std::chrono::milliseconds(5),
                                [&](const FileCheckCounts& counts, const std::vector<std::size_t>&) { last = counts; });
        EXPECT_EQ(verdicts, expected) << threads;
        EXPECT_EQ(last.totalBytes, total) << threads;
        EXPECT_EQ(last.bytesHashed, total) << threads;
        EXPECT_EQ(last.damaged, 3) << threads;
    }
}

TEST(InstalledFileCheckTest, AStopEndsTheThreadsWithinAReadStepAndLeavesWhatTheyHadNotFinishedUnchecked) {
    testsupport::TempFolder folder;
    // A sparse file of 8 GiB: reading it all would take the threads many seconds.
    ASSERT_TRUE(platform::WriteWholeFile(folder.path() + "huge", ""));
    // 8 << 30 bytes, made by resizing an empty file, so it takes almost no disk space.
    std::filesystem::resize_file(folder.path() + "huge", std::uintmax_t{8} << 30);
    const std::string tag(32, '0');
    std::vector<FileToCheck> files = {{folder.path() + "missing", tag}, {folder.path() + "huge", tag}};
    for (unsigned threads : {1u, 2u}) {
        std::atomic<bool> stop{false};
        FileCheckCounts last;
        std::vector<FileVerdict> verdicts = CheckInstalledFiles(
            files, threads, std::chrono::milliseconds(5),
            [&](const FileCheckCounts& counts, const std::vector<std::size_t>&) {
                last = counts;
                // Stop is raised as soon as any bytes have been hashed, which is well before the
                // huge file could finish.
                if (counts.bytesHashed > 0)
                    stop = true;
            },
            &stop);
        // The flag must have been raised by the callback, not left false because the check
        // finished on its own.
        EXPECT_TRUE(stop.load()) << "the check ended before it was stopped";
        EXPECT_EQ(verdicts, (std::vector<FileVerdict>{FileVerdict::Damaged, FileVerdict::Unchecked})) << threads;
        // Under a quarter of the 8 GiB hashed shows the threads stopped soon after the flag, not
        // at the end of the file.
        EXPECT_LT(last.bytesHashed, last.totalBytes / 4) << threads;
        EXPECT_EQ(last.damaged, 1);
    }
}

}  // namespace
