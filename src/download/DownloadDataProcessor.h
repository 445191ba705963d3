#pragma once

#include "download/DownloadTaskInfo.h"

#include <cstdint>
#include <string>
#include <utility>

// Receives one response body as it streams in and decides what becomes of it. A transfer calls,
// per attempt: Begin (only after status 200/206), Write for each chunk of at most 1,024 bytes in
// order, then Finish (after every attempt, also when Begin was never called). A false result of
// Begin, Write or Finish fails the attempt. Used by one worker thread at a time.
//
// Resuming a ranged transfer: before each attempt the transfer asks HeldBytes, the leading bytes
// of the range the processor already holds; the request then asks only for the rest, and an answer
// that starts after held bytes opens with Resume instead of Begin. An attempt cut short while
// more attempts follow ends with Hold instead of Finish: true keeps what arrived for the next
// attempt, false makes the transfer call Finish (the next attempt starts over). A processor that
// cannot resume keeps the defaults below and sees exactly the sequence above.
class DownloadDataProcessor {
public:
    explicit DownloadDataProcessor(DownloadTaskInfo task) : task_(std::move(task)) {}
    virtual ~DownloadDataProcessor() = default;
    DownloadDataProcessor(const DownloadDataProcessor&) = delete;
    DownloadDataProcessor& operator=(const DownloadDataProcessor&) = delete;

    // `contentLength` is the response's Content-Length (0 when absent); no processor relies on it.
    virtual bool Begin(std::uint32_t contentLength) = 0;
    virtual bool Finish() = 0;
    virtual bool Write(const char* data, std::uint32_t size) = 0;
    // Copies what the processor holds or produced into `out`.
    virtual bool GetContent(std::string& out) = 0;

    // Leading bytes of the task's range already held, which the next attempt need not fetch.
    virtual std::uint64_t HeldBytes() const { return 0; }
    // An answer continues the range after HeldBytes(); false refuses it like a refused Begin.
    virtual bool Resume(std::uint32_t /*contentLength*/) { return false; }
    // The attempt was cut short and another follows: keep what arrived (true) or not (false).
    virtual bool Hold() { return false; }

    const DownloadTaskInfo& task() const { return task_; }

private:
    DownloadTaskInfo task_;
};
