#include "download/SegmentQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kMiB = 1024 * 1024;

DownloadTaskInfo Task(const std::string& url,
                      std::int64_t offset,
                      std::uint32_t length,
                      const std::string& name = "",
                      const std::string& postData = "") {
    DownloadTaskInfo task;
    task.url = url;
    task.name = name.empty() ? std::to_string(offset) : name;
    task.offset = offset;
    task.length = length;
    task.postData = postData;
    return task;
}

struct Shape {
    std::string url;
    std::int64_t offset;
    std::uint32_t length;
    std::size_t tasks;
    bool operator==(const Shape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shape& shape) {
    return out << "{" << shape.url << " " << shape.offset << "+" << shape.length << " x" << shape.tasks << "}";
}

// Every segment queued, in the order they are taken.
std::vector<Shape> TakeAll(SegmentQueue& queue) {
    std::vector<Shape> shapes;
    SegmentDownloadTaskInfo segment;
    while (queue.Take(&segment)) {
        shapes.push_back({segment.url, segment.offset, segment.length, segment.tasks.size()});
        // The invariant every built segment keeps.
        std::int64_t next = segment.offset;
        std::uint64_t sum = 0;
        for (const DownloadTaskInfo& task : segment.tasks) {
            EXPECT_EQ(task.url, segment.url);
            EXPECT_EQ(task.postData, segment.postData);
            EXPECT_EQ(task.offset, next);
            next += task.length;
            sum += task.length;
        }
        EXPECT_EQ(sum, segment.length);
    }
    EXPECT_TRUE(queue.Empty());
    return shapes;
}

std::vector<Shape> Merge(std::vector<DownloadTaskInfo> tasks) {
    SegmentQueue queue;
    queue.Add(std::move(tasks), nullptr);
    return TakeAll(queue);
}

TEST(SegmentQueueTest, NeighboursInOnePackageBecomeOneRequest) {
    EXPECT_EQ(Merge({Task("a", 0, 100), Task("a", 100, 50), Task("a", 300, 10)}),
              (std::vector<Shape>{{"a", 0, 150, 2}, {"a", 300, 10, 1}}));
    // Given in descending order, merged the same way.
    EXPECT_EQ(Merge({Task("a", 300, 10), Task("a", 100, 50), Task("a", 0, 100)}),
              (std::vector<Shape>{{"a", 0, 150, 2}, {"a", 300, 10, 1}}));
}

TEST(SegmentQueueTest, SegmentsGrowWhileBelowTenMebibytes) {
    std::vector<DownloadTaskInfo> run;
    for (int i = 0; i < 5; ++i)
        run.push_back(Task("a", static_cast<std::int64_t>(i) * 4 * kMiB, 4 * kMiB));
    // The third task joins at 8 MiB; the fourth starts a new segment.
    EXPECT_EQ(Merge(run), (std::vector<Shape>{{"a", 0, 12 * kMiB, 3}, {"a", 12 * kMiB, 8 * kMiB, 2}}));

    // A task over the limit stands alone, and the one right after it starts anew.
    EXPECT_EQ(Merge({Task("a", 0, 11 * kMiB), Task("a", 11 * kMiB, 10)}),
              (std::vector<Shape>{{"a", 0, 11 * kMiB, 1}, {"a", 11 * kMiB, 10, 1}}));
    // A segment one byte below the limit takes the next task; one at the limit does not.
    const std::uint32_t limit = SegmentQueue::kSegmentMergeLimit;
    EXPECT_EQ(Merge({Task("a", 0, limit - 1), Task("a", limit - 1, 1), Task("a", limit, 1)}),
              (std::vector<Shape>{{"a", 0, limit, 2}, {"a", limit, 1, 1}}));
    // However small the files, a segment holds at most so many.
    const std::size_t files = SegmentQueue::kSegmentMergeFiles;
    std::vector<DownloadTaskInfo> small;
    for (std::size_t i = 0; i <= files; ++i)
        small.push_back(Task("a", static_cast<std::int64_t>(i), 1));
    EXPECT_EQ(Merge(small), (std::vector<Shape>{{"a", 0, static_cast<std::uint32_t>(files), files},
                                                {"a", static_cast<std::int64_t>(files), 1, 1}}));
}

TEST(SegmentQueueTest, DifferentUrlsOrBodiesAreNeverMerged) {
    EXPECT_EQ(Merge({Task("b", 0, 10), Task("a", 10, 10), Task("a", 0, 10), Task("b", 10, 10)}),
              (std::vector<Shape>{{"a", 0, 20, 2}, {"b", 0, 20, 2}}));
    EXPECT_EQ(Merge({Task("a", 0, 10, "x", "one"), Task("a", 10, 10, "y", "two")}).size(), 2u);
    // Keys are ordered by UTF-16 code units: U+FF41 sorts after a supplementary character,
    // although its UTF-8 bytes come first.
    EXPECT_EQ(Merge({Task("\xEF\xBD\x81", 0, 1), Task("\xF0\x9F\x98\x80", 0, 1)}).front().url, "\xF0\x9F\x98\x80");
}

TEST(SegmentQueueTest, AbsurdRangesNeverFormAWrongRequest) {
    // A whole-body task never joins a ranged one.
    EXPECT_EQ(Merge({Task("a", -5, 5), Task("a", 0, 10)}).size(), 2u);
    // Whole-body tasks of one URL share one request.
    EXPECT_EQ(Merge({Task("a", -1, 0, "x"), Task("a", -1, 0, "y")}), (std::vector<Shape>{{"a", -1, 0, 2}}));
    // A length that would wrap around 32 bits ends the segment.
    EXPECT_EQ(Merge({Task("a", 0, 100), Task("a", 100, 0xFFFFFFF0u)}).size(), 2u);
    // Offsets near the ends of the 64-bit range.
    const std::int64_t top = INT64_MAX - 10;
    EXPECT_EQ(Merge({Task("a", top, 5), Task("a", top + 5, 5), Task("a", INT64_MIN, 1)}).size(), 2u);
}

TEST(SegmentQueueTest, EveryTaskKeepsItsOwnFieldsWhereverItMoves) {
    // Three packages given interleaved and out of order: each task must come out whole, with the
    // url its segment requests, however far the ordering moved it.
    std::vector<DownloadTaskInfo> tasks;
    for (int i = 0; i < 300; ++i) {
        const std::string url(1, static_cast<char>('c' - i % 3));
        const std::int64_t offset = (i * 7919) % 300 * 10;
        DownloadTaskInfo task = Task(url, offset, 10, url + ":" + std::to_string(offset));
        task.md5 = std::to_string(offset) + url;
        task.packageDir = url;
        tasks.push_back(std::move(task));
    }
    SegmentQueue queue;
    queue.Add(std::move(tasks), nullptr);
    std::size_t seen = 0;
    std::string lastUrl;
    SegmentDownloadTaskInfo segment;
    while (queue.Take(&segment)) {
        EXPECT_LE(lastUrl, segment.url);
        lastUrl = segment.url;
        for (const DownloadTaskInfo& task : segment.tasks) {
            EXPECT_EQ(task.name, task.url + ":" + std::to_string(task.offset));
            EXPECT_EQ(task.md5, std::to_string(task.offset) + task.url);
            EXPECT_EQ(task.packageDir, task.url);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 300u);
}

TEST(SegmentQueueTest, LaterAdditionsQueueBehindAndNeverJoinEarlierSegments) {
    SegmentQueue queue;
    queue.Add({Task("b", 0, 10), Task("b", 10, 10)}, nullptr);
    SegmentQueue later;
    later.Add({Task("b", 20, 10), Task("a", 0, 10)}, nullptr);
    queue.Append(std::move(later));
    EXPECT_TRUE(later.Empty());
    EXPECT_EQ(queue.Size(), 3u);
    EXPECT_EQ(TakeAll(queue), (std::vector<Shape>{{"b", 0, 20, 2}, {"a", 0, 10, 1}, {"b", 20, 10, 1}}));
}

}  // namespace
