#include "download/HttpTransfer.h"

#include "base/Trace.h"
#include "download/DownloadDataProcessor.h"
#include "download/HttpRequestTarget.h"
#include "download/MirrorSet.h"
#include "download/RateLimiter.h"
#include "platform/HttpExchange.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <limits>
#include <new>

namespace {

const char kAcceptLine[] = "Accept: */*";
const char kUserAgentLine[] =
    "User-Agent:Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/45.0.2454.101 Safari/537.36";
const char kFormContentTypeLine[] = "Content-Type:application/x-www-form-urlencoded;charset=UTF-8";
const char kJsonContentTypeLine[] = "Content-Type:application/json;charset=UTF-8";
const char kNetworkFailedTrace[] = "请求网络数据失败";
const char kMirrorLeftTrace[] = "镜像过慢,改用其他镜像\t";
const char kTooSlowTrace[] = "下载速度过慢";

// Processors receive the body in pieces of at most this size.
constexpr std::size_t kChunkSize = 1024;

}  // namespace

struct HttpTransfer::Request {
    std::string url;  // as given: the first server's
    HttpRequestTarget target;
    DownloadDataProcessor* processor = nullptr;
    HttpVerb verb = kVerbGet;
    std::string body;
    std::int64_t offset = -1;
    std::uint32_t length = 0;
};

namespace {

// What one attempt learnt from the answer; decides whether its body is used.
class AttemptState : public platform::HttpExchangeHandler {
public:
    const std::atomic<int>* cancelFlag = nullptr;
    DownloadDataProcessor* processor = nullptr;
    bool ranged = false;
    bool resumed = false;     // the asked bytes follow bytes the processor holds
    std::int64_t offset = 0;  // the asked bytes: from offset, length of them
    std::uint32_t length = 0;

    MirrorSet* mirrors = nullptr;  // with the server the attempt asks
    std::size_t mirror = 0;
    RateLimiter* limiter = nullptr;
    // Waits before the bytes are used, as the limiter says; ends early when cancelled.
    std::function<void(std::chrono::nanoseconds)> pace;
    std::uint32_t minimumRate = 0;
    std::chrono::milliseconds rateWindow{0};

    bool decided = false;  // the final response's status was looked at
    int outcome = 0;       // nonzero: the answer ended the attempt with this result
    std::uint64_t received = 0;
    // The rate rule's window: when it began and the body bytes since.
    std::chrono::steady_clock::time_point windowStart;
    std::uint64_t windowBytes = 0;

    bool Cancelled() const { return cancelFlag->load() != 0; }

    // Memory running out while the processor takes the answer (a text body growing) refuses it,
    // which fails the attempt like any refusal; no exception reaches the system's HTTP client.
    bool OnResponse(int status, std::int64_t contentLength, const std::string& contentRange) override {
        try {
            return Decide(status, contentLength, contentRange);
        } catch (const std::bad_alloc&) {
            outcome = kTransferWriteRefused;
            return false;
        }
    }

    bool OnBody(const char* data, std::size_t total) override {
        try {
            return Deliver(data, total);
        } catch (const std::bad_alloc&) {
            outcome = kTransferWriteRefused;
            return false;
        }
    }

private:
    // Looks at the final response before any of its body is used.
    bool Decide(int status, std::int64_t contentLength, const std::string& contentRange) {
        decided = true;
        if (status != 200 && status != 206) {
            outcome = status;
            return false;
        }
        if (ranged) {
            // A 200 holds the resource from its first byte: it is the asked range only when that
            // range is the whole resource.
            bool exact = status == 206
                             ? ContentRangeMatches(contentRange) && (contentLength < 0 || contentLength == length)
                             : offset == 0 && contentLength == static_cast<std::int64_t>(length);
            if (!exact) {
                outcome = kTransferNetworkFailed;
                return false;
            }
        }
        auto announced = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(contentLength, 0, std::numeric_limits<std::uint32_t>::max()));
        if (!(resumed ? processor->Resume(announced) : processor->Begin(announced))) {
            outcome = kTransferBeginRefused;
            return false;
        }
        windowStart = std::chrono::steady_clock::now();
        return true;
    }

    // Looked at as bytes arrive: a body that stops altogether is the idle limit's to end.
    bool FastEnough(std::size_t arrived) {
        windowBytes += arrived;
        auto now = std::chrono::steady_clock::now();
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - windowStart);
        if (minimumRate == 0 || elapsed < rateWindow)
            return true;
        bool fast =
            windowBytes * 1000 >= static_cast<std::uint64_t>(minimumRate) * static_cast<std::uint64_t>(elapsed.count());
        windowStart = now;
        windowBytes = 0;
        return fast;
    }

    bool Deliver(const char* data, std::size_t total) {
        if (!FastEnough(total)) {
            TraceLine(kTooSlowTrace);
            outcome = kTransferNetworkFailed;
            return false;
        }
        if (ranged && received + total > length) {
            outcome = kTransferNetworkFailed;
            return false;
        }
        if (mirrors && !mirrors->Delivered(mirror, total)) {
            // Too slow beside the others: the held bytes go on from another server.
            TraceLine(kMirrorLeftTrace + mirrors->Name(mirror));
            outcome = kTransferNetworkFailed;
            return false;
        }
        if (limiter) {
            auto wait = limiter->Take(total);
            if (wait.count() > 0) {
                pace(wait);
                // The player's own limit is no sign of a slow server.
                windowStart += std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait);
            }
        }
        for (std::size_t done = 0; done < total; done += kChunkSize) {
            if (Cancelled())
                return false;
            auto piece = static_cast<std::uint32_t>(std::min(kChunkSize, total - done));
            if (!processor->Write(data + done, piece)) {
                outcome = kTransferWriteRefused;
                return false;
            }
            received += piece;
        }
        return true;
    }

    // "bytes first-last/total" naming exactly the asked range.
    bool ContentRangeMatches(const std::string& contentRange) const {
        std::int64_t first = 0, last = 0;
        if (std::sscanf(contentRange.c_str(), "bytes %" SCNd64 "-%" SCNd64 "/", &first, &last) != 2)
            return false;
        return first == offset && last == offset + static_cast<std::int64_t>(length) - 1;
    }
};

}  // namespace

HttpTransfer::HttpTransfer() {
    UseFormHeaders();
}

void HttpTransfer::UseFormHeaders() {
    headerLines_ = {kAcceptLine, kUserAgentLine, kFormContentTypeLine};
}

void HttpTransfer::UseJsonHeaders() {
    headerLines_ = {kAcceptLine, kUserAgentLine, kJsonContentTypeLine};
}

void HttpTransfer::Cancel() {
    {
        std::lock_guard<std::mutex> guard(pauseMutex_);
        cancelFlag_.exchange(1);
    }
    pauseWake_.notify_all();
}

void HttpTransfer::ResetCancel() {
    cancelFlag_.exchange(0);
}

void HttpTransfer::PauseBeforeRetry() {
    std::unique_lock<std::mutex> lock(pauseMutex_);
    pauseWake_.wait_for(lock, timings_.retryPause, [this] { return IsCancelled(); });
}

int HttpTransfer::Transfer(const std::string& url,
                           DownloadDataProcessor* processor,
                           HttpVerb verb,
                           const std::string& body,
                           std::int64_t offset,
                           std::uint32_t length) {
    servedMirror_ = 0;
    if (!processor)
        return kTransferInvalid;
    Request request;
    request.url = url;
    if (!ParseRequestTarget(url, request.target))
        return kTransferInvalid;
    // The last asked byte, offset + length - 1, must be representable.
    if (offset >= 0 && length > 0 && offset - 1 > std::numeric_limits<std::int64_t>::max() - length)
        return kTransferInvalid;
    request.processor = processor;
    request.verb = verb;
    request.body = body;
    request.offset = offset;
    request.length = length;

    const bool ranged = offset >= 0;
    const std::size_t servers = mirrors_ ? mirrors_->size() : 1;
    std::vector<int> tries(servers, 0);
    auto choose = [&] { return mirrors_ ? mirrors_->Choose(tries, maxAttempts_) : tries[0] < maxAttempts_ ? 0 : -1; };
    int result = kTransferInvalid;
    int mirror = choose();
    for (int attempt = 1; mirror >= 0; ++attempt) {
        if (IsCancelled())
            return kTransferCancelled;
        // A cut attempt's bytes that the processor kept are not asked for again.
        std::uint64_t held = ranged ? std::min<std::uint64_t>(processor->HeldBytes(), length) : 0;
        if (length > 0 && held == length)
            return processor->Finish() ? kTransferOk : kTransferNetworkFailed;
        if (attemptCallback_)
            attemptCallback_(attempt, maxAttempts_ * static_cast<int>(servers));
        // Chosen again as the attempt starts and counted on its server at once: two transfers
        // starting together would otherwise both take the server that looked idle.
        if (mirrors_ && (mirror = mirrors_->StartAttempt(tries, maxAttempts_)) < 0)
            break;
        result = Attempt(request, held, static_cast<std::size_t>(mirror));
        ++tries[static_cast<std::size_t>(mirror)];
        const int next = choose();  // the server of another attempt, when one follows
        bool another = result != kTransferOk && ranged && next >= 0 && !IsCancelled();
        if (!(another && processor->Hold()) && !processor->Finish())
            result = kTransferNetworkFailed;
        if (IsCancelled())
            return kTransferCancelled;
        if (result == kTransferOk) {
            servedMirror_ = mirror;
            return result;
        }
        // A server not tried yet is asked at once; one asked before after the pause (also after
        // the last attempt).
        if (next < 0 || tries[static_cast<std::size_t>(next)] > 0)
            PauseBeforeRetry();
        else
            TraceLine("改用镜像\t" + mirrors_->Name(static_cast<std::size_t>(next)));
        mirror = next;
    }
    return result;
}

int HttpTransfer::Attempt(const Request& request, std::uint64_t held, std::size_t mirror) {
    platform::HttpExchangeRequest exchange;
    exchange.url = request.target.url;
    if (mirror > 0) {
        HttpRequestTarget target;
        if (!ParseRequestTarget(mirrors_->UrlFor(request.url, mirror), target))
            return kTransferInvalid;
        exchange.url = target.url;
    }
    exchange.post = request.verb == kVerbPost;
    if (exchange.post)
        exchange.body = request.body;
    exchange.headerLines = headerLines_;
    bool ranged = request.offset >= 0;
    // What this attempt asks for: the range after the bytes held from earlier attempts.
    std::int64_t from = request.offset + static_cast<std::int64_t>(held);
    auto length = static_cast<std::uint32_t>(request.length - held);
    if (ranged) {
        char range[96];
        std::snprintf(range, sizeof(range), "Range: bytes=%" PRId64 "-%" PRId64, from,
                      request.offset + static_cast<std::int64_t>(request.length) - 1);
        exchange.headerLines.emplace_back(range);
    }
    exchange.idleLimit = timings_.receiveIdle;
    exchange.cancelFlag = &cancelFlag_;

    AttemptState state;
    state.cancelFlag = &cancelFlag_;
    state.processor = request.processor;
    state.ranged = ranged;
    state.resumed = held > 0;
    state.offset = from;
    state.length = length;
    if (mirrors_) {
        state.mirrors = mirrors_;
        state.mirror = mirror;
    }
    state.limiter = timings_.rateLimit.get();
    state.pace = [this](std::chrono::nanoseconds wait) {
        std::unique_lock<std::mutex> lock(pauseMutex_);
        pauseWake_.wait_for(lock, wait, [this] { return IsCancelled(); });
    };
    state.minimumRate = timings_.minimumRate;
    state.rateWindow = timings_.rateWindow;

    platform::HttpExchangeOutcome outcome = platform::RunHttpExchange(exchange, state);
    int result = kTransferOk;
    // Checked in this order, and Decide() acts, so two outcomes each stand in two branches.
    // NOLINTBEGIN(bugprone-branch-clone)
    if (state.outcome != 0) {
        result = state.outcome;
    } else if (state.Cancelled()) {
        result = kTransferCancelled;
    } else if (outcome != platform::HttpExchangeOutcome::kComplete) {
        result = kTransferNetworkFailed;
    } else if (ranged && state.received != length) {
        result = kTransferNetworkFailed;
    }
    // NOLINTEND(bugprone-branch-clone)
    if (mirrors_)
        mirrors_->AttemptEnded(mirror, result == kTransferOk || state.received > 0);
    if (result == kTransferNetworkFailed)
        TraceLine(kNetworkFailedTrace);
    return result;
}
