#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A loopback proxy in front of one server (nginx) that misbehaves where nginx cannot: it relays
// each request to the server and the answer back, and can pace the answers, cut one after a number
// of its body bytes, or hold one there until released or the proxy stops. It records each
// request's target and Range header and counts the body bytes it relayed. Listens on 127.0.0.1
// and a free port from construction to destruction; one thread per connection.
class CuttingProxy {
public:
    struct Behaviour {
        std::uint64_t bytesPerSecond = 0;  // each answer's body at most this fast; 0: as it comes
        // For requests whose target holds `path` (all when empty):
        std::string path;
        std::int64_t cutAfter = -1;   // the connection closes after this many body bytes...
        int cutTimes = 1;             // ...of the first this many such answers
        std::int64_t holdAfter = -1;  // the first such answer stops after this many body bytes
    };
    struct Request {
        std::string target;
        std::string range;  // empty when the request had none
    };

    explicit CuttingProxy(int serverPort);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const;
    // For the requests that arrive afterwards.
    void SetBehaviour(const Behaviour& behaviour);

    std::vector<Request> Requests() const;
    // Body bytes of answers to requests whose target holds `path`, relayed so far.
    std::uint64_t BodyBytesRelayed(const std::string& path) const;
    // Waits until an answer is held; false after `timeoutMilliseconds`.
    bool WaitForHold(int timeoutMilliseconds) const;
    void Release();

private:
    void Accept();
    void Serve(int client);

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Behaviour behaviour_;
    int cuts_ = 0;
    bool held_ = false;  // an answer waits at holdAfter
    bool holdUsed_ = false;
    bool released_ = false;
    std::vector<Request> requests_;
    std::vector<std::pair<std::string, std::uint64_t>> relayed_;  // target, body bytes
    std::vector<std::thread> connections_;
    std::vector<int> sockets_;
};

}  // namespace testsupport
