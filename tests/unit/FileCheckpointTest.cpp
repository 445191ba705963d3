/*
 * Checks that a FileCheckpoint's text form reads back every field, the MD5 state included, and
 * that Parse refuses a cut, altered or inconsistent text; it also checks that its file names
 * derive from a 32-character key of the file name.
 */
#include "download/FileCheckpoint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The values agree with each other: output equals the bytes fed to md5, memberOutput does not pass
// output, and bits stays below 8.
FileCheckpoint Sample() {
    DownloadTaskInfo task;
    task.name = "maps\\ocean.map";
    task.md5 = "0123456789abcdef0123456789abcdef";
    task.packageDir = "big";
    task.offset = 4096;
    task.length = 40000000;
    FileCheckpoint checkpoint;
    checkpoint.task = FileCheckpoint::TaskLine(task);
    const std::string output(70001, 'o');
    Md5Update(checkpoint.md5, output.data(), output.size());
    checkpoint.output = output.size();
    checkpoint.point.input = 52345;
    checkpoint.point.bits = 5;
    checkpoint.point.lastByte = 0xA7;
    checkpoint.point.crc = 0xDEADBEEF;
    checkpoint.point.memberOutput = 70001;
    return checkpoint;
}

TEST(FileCheckpointTest, WhatIsWrittenReadsBackAndNothingElseDoes) {
    const FileCheckpoint written = Sample();
    const std::string text = written.Serialize();
    FileCheckpoint read;
    ASSERT_TRUE(FileCheckpoint::Parse(text, read));
    EXPECT_EQ(read.task, written.task);
    EXPECT_EQ(read.output, written.output);
    EXPECT_EQ(read.point.input, written.point.input);
    EXPECT_EQ(read.point.bits, written.point.bits);
    EXPECT_EQ(read.point.lastByte, written.point.lastByte);
    EXPECT_EQ(read.point.crc, written.point.crc);
    EXPECT_EQ(read.point.memberOutput, written.point.memberOutput);
    // The digest state is compared through its saved form.
    EXPECT_EQ(SaveMd5State(read.md5), SaveMd5State(written.md5));

    // Returns text with the first occurrence of from replaced by to.
    auto replaced = [&text](const std::string& from, const std::string& to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    // Each text must be refused: a line cut two characters after "crc=", a changed format line,
    // bytes after the end line, and values that break the agreements Sample keeps.
    const struct {
        const char* label;
        std::string text;
    } refused[] = {
        {"cut before its end line", text.substr(0, text.rfind("end="))},
        {"cut inside a line", text.substr(0, text.find("crc=") + 6)},
        {"another format", replaced("tolm-checkpoint 1", "tolm-checkpoint 2")},
        {"more after the end", text + "x\n"},
        {"an output the digest did not count", replaced("output=70001", "output=70002")},
        {"more bits than a byte has", replaced("bits=5", "bits=8")},
        {"a member longer than the output", replaced("member=70001", "member=70002")},
        {"a number that is none", replaced("input=52345", "input=-1")},
        {"empty", ""},
    };
    for (const auto& r : refused) {
        FileCheckpoint ignored;
        EXPECT_FALSE(FileCheckpoint::Parse(r.text, ignored)) << r.label;
    }
}

// KeyOf is 32 characters and tells names apart by case; both paths are the folder with the key and
// an extension appended.
TEST(FileCheckpointTest, ItsFilesAreNamedAfterTheFileAndKnownByTheirNames) {
    const std::string key = FileCheckpoint::KeyOf("maps\\ocean.map");
    EXPECT_EQ(key.size(), 32u);
    EXPECT_NE(key, FileCheckpoint::KeyOf("maps\\Ocean.map"));
    EXPECT_EQ(FileCheckpoint::PartPath("/r/.tolm-staging/resume/", "maps\\ocean.map"),
              "/r/.tolm-staging/resume/" + key + ".part");
    EXPECT_EQ(FileCheckpoint::CheckpointPath("/r/.tolm-staging/resume/", "maps\\ocean.map"),
              "/r/.tolm-staging/resume/" + key + ".ckpt");
    // Only the full key followed by .part, .ckpt or .ckpt.new counts as own, and then the key is
    // handed back; .part.new, an upper case extension, a shorter key and unrelated names do not.
    const struct {
        std::string name;
        bool own;
    } names[] = {
        {key + ".part", true},
        {key + ".ckpt", true},
        {key + ".ckpt.new", true},
        {key + ".part.new", false},
        {key, false},
        {key + ".PART", false},
        {key.substr(1) + ".part", false},
        {"1234-5", false},
        {"arrivals.txt", false},
        {"0123456789abcdef0123456789abcdef.part", false},
    };
    for (const auto& n : names) {
        std::string found;
        EXPECT_EQ(FileCheckpoint::IsOwnFileName(n.name, found), n.own) << n.name;
        if (n.own) {
            EXPECT_EQ(found, key);
        }
    }
}

}  // namespace
