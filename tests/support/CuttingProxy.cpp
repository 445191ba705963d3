/*
 * A loopback HTTP proxy for tests that relays each connection to a server port and can alter the
 * answer body. It can cut the body after a byte count for a limited number of requests, hold it
 * once at a byte offset until Release, or pace it at a byte rate. The Accept thread polls the
 * listener and starts one Serve thread per client. Serve reads the request head, connects
 * upstream, records the target and Range header, then relays the answer. All shared state sits
 * under mutex_, and changed_ signals hold, release and stop.
 */
#include "support/CuttingProxy.h"

#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// Reads until the blank line that ends a head; `rest` keeps what came after it.
bool ReadHead(int socket, std::string& head, std::string& rest) {
    // The returned head includes its blank-line terminator, and `rest` holds any body bytes that
    // arrived in the same reads. It returns false if the peer closes or errors before a blank line
    // appears.
    std::string data;
    char buffer[4096];
    for (;;) {
        std::size_t end = data.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = data.substr(0, end + 4);
            rest = data.substr(end + 4);
            return true;
        }
        ssize_t got = ::recv(socket, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string HeaderValue(const std::string& head, const char* name) {
    const std::size_t length = std::strlen(name);
    // Starts after the first CRLF, skipping the request line. Each line is matched
    // case-insensitively as `name:`, and leading spaces are dropped from the value, so "Range:
    // bytes=0-99" gives "bytes=0-99". A missing header gives an empty string.
    for (std::size_t start = head.find("\r\n"); start != std::string::npos && start + 2 < head.size();) {
        start += 2;
        std::size_t end = head.find("\r\n", start);
        if (end == std::string::npos)
            break;
        if (end - start > length && head[start + length] == ':' &&
            strncasecmp(head.c_str() + start, name, length) == 0) {
            // Clamping to `end` makes an all-space value empty. Without it, the search would run
            // into the next line.
            const std::size_t value = std::min(head.find_first_not_of(' ', start + length + 1), end);
            return head.substr(value, end - value);
        }
        start = end;
    }
    return std::string();
}

bool SendAll(int socket, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of SIGPIPE. The loop covers
        // partial sends.
        ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Returns -1 when connecting fails, closing the socket it opened.
int ConnectTo(int port) {
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return socket;
    if (socket >= 0)
        ::close(socket);
    return -1;
}

}  // namespace

CuttingProxy::CuttingProxy(int serverPort) : serverPort_(serverPort) {
    // The listener is open before the acceptor thread starts, so Accept never polls an unset
    // descriptor.
    listener_ = ListenOnLoopback(port_);
    acceptor_ = std::thread([this] { Accept(); });
}

CuttingProxy::~CuttingProxy() {
    // The acceptor is joined before connections_ is taken, so no thread can be added after the
    // move.
    stopping_ = true;
    acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Ends every relay blocked on a socket; held answers wake up and end too.
        for (int socket : sockets_)
            ::shutdown(socket, SHUT_RDWR);
        // The threads are moved out so they can be joined without holding mutex_, which each Serve
        // needs during its cleanup.
        connections = std::move(connections_);
    }
    // Wakes any relay held at its hold point, since its wait also checks stopping_.
    changed_.notify_all();
    for (std::thread& connection : connections)
        connection.join();
    ::close(listener_);
}

std::string CuttingProxy::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void CuttingProxy::SetBehaviour(const Behaviour& behaviour) {
    std::lock_guard<std::mutex> guard(mutex_);
    behaviour_ = behaviour;
    // A new behaviour gets a fresh count of cutTimes and one more hold.
    cuts_ = 0;
    holdUsed_ = false;
}

std::vector<CuttingProxy::Request> CuttingProxy::Requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
}

std::uint64_t CuttingProxy::BodyBytesRelayed(const std::string& path) const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::uint64_t total = 0;
    // Sums every connection whose target contains `path`, so one path can add up several retries.
    for (const auto& [target, bytes] : relayed_) {
        if (target.find(path) != std::string::npos)
            total += bytes;
    }
    return total;
}

bool CuttingProxy::WaitForHold(int timeoutMilliseconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), [this] { return held_; });
}

void CuttingProxy::Release() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

void CuttingProxy::Accept() {
    while (!stopping_) {
        pollfd ready{listener_, POLLIN, 0};
        // The 50 ms poll timeout lets the loop re-check stopping_.
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::lock_guard<std::mutex> guard(mutex_);
        // The client socket is registered before its thread starts, so the destructor can always
        // shut it down.
        sockets_.push_back(client);
        connections_.emplace_back([this, client] { Serve(client); });
    }
}

void CuttingProxy::Serve(int client) {
    std::string head, rest;
    int server = -1;
    if (ReadHead(client, head, rest) && (server = ConnectTo(serverPort_)) >= 0) {
        std::lock_guard<std::mutex> guard(mutex_);
        sockets_.push_back(server);
    }
    if (server < 0) {
        ::close(client);
        return;
    }
    // Takes the text between the first two spaces of the request line: "GET /a/b HTTP/1.1" gives
    // "/a/b".
    const std::string target = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
    Behaviour behaviour;
    std::int64_t cutAfter = -1, holdAfter = -1;
    std::size_t index = 0;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        behaviour = behaviour_;
        // An empty path matches every request. Each matching connection uses up one cut until
        // cutTimes is reached, and only the first matching connection gets the hold.
        if (behaviour.path.empty() || target.find(behaviour.path) != std::string::npos) {
            if (behaviour.cutAfter >= 0 && cuts_ < behaviour.cutTimes) {
                ++cuts_;
                cutAfter = behaviour.cutAfter;
            }
            if (behaviour.holdAfter >= 0 && !holdUsed_) {
                holdUsed_ = true;
                holdAfter = behaviour.holdAfter;
            }
        }
        requests_.push_back({target, HeaderValue(head, "Range")});
        relayed_.emplace_back(target, 0);
        index = relayed_.size() - 1;
    }
    std::string answerHead, body;
    // The request and the answer head pass through unaltered. Only body bytes are counted, paced,
    // cut or held.
    if (SendAll(server, head.data(), head.size()) && SendAll(server, rest.data(), rest.size()) &&
        ReadHead(server, answerHead, body) && SendAll(client, answerHead.data(), answerHead.size())) {
        const Clock::time_point start = Clock::now();
        std::int64_t sent = 0;
        char buffer[16384];
        for (;;) {
            if (body.empty()) {
                ssize_t got = ::recv(server, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                body.assign(buffer, static_cast<std::size_t>(got));
            }
            // Each piece is capped at 4096 bytes and at the distance to the next limit, so a cut
            // or hold lands on its exact byte. For example, with cutAfter 10000, sent 8192 and
            // 16384 bytes buffered, the piece is 1808; on the next pass sent is 10000 and the
            // relay stops.
            std::int64_t piece = static_cast<std::int64_t>(std::min<std::size_t>(body.size(), 4096));
            for (std::int64_t limit : {cutAfter, holdAfter}) {
                if (limit >= 0 && sent < limit)
                    piece = std::min(piece, limit - sent);
            }
            if (cutAfter >= 0 && sent >= cutAfter)
                break;
            // Sets held_ for WaitForHold, then waits for Release or shutdown. Clearing holdAfter
            // means this connection holds only once and then carries on.
            if (holdAfter >= 0 && sent >= holdAfter) {
                std::unique_lock<std::mutex> lock(mutex_);
                held_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_ || stopping_; });
                holdAfter = -1;
                if (stopping_)
                    break;
                continue;
            }
            // Sleeps until sent/bytesPerSecond seconds after the body started. At 1000 B/s with
            // 4096 bytes sent, the next piece waits until 4.096 s.
            if (behaviour.bytesPerSecond > 0) {
                auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                       static_cast<double>(sent) / static_cast<double>(behaviour.bytesPerSecond)));
                std::this_thread::sleep_until(due);
            }
            if (!SendAll(client, body.data(), static_cast<std::size_t>(piece)))
                break;
            body.erase(0, static_cast<std::size_t>(piece));
            sent += piece;
            std::lock_guard<std::mutex> guard(mutex_);
            relayed_[index].second += static_cast<std::uint64_t>(piece);
        }
    }
    // Both sockets leave sockets_ under the lock before they are closed, so the destructor only
    // shuts down descriptors that are still open.
    std::lock_guard<std::mutex> guard(mutex_);
    ::shutdown(client, SHUT_RDWR);
    for (int socket : {client, server}) {
        sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
        ::close(socket);
    }
}

}  // namespace testsupport
