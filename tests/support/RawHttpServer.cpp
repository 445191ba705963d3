/*
 * Serves one fixed byte string as the answer to every connection on a loopback port and records
 * each request's raw bytes as received. One background thread polls the listener and serves
 * connections one at a time on that same thread. It reads until the head and the Content-Length
 * body are complete, stores the request under the mutex and wakes waiters. It then sends the
 * response unchanged and closes. The destructor sets stopping_ and joins, which the 50 ms poll
 * timeouts allow promptly.
 */
#include "support/RawHttpServer.h"

#include "support/LoopbackListener.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace testsupport {
namespace {

// Scans the head line by line for a case-insensitive Content-Length and parses its decimal value,
// so "content-length: 12" gives 12; without the header it returns 0 and the request ends at the
// blank line.
std::size_t ContentLength(const std::string& head) {
    std::size_t start = 0;
    while (start < head.size()) {
        std::size_t end = head.find("\r\n", start);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(start, end - start);
        if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0)
            return static_cast<std::size_t>(std::strtoul(line.c_str() + 15, nullptr, 10));
        start = end + 2;
    }
    return 0;
}

}  // namespace

// The listener is opened before the thread starts, so port_ and listener_ are already set when Run
// first reads them.
RawHttpServer::RawHttpServer(std::string response) : response_(std::move(response)) {
    listener_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] { Run(); });
}

RawHttpServer::~RawHttpServer() {
    stopping_ = true;
    // Joining before closing the listener keeps Run from polling a closed descriptor.
    thread_.join();
    ::close(listener_);
}

std::string RawHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawHttpServer::Requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
}

bool RawHttpServer::WaitForRequests(std::size_t count, int timeoutSeconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(timeoutSeconds), [&] { return requests_.size() >= count; });
}

// Collects the request line and headers, stopping at the first empty line (end == start) or when
// no CRLF remains.
std::vector<std::string> RawHttpServer::HeadLines(const std::string& request) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = request.find("\r\n", start);
        if (end == std::string::npos || end == start)
            return lines;
        lines.push_back(request.substr(start, end - start));
        start = end + 2;
    }
}

std::string RawHttpServer::Body(const std::string& request) {
    std::size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? "" : request.substr(end + 4);
}

void RawHttpServer::Run() {
    // Short poll intervals let the destructor end the loop promptly.
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            ServeConnection(connection);
    }
}

void RawHttpServer::ServeConnection(int connection) {
    std::string request;
    std::size_t wanted = std::string::npos;
    char buffer[4096];
    // wanted stays npos until the blank line is seen, so a head split across reads still works;
    // the peer closing or an error ends reading early with whatever arrived.
    while (!stopping_ && (wanted == std::string::npos || request.size() < wanted)) {
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
        std::size_t headEnd = request.find("\r\n\r\n");
        // wanted is computed once: a head ending at offset 100 with Content-Length 5 gives 100 + 4
        // + 5 = 109 bytes to read.
        if (wanted == std::string::npos && headEnd != std::string::npos)
            wanted = headEnd + 4 + ContentLength(request.substr(0, headEnd));
    }
    // A connection that closed without sending anything is neither recorded nor answered.
    if (!request.empty()) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            requests_.push_back(request);
        }
        arrived_.notify_all();
        std::size_t sent = 0;
        while (sent < response_.size()) {
            // MSG_NOSIGNAL keeps a client that has hung up from raising SIGPIPE; a failed send
            // just stops sending.
            ssize_t n = ::send(connection, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
    }
    ::shutdown(connection, SHUT_RDWR);
    ::close(connection);
}

}  // namespace testsupport
