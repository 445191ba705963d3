#pragma once

#include "download/DownloadTaskInfo.h"
#include "download/SegmentDownloadTaskInfo.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class MirrorSet;

// The dispatcher's queue of segments. Add merges files that lie back to back in the same remote
// package into range requests (segments) of about kSegmentMergeLimit bytes and at most
// kSegmentMergeFiles files; Take hands them out in order: groups of one url and postData in
// code-unit order of "url?postData", segments of a group in offset order.
//
// The tasks of one Add stay in one array, ordered so that each segment's tasks lie together, and
// move into a segment only when it is taken: a queue of 200,000 files holds them once, not once
// per stage, and without a copy of their url each. Not thread-safe: the dispatcher's lock guards it.
class SegmentQueue {
public:
    // A segment grows while below this (its last task may take it past): few requests for many
    // small files, little to fetch again when an attempt fails.
    static constexpr std::uint32_t kSegmentMergeLimit = 10 * 1024 * 1024;
    // Nor does it grow past this many files: each file of a segment being fetched holds its
    // processor (about a kilobyte) until the segment ends, and 10 MiB of small files are tens of
    // thousands.
    static constexpr std::size_t kSegmentMergeFiles = 1024;

    // Queues the segments of `tasks` (taken over) after those already queued; `mirrors` go with
    // each of them.
    void Add(std::vector<DownloadTaskInfo> tasks, const std::shared_ptr<MirrorSet>& mirrors);
    // Moves the segments of `other` behind those queued here.
    void Append(SegmentQueue&& other);
    // Fills `segment` with the first queued segment and removes it; false when none is queued.
    bool Take(SegmentDownloadTaskInfo* segment);
    void Clear() { queued_.clear(); }
    std::size_t Size() const { return queued_.size(); }
    bool Empty() const { return queued_.empty(); }

private:
    struct Queued {
        SegmentDownloadTaskInfo segment;  // without its tasks
        std::shared_ptr<std::vector<DownloadTaskInfo>> store;
        std::size_t first = 0;  // its tasks in `store`
    };

    std::deque<Queued> queued_;
};
