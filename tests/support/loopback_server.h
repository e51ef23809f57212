#pragma once
// A small HTTP server on 127.0.0.1 for download tests, on a port of its own choosing, with
// answers set per path: fixed bodies, status codes, redirects, and hostile ones (a body that
// never ends, a server that trickles, one that never answers). It stops with the test.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace cs::testing {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:PORT" followed by `path` (which starts with "/").
    std::string url(const std::string& path) const;
    // An address on loopback where a socket listens but never answers.
    std::string silent_url() const;

    void serve(const std::string& path, std::string body, std::string type = "text/xml");
    void status(const std::string& path, int code);
    void redirect(const std::string& path, std::string location);
    // A chunked body without a length that goes on until the client stops reading.
    void endless(const std::string& path);
    // `body` sent one byte every `pause_ms` milliseconds.
    void trickle(const std::string& path, std::string body, int pause_ms);

    // Requests taken for `path` so far.
    int hits(const std::string& path) const;

private:
    struct Answer {
        enum class Kind { body, status, redirect, endless, trickle } kind = Kind::body;
        std::string body, type;
        int code = 200;
        int pause_ms = 0;
    };
    void set(const std::string& path, Answer a);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    int silent_fd_ = -1;
    int silent_port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::map<std::string, int> hits_;
};

}  // namespace cs::testing
