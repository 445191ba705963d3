/*
 * Tests SegmentDownloadDataProcessor, which takes one body covering a byte range and sends each
 * byte to the per-file processor whose own range contains it. Processors are given in offset
 * order, and Begin, Write and Finish are passed on to them. Hold and Resume keep a partial
 * attempt, and HeldBytes tells how many leading bytes can be kept. A segment with offset -1 and
 * length 0 is a whole body that every processor receives. RecordingProcessor records the calls and
 * bytes it gets and can be told to refuse them.
 */
#include "download/SegmentDownloadDataProcessor.h"
#include "support/RecordingProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::RecordingProcessor;

namespace {

// Task and Segment build ranges on the same URL, so the tasks of a segment differ only in offset
// and length.
DownloadTaskInfo Task(std::int64_t offset, std::uint32_t length) {
    DownloadTaskInfo task;
    task.url = "http://cdn.example/kx_game.kxpkg";
    task.offset = offset;
    task.length = length;
    return task;
}

SegmentDownloadTaskInfo Segment(std::int64_t offset, std::uint32_t length) {
    SegmentDownloadTaskInfo segment;
    segment.url = "http://cdn.example/kx_game.kxpkg";
    segment.offset = offset;
    segment.length = length;
    return segment;
}

TEST(SegmentDownloadDataProcessorTest, OneChunkIsSplitOverTheRanges) {
    // Ranges 1000 to 1009 and 1010 to 1014 join end to end and cover the segment 1000 to 1014
    // exactly.
    RecordingProcessor first(Task(1000, 10)), second(Task(1010, 5));
    SegmentDownloadDataProcessor segment(Segment(1000, 15), {&first, &second});
    ASSERT_TRUE(segment.Begin(15));
    EXPECT_TRUE(segment.Write("0123456789abcde", 15));
    EXPECT_TRUE(segment.Finish());
    EXPECT_EQ(first.Body(), "0123456789");
    EXPECT_EQ(second.Body(), "abcde");
}

TEST(SegmentDownloadDataProcessorTest, ChunksOfAnySizeReachTheRightProcessor) {
    std::string body;
    for (int i = 0; i < 300; ++i)
        body.push_back(static_cast<char>('a' + i % 26));
    // The zero-length task in the middle gets no bytes but must not stop routing to the next one;
    // offsets run on from 5000 in the order given.
    const std::uint32_t lengths[] = {1, 120, 7, 0, 172};
    // Chunks of 1, 3 and 64 bytes cut across task boundaries, and 300 passes the whole body in one
    // Write.
    for (std::uint32_t chunk : {1u, 3u, 64u, 300u}) {
        SCOPED_TRACE(chunk);
        std::vector<std::unique_ptr<RecordingProcessor>> owned;
        std::vector<DownloadDataProcessor*> processors;
        std::int64_t offset = 5000;
        for (std::uint32_t length : lengths) {
            owned.push_back(std::make_unique<RecordingProcessor>(Task(offset, length)));
            processors.push_back(owned.back().get());
            offset += length;
        }
        SegmentDownloadDataProcessor segment(Segment(5000, 300), processors);
        ASSERT_TRUE(segment.Begin(300));
        for (std::size_t at = 0; at < body.size(); at += chunk)
            ASSERT_TRUE(segment.Write(body.data() + at,
                                      static_cast<std::uint32_t>(std::min<std::size_t>(chunk, body.size() - at))));
        std::size_t start = 0;
        for (std::size_t i = 0; i < owned.size(); ++i) {
            EXPECT_EQ(owned[i]->Body(), body.substr(start, lengths[i]));
            start += lengths[i];
        }
    }
}

TEST(SegmentDownloadDataProcessorTest, BytesOutsideEveryRangeFailTheWrite) {
    // Longer than the segment.
    RecordingProcessor only(Task(0, 4));
    SegmentDownloadDataProcessor longer(Segment(0, 4), {&only});
    // Begin announces 6 bytes for a 4-byte segment; the first 4 bytes still reach the processor
    // before the Write fails.
    ASSERT_TRUE(longer.Begin(6));
    EXPECT_FALSE(longer.Write("abcdef", 6));
    EXPECT_EQ(only.Body(), "abcd");

    // A gap left by a task without a processor: routing ends at the gap.
    RecordingProcessor before(Task(0, 2)), after(Task(4, 2));
    // Bytes 2 and 3 fall in no task, so routing stops there and after gets nothing, although its
    // range comes next.
    SegmentDownloadDataProcessor gapped(Segment(0, 6), {&before, &after});
    ASSERT_TRUE(gapped.Begin(6));
    EXPECT_FALSE(gapped.Write("ab--cd", 6));
    EXPECT_EQ(before.Body(), "ab");
    EXPECT_EQ(after.Body(), "");
}

TEST(SegmentDownloadDataProcessorTest, NewAttemptStartsRoutingAgainFromTheSegmentStart) {
    RecordingProcessor first(Task(10, 3)), second(Task(13, 3));
    SegmentDownloadDataProcessor segment(Segment(10, 6), {&first, &second});
    ASSERT_TRUE(segment.Begin(6));
    ASSERT_TRUE(segment.Write("abcd", 4));
    segment.Finish();
    ASSERT_TRUE(segment.Begin(6));
    // After Finish, a new Begin starts routing again from byte 10, so each processor's body holds
    // only the second attempt's bytes.
    ASSERT_TRUE(segment.Write("ABCDEF", 6));
    EXPECT_EQ(first.Body(), "ABC");
    EXPECT_EQ(second.Body(), "DEF");
}

TEST(SegmentDownloadDataProcessorTest, AHeldAttemptResumesInTheFileItStoppedIn) {
    RecordingProcessor first(Task(10, 3)), second(Task(13, 4)), third(Task(17, 3));
    for (RecordingProcessor* p : {&first, &second, &third})
        p->resumable = true;
    SegmentDownloadDataProcessor segment(Segment(10, 10), {&first, &second, &third});
    ASSERT_TRUE(segment.Begin(10));
    ASSERT_TRUE(segment.Write("abcde", 5));
    // Hold succeeds because all three processors are resumable; 5 bytes are held, 3 completing
    // first and 2 inside second.
    ASSERT_TRUE(segment.Hold());
    EXPECT_EQ(segment.HeldBytes(), 5u);

    // Resume(5) continues at segment byte 15, which is the third byte of second's range, 13 to 16.
    ASSERT_TRUE(segment.Resume(5));
    ASSERT_TRUE(segment.Write("fghij", 5));
    EXPECT_TRUE(segment.Finish());
    // The complete file is left alone, the cut one resumes, the one not reached begins.
    EXPECT_EQ(first.Calls(), "BWHF");
    EXPECT_EQ(second.Calls(), "BWHRWF");
    EXPECT_EQ(third.Calls(), "BHBWF");
    EXPECT_EQ(first.Body() + second.Body() + third.Body(), "abcdefghij");

    // A processor that cannot hold makes the whole segment start over.
    RecordingProcessor keeps(Task(0, 2)), drops(Task(2, 2));
    keeps.resumable = true;
    SegmentDownloadDataProcessor mixed(Segment(0, 4), {&keeps, &drops});
    ASSERT_TRUE(mixed.Begin(4));
    ASSERT_TRUE(mixed.Write("abc", 3));
    // drops is not resumable, so Hold fails; HeldBytes counts keeps' 2 complete bytes and stops
    // before the 1 byte written into drops.
    EXPECT_FALSE(mixed.Hold());
    EXPECT_EQ(mixed.HeldBytes(), 2u) << "only up to the first file that holds nothing";
}

TEST(SegmentDownloadDataProcessorTest, HeldBytesStopAtAGapAndAreNoneForAWholeBody) {
    RecordingProcessor before(Task(0, 2)), after(Task(4, 2));
    before.resumable = after.resumable = true;
    SegmentDownloadDataProcessor gapped(Segment(0, 6), {&before, &after});
    ASSERT_TRUE(gapped.Begin(6));
    gapped.Write("ab--cd", 6);
    // Only the 2 bytes before the gap at bytes 2 and 3 can be kept, although after was written
    // too.
    EXPECT_EQ(gapped.HeldBytes(), 2u);

    RecordingProcessor whole(Task(-1, 0));
    whole.resumable = true;
    SegmentDownloadDataProcessor body(Segment(-1, 0), {&whole});
    ASSERT_TRUE(body.Begin(0));
    ASSERT_TRUE(body.Write("body", 4));
    // A whole-body segment has no offsets to resume from, so nothing is held.
    EXPECT_EQ(body.HeldBytes(), 0u);
}

TEST(SegmentDownloadDataProcessorTest, WholeBodySegmentGivesEveryProcessorEveryByte) {
    RecordingProcessor first(Task(-1, 0)), second(Task(-1, 0));
    SegmentDownloadDataProcessor segment(Segment(-1, 0), {&first, &second});
    ASSERT_TRUE(segment.Begin(0));
    // The refusal is set after Begin, so only Write is refused; both processors still get every
    // byte, and the single refusal fails the whole Write.
    second.acceptWrite = false;
    EXPECT_FALSE(segment.Write("body", 4));
    EXPECT_EQ(first.Body(), "body");
    EXPECT_EQ(second.Body(), "body");
}

TEST(SegmentDownloadDataProcessorTest, BeginAndFinishReachEveryProcessorDespiteARefusal) {
    RecordingProcessor first(Task(0, 1)), second(Task(1, 1)), third(Task(2, 1));
    SegmentDownloadDataProcessor segment(Segment(0, 3), {&first, &second, &third});
    first.acceptBegin = false;
    // first refuses Begin, yet second and third are still begun, and the segment reports failure.
    EXPECT_FALSE(segment.Begin(3));
    EXPECT_EQ(first.Calls() + second.Calls() + third.Calls(), "BBB");

    // The third still ends its attempt, so that it can begin the next one.
    second.acceptFinish = false;
    // second refuses Finish, yet all three are finished, and the segment reports failure.
    EXPECT_FALSE(segment.Finish());
    EXPECT_EQ(first.Calls(), "BF");
    EXPECT_EQ(second.Calls(), "BF");
    EXPECT_EQ(third.Calls(), "BF");

    std::string content = "unchanged";
    // For this range-split segment, GetContent returns true without changing the string.
    EXPECT_TRUE(segment.GetContent(content));
    EXPECT_EQ(content, "unchanged");
}

}  // namespace
