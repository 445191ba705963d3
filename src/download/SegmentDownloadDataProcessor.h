#pragma once

#include "download/DownloadDataProcessor.h"
#include "download/SegmentDownloadTaskInfo.h"

#include <cstdint>
#include <vector>

// Cuts the body of one segment request into the pieces of its tasks. Each borrowed processor
// takes the bytes of its task's range relative to the segment's offset; a whole-body segment
// (negative offset) gives every processor every byte. Bytes that fall in no processor's range
// fail the Write, so a response longer than the segment, or a gap left by a task without a
// processor, fails the attempt instead of being lost silently.
class SegmentDownloadDataProcessor : public DownloadDataProcessor {
public:
    // `processors` are not owned; one per task that got a processor, in task order (for a ranged
    // segment that is ascending offset order, as the segment's tasks are). Only the segment's
    // offset is kept: its tasks are the processors' own.
    SegmentDownloadDataProcessor(const SegmentDownloadTaskInfo& segment,
                                 std::vector<DownloadDataProcessor*> processors);

    // Calls every processor's Begin, also after a refusal; true only when all accepted.
    bool Begin(std::uint32_t contentLength) override;
    // Calls every processor's Finish, also after a refusal; true only when all succeeded.
    bool Finish() override;
    bool Write(const char* data, std::uint32_t size) override;
    // Holds no content of its own: true, `out` unchanged.
    bool GetContent(std::string& out) override;

    // The bytes from the segment's start that its processors hold without a gap: the files that
    // are complete, then what the first incomplete one holds.
    std::uint64_t HeldBytes() const override;
    // The answer starts after HeldBytes(): the file it falls in resumes, the later ones begin;
    // complete files before it are left alone.
    bool Resume(std::uint32_t contentLength) override;
    // Every processor holds; true only when all do.
    bool Hold() override;

private:
    // The processor whose relative range holds `position_`, or null.
    DownloadDataProcessor* Find();
    std::int64_t RangeStart(const DownloadDataProcessor& processor) const;
    std::int64_t RangeEnd(const DownloadDataProcessor& processor) const;

    std::int64_t segmentOffset_;
    std::vector<DownloadDataProcessor*> processors_;
    std::size_t next_ = 0;  // no processor before this one holds a position still to come
    std::int64_t position_ = 0;
};
