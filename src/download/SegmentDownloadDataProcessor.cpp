#include "download/SegmentDownloadDataProcessor.h"

#include <algorithm>
#include <utility>

SegmentDownloadDataProcessor::SegmentDownloadDataProcessor(const SegmentDownloadTaskInfo& segment,
                                                           std::vector<DownloadDataProcessor*> processors)
    : DownloadDataProcessor(DownloadTaskInfo{}), segmentOffset_(segment.offset), processors_(std::move(processors)) {}

std::int64_t SegmentDownloadDataProcessor::RangeStart(const DownloadDataProcessor& processor) const {
    return processor.task().offset - segmentOffset_;
}

std::int64_t SegmentDownloadDataProcessor::RangeEnd(const DownloadDataProcessor& processor) const {
    return RangeStart(processor) + processor.task().length;
}

bool SegmentDownloadDataProcessor::Begin(std::uint32_t contentLength) {
    position_ = 0;
    next_ = 0;
    bool ok = true;
    for (DownloadDataProcessor* processor : processors_)
        ok = processor->Begin(contentLength) && ok;
    return ok;
}

bool SegmentDownloadDataProcessor::Finish() {
    position_ = 0;
    next_ = 0;
    // Every processor ends its attempt, also after a refusal: one left half-way (a file still
    // open) would refuse the next attempt's Begin, so a cut connection could never be retried.
    bool ok = true;
    for (DownloadDataProcessor* processor : processors_)
        ok = processor->Finish() && ok;
    return ok;
}

DownloadDataProcessor* SegmentDownloadDataProcessor::Find() {
    // The position only grows within an attempt and the ranges are in order, so the search goes
    // on from where it stopped: each processor is passed once per attempt, however many a
    // segment holds (a 10 MiB segment of small files holds tens of thousands).
    while (next_ < processors_.size() && RangeEnd(*processors_[next_]) <= position_)
        ++next_;
    if (next_ == processors_.size() || RangeStart(*processors_[next_]) > position_)
        return nullptr;
    return processors_[next_];
}

bool SegmentDownloadDataProcessor::Write(const char* data, std::uint32_t size) {
    bool ok = true;
    if (segmentOffset_ < 0) {
        for (DownloadDataProcessor* processor : processors_)
            ok = processor->Write(data, size) && ok;
        return ok;
    }
    while (size > 0) {
        DownloadDataProcessor* processor = Find();
        if (!processor)
            return false;
        auto piece = static_cast<std::uint32_t>(std::min<std::int64_t>(size, RangeEnd(*processor) - position_));
        ok = processor->Write(data, piece) && ok;
        position_ += piece;
        data += piece;
        size -= piece;
    }
    return ok;
}

bool SegmentDownloadDataProcessor::GetContent(std::string&) {
    return true;
}

std::uint64_t SegmentDownloadDataProcessor::HeldBytes() const {
    if (segmentOffset_ < 0)
        return 0;
    std::uint64_t held = 0;
    for (const DownloadDataProcessor* processor : processors_) {
        std::uint32_t length = processor->task().length;
        if (RangeStart(*processor) != static_cast<std::int64_t>(held))
            break;  // a task without a processor: its bytes are not here
        std::uint64_t kept = std::min<std::uint64_t>(processor->HeldBytes(), length);
        held += kept;
        if (kept < length)
            break;
    }
    return held;
}

bool SegmentDownloadDataProcessor::Resume(std::uint32_t contentLength) {
    const auto held = static_cast<std::int64_t>(HeldBytes());
    position_ = held;
    next_ = 0;
    bool ok = true;
    for (DownloadDataProcessor* processor : processors_) {
        std::int64_t start = RangeStart(*processor);
        if (RangeEnd(*processor) <= held)
            continue;
        ok = (start < held ? processor->Resume(contentLength) : processor->Begin(contentLength)) && ok;
    }
    return ok;
}

bool SegmentDownloadDataProcessor::Hold() {
    position_ = 0;
    next_ = 0;
    bool ok = true;
    for (DownloadDataProcessor* processor : processors_)
        ok = processor->Hold() && ok;
    return ok;
}
