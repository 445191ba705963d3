/*
 * Every override appends its letter to calls_ and updates the body, chunk size or content length
 * under one mutex, then returns the matching accept flag. Write notifies the condition variable
 * after releasing the lock. WaitForBytes waits on that notification, so a test can block until a
 * transfer has delivered a given number of bytes.
 */
#include "support/RecordingProcessor.h"

#include <algorithm>
#include <chrono>

namespace testsupport {

// Begin clears the body, so Body and WaitForBytes count only the attempt started here.
bool RecordingProcessor::Begin(std::uint32_t contentLength) {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_ += "B";
    body_.clear();
    contentLength_ = contentLength;
    return acceptBegin;
}

bool RecordingProcessor::Finish() {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_ += "F";
    ++finishes_;
    return acceptFinish;
}

bool RecordingProcessor::Write(const char* data, std::uint32_t size) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        calls_ += "W";
        body_.append(data, size);
        largestWrite_ = std::max(largestWrite_, size);
    }
    changed_.notify_all();
    return acceptWrite;
}

std::uint64_t RecordingProcessor::HeldBytes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    // Held bytes are reported only when resumable, because Resume keeps body_ and later Writes
    // append after it.
    return resumable ? body_.size() : 0;
}

// Unlike Begin, Resume leaves body_ intact, so 300 held bytes plus 200 new ones make a 500-byte
// Body.
bool RecordingProcessor::Resume(std::uint32_t contentLength) {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_ += "R";
    contentLength_ = contentLength;
    return resumable;
}

bool RecordingProcessor::Hold() {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_ += "H";
    return resumable;
}

bool RecordingProcessor::GetContent(std::string& out) {
    std::lock_guard<std::mutex> guard(mutex_);
    out = body_;
    return true;
}

std::string RecordingProcessor::Calls() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return calls_;
}

std::string RecordingProcessor::Body() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return body_;
}

std::uint32_t RecordingProcessor::LargestWrite() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return largestWrite_;
}

std::uint32_t RecordingProcessor::LastContentLength() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return contentLength_;
}

int RecordingProcessor::FinishCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return finishes_;
}

bool RecordingProcessor::WaitForBytes(std::size_t bytes) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before waiting, so the call returns true at once when enough bytes
    // are already there.
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return body_.size() >= bytes; });
}

}  // namespace testsupport
