#include "download/DownloadTextProcessor.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Bodies up to this size never reallocate while they stream in.
constexpr std::size_t kReservedTextSize = 16 * 1024 * 1024;

// Where the content starts: after a UTF-8 byte-order mark.
std::size_t ContentStart(const std::string& text) {
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
}

}  // namespace

bool DownloadTextProcessor::Begin(std::uint32_t) {
    text_.clear();
    try {
        text_.reserve(std::min(kReservedTextSize, limit_));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool DownloadTextProcessor::Finish() {
    return true;
}

bool DownloadTextProcessor::Write(const char* data, std::uint32_t size) {
    if (size > limit_ - text_.size())
        return false;
    // A body larger than memory fails the attempt instead of ending the process.
    try {
        text_.append(data, size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void DownloadTextProcessor::TakeContent(std::string& out) {
    out = std::move(text_);
    text_ = std::string();
    out.erase(0, ContentStart(out));
}

bool DownloadTextProcessor::GetContent(std::string& out) {
    std::size_t start = ContentStart(text_);
    try {
        out.assign(text_, start, std::string::npos);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
