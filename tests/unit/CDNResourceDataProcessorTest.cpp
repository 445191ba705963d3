/*
 * Tests CDNResourceDataProcessor, which takes the bytes of one download task (gzip, or plain bytes
 * copied as they are), writes them to a file in a staging folder or straight at the target, checks
 * them against the task's MD5 tag and renames the result into place under the base folder. The
 * fixture builds processors over a temporary folder and records every progress report and every
 * placement step, together with whether the staged file and the target exist at that moment. The
 * order of calls is the Set... calls, then Begin, Write and Finish, with Hold and Resume to carry
 * a range over to a later attempt and checkpoints to carry it over to a later process. The tests
 * cover in-place writing, ranges, tag checks, files left staged, progress across attempts,
 * checkpoints and the ways an attempt can fail.
 */
#include "download/CDNResourceDataProcessor.h"
#include "download/FileCheckpoint.h"
#include "support/CdnPublication.h"
#include "support/GzipData.h"
#include "support/ResourceLimit.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using testsupport::GzipBytes;
using testsupport::Md5LowerHex;
using testsupport::PathExists;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

using Placement = CDNResourceDataProcessor::Placement;

class CDNResourceDataProcessorTest : public ::testing::Test {
protected:
    // Every processor gets the staging folder; with withTarget false it gets neither base folder
    // nor new-file log, which keeps the file in staging as in the launcher test.
    std::unique_ptr<CDNResourceDataProcessor> Make(const std::string& name,
                                                   const std::string& md5 = "",
                                                   bool withTarget = true) {
        DownloadTaskInfo task;
        task.name = name;
        task.md5 = md5;
        task.newFile = newFile;
        auto processor = std::make_unique<CDNResourceDataProcessor>(task);
        processor->SetStagingFolder(staging);
        if (withTarget) {
            processor->SetBaseDir(folder.path() + "game/");
            processor->SetNewFileLog(newFiles);
        }
        processor->SetProgressCallback([this](std::int64_t growth) { progress.push_back(growth); });
        // Records the step along with the state of the staged file and of `target` at the moment
        // of the call, so a test can tell whether a step was reported before or after the rename.
        processor->SetPlacementCallback([this](const CDNResourceDataProcessor& p, Placement step) {
            told.push_back({step, p.task().name, !p.stagedPath().empty() && PathExists(p.stagedPath()),
                            PathExists(target) ? ReadFileBytes(target) : "<none>"});
        });
        return processor;
    }

    // Feeds the bytes in pieces of at most 1,024, as a download would deliver them: 2,500 bytes go
    // in as 1,024, 1,024 and 452. It stops at the first piece Write refuses.
    static bool WriteAll(CDNResourceDataProcessor& processor, const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size(); at += 1024) {
            auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(1024, bytes.size() - at));
            if (!processor.Write(bytes.data() + at, piece))
                return false;
        }
        return true;
    }

    // Counts regular files at any depth under the staging folder, and gives 0 when that folder
    // does not exist; the error_code overload of exists keeps that check from throwing.
    std::size_t StagedFiles() const {
        std::error_code error;
        if (!std::filesystem::exists(staging, error))
            return 0;
        // Files are staged in a folder per worker thread.
        return static_cast<std::size_t>(std::count_if(
            std::filesystem::recursive_directory_iterator(staging), std::filesystem::recursive_directory_iterator(),
            [](const std::filesystem::directory_entry& entry) { return entry.is_regular_file(); }));
    }

    testsupport::TempFolder folder;
    std::string staging = folder.path() + ".staging/";
    bool newFile = true;  // what the tasks Make makes say
    std::string newFilesPath = folder.path() + "new-files.txt";
    // Opened while the fixture is built; the in-place test opens it again for each case so that
    // ReadNames sees only that case's name.
    std::shared_ptr<NewFileLog> newFiles = [this] {
        auto log = std::make_shared<NewFileLog>();
        EXPECT_TRUE(log->Open(newFilesPath));
        return log;
    }();
    // Where "maps\\harbor\\dock.dat" lands: each backslash of a task name becomes a folder under
    // game/.
    std::string target = folder.path() + "game/maps/harbor/dock.dat";
    std::vector<std::int64_t> progress;
    // What the placement callback was told, with the staged file and the target at that moment.
    struct Told {
        Placement step;
        std::string name;
        bool stagedThere;
        std::string targetBytes;
    };
    std::vector<Told> told;
    // Keeps only the steps of `told`, so a test can compare the sequence of steps.
    std::vector<Placement> Steps() const {
        std::vector<Placement> steps;
        for (const Told& t : told)
            steps.push_back(t.step);
        return steps;
    }
};

TEST_F(CDNResourceDataProcessorTest, DownloadIsUnpackedThroughTheStagingFolderIntoTheTarget) {
    const std::string data = testsupport::RandomBytes(50000, 11);
    // The target's folder is not there yet: the file is staged, and the folder made at the rename.
    auto processor = Make("maps\\harbor\\dock.dat", Md5LowerHex(data));
    ASSERT_TRUE(processor->Begin(0));
    EXPECT_EQ(StagedFiles(), 0u) << "nothing is created before bytes come out";
    const std::string packed = GzipBytes(data);
    // Half of the packed stream is enough to create the staged file, but not the target.
    ASSERT_TRUE(WriteAll(*processor, packed.substr(0, packed.size() / 2)));
    EXPECT_FALSE(PathExists(target)) << "the target waits for the whole stream";
    EXPECT_EQ(StagedFiles(), 1u);
    ASSERT_TRUE(WriteAll(*processor, packed.substr(packed.size() / 2)));
    ASSERT_TRUE(processor->Finish());
    EXPECT_TRUE(processor->arrived());
    // Told before the rename (an owner writes the file down then) and after it.
    EXPECT_EQ(Steps(), (std::vector<Placement>{Placement::Placing, Placement::Placed}));
    EXPECT_EQ(told[0].name, "maps\\harbor\\dock.dat");
    EXPECT_TRUE(told[0].stagedThere);
    EXPECT_EQ(told[0].targetBytes, "<none>");
    EXPECT_EQ(told[1].targetBytes, data);
    EXPECT_EQ(ReadFileBytes(target), data);
    EXPECT_EQ(StagedFiles(), 0u);

    // GetContent gives back the unpacked bytes after Finish.
    std::string content;
    ASSERT_TRUE(processor->GetContent(content));
    EXPECT_EQ(content, data);
}

// A new file is written in place where nothing stands, its name noted first; anything that stands
// there (an old file, a link) stays untouched until the new bytes are checked, and a link is
// replaced, never followed. A file a record names is always staged.
TEST_F(CDNResourceDataProcessorTest, ANewFileIsWrittenInPlaceAndAnythingThereOnlyReplacedOnceChecked) {
    const std::string data = testsupport::RandomBytes(50000, 12);
    const std::string packed = GzipBytes(data);
    const std::string outside = folder.path() + "outside.dat";
    const struct {
        const char* label;
        const char* standing;  // nullptr: nothing; "->": a link to `outside`; else a file's bytes
        bool newFile;
    } cases[] = {{"nothing there", nullptr, true},
                 {"an old file", "old version", true},
                 {"a link", "->", true},
                 {"nothing there, a record names the file", nullptr, false},
                 {"an old file a record names", "old version", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        newFile = c.newFile;
        std::filesystem::remove_all(folder.path() + "game");
        std::filesystem::create_directories(folder.path() + "game/maps/harbor");
        WriteFileBytes(outside, "not ours");
        // The link points at `outside`, whose bytes must come through unchanged, which shows the
        // link was replaced and not written through.
        if (c.standing && std::string(c.standing) == "->")
            std::filesystem::create_symlink(outside, target);
        else if (c.standing)
            WriteFileBytes(target, c.standing);
        told.clear();
        // Opened again for each case, so the log holds only this case's name.
        ASSERT_TRUE(newFiles->Open(newFilesPath));
        auto processor = Make("maps\\harbor\\dock.dat", Md5LowerHex(data));
        ASSERT_TRUE(processor->Begin(0));
        ASSERT_TRUE(WriteAll(*processor, packed.substr(0, packed.size() / 2)));
        // Only a new file with nothing at the target is written in place; every other case goes
        // through the staging folder.
        const bool inPlace = c.newFile && !c.standing;
        EXPECT_EQ(processor->inPlace(), inPlace);
        // The name is noted whenever the task says newFile, even when the file is staged because
        // something already stands there.
        EXPECT_EQ(NewFileLog::ReadNames(ReadFileBytes(newFilesPath)),
                  c.newFile ? std::vector<std::string>{"maps\\harbor\\dock.dat"} : std::vector<std::string>());
        EXPECT_EQ(StagedFiles(), inPlace ? 0u : 1u);
        // Halfway through the stream an old file still holds its old bytes.
        if (c.standing && std::string(c.standing) != "->") {
            EXPECT_EQ(ReadFileBytes(target), c.standing);
        }
        ASSERT_TRUE(WriteAll(*processor, packed.substr(packed.size() / 2)));
        ASSERT_TRUE(processor->Finish());
        EXPECT_TRUE(processor->arrived());
        EXPECT_EQ(Steps(), (std::vector<Placement>{Placement::Placing, Placement::Placed}));
        EXPECT_FALSE(std::filesystem::is_symlink(target));
        EXPECT_EQ(ReadFileBytes(target), data);
        EXPECT_EQ(ReadFileBytes(outside), "not ours");
        EXPECT_EQ(StagedFiles(), 0u);
    }
}

TEST_F(CDNResourceDataProcessorTest, DataThatIsNotGzipIsCopiedUnchanged) {
    // The one-byte "x" is shorter than any gzip header and must still be copied.
    for (const std::string& plain : {std::string("stored without compression"), std::string("x")}) {
        auto processor = Make("plain.txt");
        ASSERT_TRUE(processor->Begin(0));
        ASSERT_TRUE(WriteAll(*processor, plain));
        ASSERT_TRUE(processor->Finish());
        EXPECT_EQ(ReadFileBytes(folder.path() + "game/plain.txt"), plain);
    }
}

TEST_F(CDNResourceDataProcessorTest, ARangeArrivesTheMomentItsLastByteIsWritten) {
    const std::string data = "#!/bin/sh\necho ranged\n";
    const std::string packed = GzipBytes(data);
    DownloadTaskInfo task;
    task.name = "bin\\run.sh";
    task.newFile = true;
    // The task covers bytes 100 up to 100 plus the packed size; the processor counts its Writes
    // against that length.
    task.offset = 100;
    task.length = static_cast<std::uint32_t>(packed.size());
    // Staged (its folder is missing) and written in place.
    for (bool folderThere : {false, true}) {
        SCOPED_TRACE(folderThere ? "in place" : "staged");
        std::filesystem::remove_all(folder.path() + "game");
        if (folderThere)
            std::filesystem::create_directories(folder.path() + "game/bin");
        CDNResourceDataProcessor processor(task);
        processor.SetStagingFolder(staging);
        processor.SetBaseDir(folder.path() + "game/");
        processor.SetNewFileLog(newFiles);
        ASSERT_TRUE(processor.Begin(0));
        ASSERT_TRUE(WriteAll(processor, packed));
        // A range arrives with its last byte, before the owning segment calls Finish.
        EXPECT_TRUE(processor.arrived()) << "before the segment's Finish";
        EXPECT_EQ(processor.inPlace(), folderThere);
        EXPECT_EQ(ReadFileBytes(folder.path() + "game/bin/run.sh"), data);
        // Once the range is complete, any further byte is refused.
        EXPECT_FALSE(processor.Write("x", 1)) << "nothing past the range";
        EXPECT_TRUE(processor.Finish());
        EXPECT_EQ(std::filesystem::status(folder.path() + "game/bin/run.sh").permissions() &
                      std::filesystem::perms::owner_exec,
                  std::filesystem::perms::owner_exec)
            << "a script is created runnable";
    }
}

TEST_F(CDNResourceDataProcessorTest, TheTagDecidesWhetherTheFileArrives) {
    const std::string data = testsupport::RandomBytes(3000, 5);
    std::string upper = Md5LowerHex(data);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only a tag of exactly 32 hex digits is compared, in either case; "v7-build-12" and a
    // 31-digit tag are not checked, so the file arrives.
    const struct {
        const char* label;
        std::string tag;
        bool arrives;
    } cases[] = {
        {"its MD5", Md5LowerHex(data), true},
        {"its MD5 in upper case", upper, true},
        {"another MD5", Md5LowerHex("other bytes"), false},
        {"not 32 hex digits: not checked", "v7-build-12", true},
        {"31 hex digits: not checked", Md5LowerHex(data).substr(1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFileBytes(target, "old version");
        told.clear();
        auto processor = Make("maps\\harbor\\dock.dat", c.tag);
        ASSERT_TRUE(processor->Begin(0));
        // Stdout is captured so the mismatch message can be searched for the file's name, the tag
        // it expected and the MD5 it computed, which the message gives in upper case.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(WriteAll(*processor, GzipBytes(data)));
        // A mismatch fails the file, not the attempt: the other files of the segment go on.
        EXPECT_TRUE(processor->Finish());
        std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_EQ(processor->arrived(), c.arrives);
        EXPECT_EQ(ReadFileBytes(target), c.arrives ? data : "old version");
        // A mismatch is never about to be placed.
        const std::vector<Placement> placed = {Placement::Placing, Placement::Placed};
        // A file whose bytes fail the check gets no placement step at all, not even Placing.
        EXPECT_EQ(Steps(), c.arrives ? placed : std::vector<Placement>());
        EXPECT_EQ(StagedFiles(), 0u);
        if (!c.arrives) {
            EXPECT_NE(trace.find("maps\\harbor\\dock.dat"), std::string::npos) << trace;
            EXPECT_NE(trace.find(c.tag), std::string::npos) << trace;
            EXPECT_NE(trace.find(upper), std::string::npos) << trace;
        }
    }
}

TEST_F(CDNResourceDataProcessorTest, ALauncherFileStaysStagedUntilItsOwnerIsDone) {
    const std::string data = "launcher bytes";
    std::string staged;
    {
        // No base folder is given, so the file arrives but stays at its staged path and gets only
        // the Placed step.
        auto processor = Make("bin\\Tolmqrvo", Md5LowerHex(data), false);
        ASSERT_TRUE(processor->Begin(0));
        ASSERT_TRUE(WriteAll(*processor, GzipBytes(data)));
        ASSERT_TRUE(processor->Finish());
        ASSERT_TRUE(processor->arrived());
        staged = processor->stagedPath();
        // rfind(staging, 0) == 0 checks that the staged path begins with the staging folder.
        EXPECT_EQ(staged.rfind(staging, 0), 0u) << staged;
        EXPECT_EQ(ReadFileBytes(staged), data);
        EXPECT_FALSE(PathExists(folder.path() + "game/bin/Tolmqrvo"));
        EXPECT_EQ(Steps(), std::vector<Placement>{Placement::Placed});
    }
    // The staged file is gone once its processor has been destroyed.
    EXPECT_FALSE(PathExists(staged));
}

TEST_F(CDNResourceDataProcessorTest, ProgressCountsEveryByteOnceAcrossAttempts) {
    // Random bytes do not compress, so the packed stream is longer than the 1,000 bytes written in
    // the second attempt.
    const std::string packed = GzipBytes(testsupport::RandomBytes(1000, 12));
    ASSERT_GT(packed.size(), 1000u);
    auto processor = Make("maps\\harbor\\dock.dat");
    ASSERT_TRUE(processor->Begin(0));
    ASSERT_TRUE(WriteAll(*processor, packed.substr(0, 600)));
    // The first attempt stops after 600 bytes; the second writes bytes 0 to 1,000 again from the
    // start.
    EXPECT_FALSE(processor->Finish());  // a cut-off stream does not arrive
    ASSERT_TRUE(processor->Begin(0));
    ASSERT_TRUE(WriteAll(*processor, packed.substr(0, 1000)));
    std::int64_t total = 0;
    for (std::int64_t growth : progress)
        total += growth;
    EXPECT_EQ(total, 1000);
    // Only bytes never reported before are counted: 600 in the first attempt, then 1000 - 600 =
    // 400, for a total of 1,000.
    EXPECT_EQ(progress.front(), 600);  // the first attempt: chunks of 1,024 or less, here one of 600
    EXPECT_EQ(progress.back(), 400);   // the second attempt reports only beyond 600
}

TEST_F(CDNResourceDataProcessorTest, AHeldRangeGoesOnWhereItStoppedAndCountsEachByteOnce) {
    // A small member is gathered and inflated whole; one over a megabyte streams into its staged
    // file as it comes.
    const struct {
        const char* label;
        std::size_t size;
        bool streamed;
    } cases[] = {{"gathered", 300000, false}, {"streamed", 1200000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string data = testsupport::RandomBytes(c.size, 15);
        const std::string packed = GzipBytes(data);
        DownloadTaskInfo task;
        task.name = "maps\\harbor\\dock.dat";
        task.md5 = Md5LowerHex(data);
        task.offset = 4096;
        task.length = static_cast<std::uint32_t>(packed.size());
        CDNResourceDataProcessor processor(task);
        processor.SetStagingFolder(staging);
        processor.SetBaseDir(folder.path() + "game/");
        std::int64_t counted = 0;
        processor.SetProgressCallback([&](std::int64_t growth) { counted += growth; });

        // Resume needs bytes kept by an earlier Hold; a fresh processor has none.
        EXPECT_FALSE(processor.Resume(0)) << "nothing held yet";
        ASSERT_TRUE(processor.Begin(0));
        // With the cut at 3/5 of the packed size, Hold keeps exactly those bytes and Resume goes
        // on from there.
        const std::size_t cut = packed.size() * 3 / 5;
        ASSERT_TRUE(WriteAll(processor, packed.substr(0, cut)));
        ASSERT_TRUE(processor.Hold());
        EXPECT_EQ(processor.HeldBytes(), cut);
        EXPECT_EQ(StagedFiles(), c.streamed ? 1u : 0u) << "a streamed file waits for the rest on disk";

        ASSERT_TRUE(processor.Resume(0));
        ASSERT_TRUE(WriteAll(processor, packed.substr(cut)));
        EXPECT_TRUE(processor.Finish());
        EXPECT_TRUE(processor.arrived());
        EXPECT_EQ(ReadFileBytes(target), data);
        // Counted once in all: the bytes written before Hold and those written after Resume
        // together make the whole packed size.
        EXPECT_EQ(counted, static_cast<std::int64_t>(packed.size()));
        EXPECT_EQ(processor.HeldBytes(), packed.size());

        // Damaged bytes are not held: the next attempt starts the file over. A streamed file finds
        // the damage at once (reserved header flags), a gathered one when its last byte is in.
        std::string flipped = packed;
        // Byte 3 of a gzip stream is the header's flag byte; 0xE0 sets only bits the format
        // reserves.
        flipped[3] = static_cast<char>(0xE0);
        CDNResourceDataProcessor damaged(task);
        damaged.SetStagingFolder(staging);
        damaged.SetBaseDir(folder.path() + "game/");
        ASSERT_TRUE(damaged.Begin(0));
        // A streamed member fails within the first cut bytes; a gathered one fails only once the
        // whole damaged stream is in.
        EXPECT_FALSE(WriteAll(damaged, c.streamed ? flipped.substr(0, cut) : flipped));
        EXPECT_FALSE(damaged.Hold());
        EXPECT_EQ(damaged.HeldBytes(), 0u);
        EXPECT_FALSE(damaged.Finish());
        EXPECT_FALSE(damaged.arrived());
        EXPECT_EQ(StagedFiles(), 0u);
    }
}

// A large file written with checkpoints every 256 KiB, by one process and then another.
class CheckpointedFileTest : public CDNResourceDataProcessorTest {
protected:
    // The task covers the whole packed stream from offset 0, and its tag is the MD5 of the 3 MiB
    // of data.
    CheckpointedFileTest() {
        task.name = "maps\\harbor\\dock.dat";
        task.md5 = Md5LowerHex(data);
        task.offset = 0;
        task.length = static_cast<std::uint32_t>(packed.size());
    }

    // Like Make, but with checkpoints in `resume` every 256 KiB and with progress summed into
    // `counted`.
    std::unique_ptr<CDNResourceDataProcessor> MakeFor(const DownloadTaskInfo& of) {
        auto processor = std::make_unique<CDNResourceDataProcessor>(of);
        processor->SetStagingFolder(staging);
        processor->SetBaseDir(folder.path() + "game/");
        processor->SetCheckpoints(resume, 256 * 1024);
        processor->SetProgressCallback([this](std::int64_t growth) { counted += growth; });
        return processor;
    }

    // The first process writes 60 % of the range and ends without finishing the file.
    void WriteSixtyPercentAndEnd() {
        // The processor is destroyed at the end of this scope without Finish or Hold, which stands
        // for a process that ends; only the part and checkpoint files remain.
        auto first = MakeFor(task);
        ASSERT_TRUE(first->Begin(0));
        ASSERT_TRUE(WriteAll(*first, packed.substr(0, cut)));
    }

public:
    // Public because the case functions in the next test reach these paths from outside the class,
    // through a plain function pointer.
    std::string PartPath() const { return FileCheckpoint::PartPath(resume, task.name); }
    std::string CheckpointPath() const { return FileCheckpoint::CheckpointPath(resume, task.name); }

protected:
    const std::string data = testsupport::RandomBytes(3 * 1024 * 1024, 16);
    const std::string packed = GzipBytes(data);
    // 60 % of the packed size: far enough into the range that at least one 256 KiB checkpoint lies
    // before it.
    const std::size_t cut = packed.size() * 6 / 10;
    std::string resume = staging + "resume/";
    DownloadTaskInfo task;
    std::int64_t counted = 0;
};

TEST_F(CheckpointedFileTest, ALaterProcessGoesOnFromTheLastCheckpoint) {
    ASSERT_NO_FATAL_FAILURE(WriteSixtyPercentAndEnd());
    EXPECT_TRUE(PathExists(PartPath()));
    EXPECT_TRUE(PathExists(CheckpointPath()));
    EXPECT_FALSE(PathExists(target));

    counted = 0;
    auto second = MakeFor(task);
    // The second processor picks up from the part and checkpoint files that the first one left.
    ASSERT_TRUE(second->ResumeFromCheckpoint());
    const std::uint64_t held = second->HeldBytes();
    // At most one interval and one (stored) deflate block before the cut.
    EXPECT_LE(held, cut);
    // The kept bytes lie at most 256 KiB plus 65 KiB before the cut, that is one checkpoint
    // interval and one stored deflate block.
    EXPECT_GE(held + 256 * 1024 + 65 * 1024, cut);
    ASSERT_TRUE(second->Resume(0));
    // The rest of the stream is written from `held`, not from the cut.
    ASSERT_TRUE(WriteAll(*second, packed.substr(held)));
    EXPECT_TRUE(second->Finish());
    EXPECT_TRUE(second->arrived());
    EXPECT_EQ(ReadFileBytes(target), data);
    // Bytes kept from the first process are not counted again: only packed.size() - held is
    // reported.
    EXPECT_EQ(counted, static_cast<std::int64_t>(packed.size() - held)) << "the kept bytes are not counted again";
    // Both files kept for resuming are deleted once the file has arrived.
    EXPECT_FALSE(PathExists(PartPath()));
    EXPECT_FALSE(PathExists(CheckpointPath()));
}

TEST_F(CheckpointedFileTest, ACheckpointThatNoLongerFitsStartsTheFileOver) {
    const struct {
        const char* label;
        void (*change)(CheckpointedFileTest& test, DownloadTaskInfo& next);
    } cases[] = {
        {"another config line", [](CheckpointedFileTest&, DownloadTaskInfo& next) { next.md5 = Md5LowerHex("v3"); }},
        {"a damaged part",
         [](CheckpointedFileTest& t, DownloadTaskInfo&) {
             std::string part = ReadFileBytes(t.PartPath());
             // Flips one bit of byte 1000 of the part file.
             part[1000] = static_cast<char>(part[1000] ^ 0x01);
             WriteFileBytes(t.PartPath(), part);
         }},
        {"a part cut short",
         [](CheckpointedFileTest& t, DownloadTaskInfo&) { std::filesystem::resize_file(t.PartPath(), 100); }},
        {"a checkpoint cut short",
         [](CheckpointedFileTest& t, DownloadTaskInfo&) {
             WriteFileBytes(t.CheckpointPath(), ReadFileBytes(t.CheckpointPath()).substr(0, 40));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from a fresh first process, with nothing left from the case before.
        std::filesystem::remove_all(staging);
        ASSERT_NO_FATAL_FAILURE(WriteSixtyPercentAndEnd());
        DownloadTaskInfo next = task;
        c.change(*this, next);
        auto second = MakeFor(next);
        // Any of these changes makes the checkpoint unusable: ResumeFromCheckpoint refuses it,
        // keeps nothing and deletes both the part and the checkpoint.
        EXPECT_FALSE(second->ResumeFromCheckpoint());
        EXPECT_EQ(second->HeldBytes(), 0u);
        EXPECT_FALSE(PathExists(PartPath()));
        EXPECT_FALSE(PathExists(CheckpointPath()));
        // The file starts over and still arrives whole, when its bytes are what the line says.
        ASSERT_TRUE(second->Begin(0));
        ASSERT_TRUE(WriteAll(*second, packed));
        EXPECT_TRUE(second->Finish());
        // When the tag was changed, the bytes written no longer match it, so the file starts over
        // but does not arrive.
        EXPECT_EQ(second->arrived(), next.md5 == task.md5);
    }
}

TEST_F(CDNResourceDataProcessorTest, ACutOrDamagedStreamLeavesTheOldTargetAndNoStagedFile) {
    const std::string packed = GzipBytes(testsupport::RandomBytes(20000, 14));
    std::string flipped = packed;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
    const struct {
        const char* label;
        // Trailing bytes after the gzip member, even a single one, fail the file just as a cut or
        // damaged stream does.
        std::string body;
    } cases[] = {
        {"cut mid-stream", packed.substr(0, packed.size() / 2)},
        {"cut before the trailer", packed.substr(0, packed.size() - 4)},
        {"a byte flipped", flipped},
        {"garbage after the member", packed + "garbage"},
        {"one stray byte after the member", packed + "x"},
        {"nothing", ""},
    };
    // An old target stays as it was; a new file written in place goes again.
    for (bool old : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (old ? ", over an old file" : ", a new file"));
            std::filesystem::remove_all(folder.path() + "game");
            std::filesystem::create_directories(folder.path() + "game/maps/harbor");
            if (old)
                WriteFileBytes(target, "old version");
            auto processor = Make("maps\\harbor\\dock.dat");
            ASSERT_TRUE(processor->Begin(0));
            // The first Begin must still be in force after the refused second one, or the cases
            // below would test nothing.
            EXPECT_FALSE(processor->Begin(0)) << "a second Begin before Finish is refused";
            // The result of WriteAll is not checked: some cases fail at Write, others only at
            // Finish.
            WriteAll(*processor, c.body);
            EXPECT_FALSE(processor->Finish());
            EXPECT_FALSE(processor->arrived());
            EXPECT_EQ(PathExists(target) ? ReadFileBytes(target) : "<none>", old ? "old version" : "<none>");
            EXPECT_EQ(StagedFiles(), 0u);
        }
    }
    // Finish without a Begin fails.
    auto never = Make("never.dat");
    EXPECT_FALSE(never->Finish());
}

TEST_F(CDNResourceDataProcessorTest, NamesThatGiveNoSafeTargetFailBegin) {
    // Empty names, ".." steps, a leading backslash, a drive letter and an empty path component all
    // fail Begin; Finish then fails too, and nothing is written outside the folder.
    const char* names[] = {"",          "..\\outside.dat",   "maps\\..\\..\\outside.dat", "\\absolute.dat",
                           "C:\\x.dat", "maps\\\\double.dat"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto processor = Make(name);
        EXPECT_FALSE(processor->Begin(0));
        EXPECT_FALSE(processor->Finish());
    }
    EXPECT_FALSE(PathExists(folder.path() + "outside.dat"));

    // Without a staging folder there is nowhere to write.
    DownloadTaskInfo task;
    task.name = "file.dat";
    // No staging folder was set, so Begin has nowhere to write.
    CDNResourceDataProcessor bare(task);
    EXPECT_FALSE(bare.Begin(0));
}

TEST_F(CDNResourceDataProcessorTest, ATargetThatCannotBePlacedFailsTheAttempt) {
    // A regular file stands where the folder "maps" is needed, so the rename into place cannot
    // succeed.
    WriteFileBytes(folder.path() + "game/maps", "a regular file where a folder must be");
    auto processor = Make("maps\\harbor\\dock.dat");
    ASSERT_TRUE(processor->Begin(0));
    WriteAll(*processor, GzipBytes("data"));
    EXPECT_FALSE(processor->Finish());
    EXPECT_EQ(StagedFiles(), 0u);
    // Taken back while the staged file, the proof that nothing was placed, is still there.
    EXPECT_EQ(Steps(), (std::vector<Placement>{Placement::Placing, Placement::NotPlaced}));
    EXPECT_TRUE(told.back().stagedThere);
}

TEST_F(CDNResourceDataProcessorTest, FullDiskFailsTheAttemptAndLeavesNoTarget) {
    // Random bytes are not gzip, so they are copied unchanged: 2 MiB against a file-size limit of
    // 512 KiB.
    const std::string packed = testsupport::RandomBytes(2 * 1024 * 1024, 13);
    auto processor = Make("maps\\harbor\\dock.dat");
    bool begun = false;
    bool written = false;
    bool finished = false;
    {
        // RLIMIT_FSIZE caps the size of any file this process writes, which stands for a full disk
        // while the limit is in force.
        testsupport::ResourceLimit fullDisk(RLIMIT_FSIZE, 512 * 1024);
        ASSERT_TRUE(fullDisk.applied());
        begun = processor->Begin(0);
        // The results are kept in variables and checked only after this scope ends, once the limit
        // is lifted.
        written = begun && WriteAll(*processor, packed);
        finished = processor->Finish();
    }

    EXPECT_TRUE(begun);
    // The failure may show at Write or at Finish, but the attempt can never succeed as a whole.
    EXPECT_FALSE(written && finished);
    EXPECT_FALSE(PathExists(target));
    EXPECT_EQ(StagedFiles(), 0u);
}

}  // namespace
