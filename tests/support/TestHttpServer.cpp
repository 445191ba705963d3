/*
 * Runs an httplib server, plain or TLS with a generated certificate, on a loopback port and routes
 * every GET and POST through Handle. Handle records the request and takes the route and its hit
 * count under one mutex. It answers with a 404, an early failure, a redirect, a fixed status or
 * the file, which may be ranged, shifted, overrun, dripped, cut or stalled. Dripped and stalled
 * answers wait on the same condition variable that WaitForRequests and WaitForStalls use.
 * ReleaseStalls and the destructor set flags under the mutex and notify it, which ends those
 * waits.
 */
#include "support/TestHttpServer.h"

#include "support/SelfSignedCertificate.h"

#include <openssl/pem.h>

#include <httplib.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <stdexcept>

// Debian ships cpp-httplib as a shared library built without ThreadSanitizer: the thread pool
// hands connections over in code the sanitizer cannot see, so it reports the library's own
// accesses as races. Only the test server runs inside that library.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}

namespace testsupport {
namespace {

// "bytes=first-last" with both numbers; anything else is treated as no usable range.
bool ParseRange(const std::string& header, std::int64_t& first, std::int64_t& last) {
    // The trailing %c is filled only when characters follow the last number, so exactly 2
    // conversions means nothing trailed: "bytes=10-19" passes, "bytes=10-" gives 1,
    // "bytes=10-19,30-39" gives 3, and "bytes=20-10" fails first <= last.
    char end = 0;
    return std::sscanf(header.c_str(), "bytes=%" SCNd64 "-%" SCNd64 "%c", &first, &last, &end) == 2 && first >= 0 &&
           first <= last;
}

}  // namespace

// A linear scan that returns the first case-insensitive match, so "range" finds "Range".
std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return "";
}

bool RecordedRequest::HasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return strcasecmp(header.first.c_str(), name.c_str()) == 0; });
}

// certificate_ is declared before server_, so it is destroyed after the SSL server that was built
// from it.
TestHttpServer::TestHttpServer(Security security) {
    if (security == kTls) {
        certificate_ = std::make_unique<SelfSignedCertificate>();
        server_ = std::make_unique<httplib::SSLServer>(certificate_->certificate(), certificate_->key());
        scheme_ = "https://";
    } else {
        server_ = std::make_unique<httplib::Server>();
        scheme_ = "http://";
    }
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { Handle(request, response); };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    // bind_to_any_port returns the chosen port, or a negative value when binding fails.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("cannot bind a test server");
    listener_ = std::thread([this] { server_->listen_after_bind(); });
    // Spins until listen_after_bind is running, so a request sent right after construction finds
    // the server accepting.
    while (!server_->is_running())
        std::this_thread::yield();
}

// stopping_ is set and waiters are woken before stop(), so content providers blocked in drip or
// stall waits return false and httplib's workers can finish before the join.
TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    listener_.join();
}

std::string TestHttpServer::Url(const std::string& path) const {
    return scheme_ + "127.0.0.1:" + std::to_string(port_) + path;
}

// Replacing a route keeps its count in hits_, so failFirst, faultsFrom and cutTimes go on counting
// from earlier requests to that path.
void TestHttpServer::Serve(const std::string& path, Route route) {
    std::lock_guard<std::mutex> guard(mutex_);
    routes_[path] = std::move(route);
}

std::vector<RecordedRequest> TestHttpServer::Requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
}

std::size_t TestHttpServer::RequestCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_.size();
}

bool TestHttpServer::WaitForRequests(std::size_t count, int timeoutSeconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(timeoutSeconds), [&] { return requests_.size() >= count; });
}

bool TestHttpServer::WaitForStalls(std::size_t count, int timeoutMilliseconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), [&] { return stalls_ >= count; });
}

void TestHttpServer::ReleaseStalls() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

void TestHttpServer::Handle(const httplib::Request& request, httplib::Response& response) {
    // This server decides about ranges itself; httplib must not cut the answer again.
    const_cast<httplib::Request&>(request).ranges.clear();

    RecordedRequest record;
    record.method = request.method;
    record.target = request.target;
    record.path = request.path;
    record.version = request.version;
    record.headers.assign(request.headers.begin(), request.headers.end());
    record.body = request.body;

    Route route;
    bool known = false;
    int hit = 0;
    {
        // Recording, route lookup and the hit count share one lock; the route is copied so that a
        // later Serve cannot change this answer midway.
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.push_back(record);
        auto found = routes_.find(request.path);
        if (found != routes_.end()) {
            known = true;
            route = found->second;
            // Hits count from 1 per path: with failFirst 2 the first two requests fail and the
            // third is served.
            hit = ++hits_[request.path];
        }
    }
    changed_.notify_all();

    if (!known) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    // The failure body carries the hit number, for example "failure 2".
    if (hit <= route.failFirst) {
        response.status = route.failStatus;
        response.set_content("failure " + std::to_string(hit), "text/plain");
        return;
    }
    if (!route.location.empty()) {
        response.set_redirect(route.location, 302);
        return;
    }
    if (route.status != 0) {
        response.status = route.status;
        response.set_content(route.statusBody, "text/plain");
        return;
    }

    const std::string& file = route.content;
    auto size = static_cast<std::int64_t>(file.size());
    std::string body = file;
    std::int64_t first = 0, last = 0;
    response.status = 200;
    // Counting after the failures: with failFirst 1 and faultsFrom 2, hit 2 is the first served
    // and is honest, and hit 3 on gets the faults; honest answers reset the three fault settings
    // on their copy only.
    const bool faulty = hit - route.failFirst >= route.faultsFrom;
    if (!faulty) {
        route.honourRange = true;
        route.rangeShift = 0;
        route.overrun.clear();
    }
    // Only a GET with a parsable Range header gets a partial answer; anything else sends the whole
    // file with 200.
    if (request.method == "GET" && route.honourRange && request.has_header("Range") &&
        ParseRange(request.get_header_value("Range"), first, last)) {
        if (first >= size) {
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            response.set_content("", "text/plain");
            return;
        }
        // The shift is applied and then clamped into the file: with size 100, bytes=10-200 and
        // shift 5, first is 15 and last is min(200, 99) + 5 = 104, clamped to 99, giving 85 bytes
        // with "bytes 15-99/100".
        first = std::clamp<std::int64_t>(first + route.rangeShift, 0, size - 1);
        last = std::clamp<std::int64_t>(std::min(last, size - 1) + route.rangeShift, first, size - 1);
        body = file.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
        response.status = 206;
        response.set_header("Content-Range",
                            "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
    }
    // The overrun is appended after the range is chosen, so it counts in the advertised length and
    // goes out as if it were part of the range.
    body += route.overrun;

    // Each provider call waits dripEvery, or returns false as soon as the server stops, then
    // writes the single byte at httplib's offset, so an n-byte body takes about n intervals.
    if (route.dripEvery.count() > 0) {
        auto shared = std::make_shared<std::string>(std::move(body));
        response.set_content_provider(
            shared->size(), "application/octet-stream",
            [this, shared, drip = route.dripEvery](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                std::unique_lock<std::mutex> lock(mutex_);
                if (changed_.wait_for(lock, drip, [this] { return stopping_; }))
                    return false;
                lock.unlock();
                return sink.write(shared->data() + offset, 1);
            });
        return;
    }
    // cutTimes counts served requests, not failed ones: with failFirst 1 and cutTimes 2, hits 2
    // and 3 are cut; a cut takes precedence over stallAfter when both are set.
    bool cut = route.cutAfter >= 0 && hit - route.failFirst <= route.cutTimes;
    if (!cut && route.stallAfter < 0) {
        response.set_content(body, "application/octet-stream");
        return;
    }
    std::int64_t limit = cut ? route.cutAfter : route.stallAfter;
    // With cutAtFileByte the limit becomes a file offset: cutAfter 100 on a range starting at 60
    // sends 40 bytes, and on a range starting at 150 sends none; an unranged answer has first 0.
    if (cut && route.cutAtFileByte)
        limit = std::max<std::int64_t>(0, limit - first);
    auto shared = std::make_shared<std::string>(std::move(body));
    auto stalled = std::make_shared<bool>(false);
    response.set_content_provider(
        shared->size(), "application/octet-stream",
        [this, shared, stalled, limit, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            auto position = static_cast<std::int64_t>(offset);
            // Below the limit only the part up to it is written, so the answer stops exactly at
            // limit bytes even when httplib asks for more.
            if (position < limit) {
                std::size_t piece = std::min<std::size_t>(length, static_cast<std::size_t>(limit - position));
                return sink.write(shared->data() + offset, piece);
            }
            // Returning false ends the answer short of its Content-Length.
            if (cut)
                return false;
            std::unique_lock<std::mutex> lock(mutex_);
            // stalls_ counts each answer once, however often httplib calls back past the limit.
            if (!*stalled) {
                *stalled = true;
                ++stalls_;
                changed_.notify_all();
            }
            // released_ is never reset, so after one ReleaseStalls every later stall passes
            // straight through; once released, the rest of the body goes out from this offset.
            changed_.wait(lock, [this] { return released_ || stopping_; });
            if (stopping_)
                return false;
            lock.unlock();
            return sink.write(shared->data() + offset, length);
        });
}

// Writes the certificate as PEM into a memory BIO and copies its bytes; if the write fails, the
// result stays empty.
std::string TestHttpServer::CertificatePem() const {
    if (!certificate_)
        return {};
    BIO* bio = BIO_new(BIO_s_mem());
    std::string pem;
    if (bio && PEM_write_bio_X509(bio, certificate_->certificate()) == 1) {
        char* data = nullptr;
        long size = BIO_get_mem_data(bio, &data);
        pem.assign(data, static_cast<std::size_t>(size));
    }
    BIO_free(bio);
    return pem;
}

}  // namespace testsupport
