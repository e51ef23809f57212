/*
 * Serves canned answers over real loopback HTTP, so that a client can be tried against good,
 * failing and unending responses. The test registers an Answer for a path through set(); one
 * catch-all handler, running on the server's threads, looks it up under mutex_ and builds the
 * response after letting the lock go. stopping_ ends streamed bodies when the server is torn down.
 * A plain socket beside the server gives an address that connects but never replies.
 */
#include "support/loopback_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace cs::testing {

// The server is already listening when the constructor returns, so url() can be used at once.
// Answers can be set later, because the handler looks them up on each request.
LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
    // Requests to this server go straight to it, never through a proxy named in the
    // environment (the game run by a window test inherits this).
    for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
    // One request per connection, so no worker sits waiting on an idle client when the destructor
    // stops the server.
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Answer a;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Counted before the lookup, so requests for paths without an answer, which get 404,
            // count too.
            ++hits_[req.path];
            auto it = answers_.find(req.path);
            if (it == answers_.end()) {
                res.status = 404;
                return;
            }
            // A copy, because a later set() may replace the map's entry once the lock is gone.
            a = it->second;
        }
        switch (a.kind) {
            case Answer::Kind::body: res.set_content(a.body, a.type.c_str()); break;
            case Answer::Kind::status: res.status = a.code; break;
            case Answer::Kind::redirect: res.set_redirect(a.body, 302); break;
            case Answer::Kind::endless:
                res.set_chunked_content_provider("text/xml", [this](size_t, httplib::DataSink& sink) {
                    // Each call sends the same 16,391 bytes (a 7-byte tag and 16,384 spaces).
                    // Returning false, on stopping or a failed write, breaks the stream off.
                    static const std::string block = "<games>" + std::string(16 * 1024, ' ');
                    if (stopping_) return false;
                    return sink.write(block.data(), block.size());
                });
                break;
            case Answer::Kind::trickle: {
                // Shared ownership, because the provider runs after this handler has returned and
                // `a` is gone.
                auto body = std::make_shared<std::string>(a.body);
                int pause = a.pause_ms;
                res.set_chunked_content_provider("text/xml", [this, body, pause](size_t offset, httplib::DataSink& sink) {
                    if (stopping_) return false;
                    // offset counts the body bytes already sent. A 3-byte body with a 50 ms pause
                    // sleeps at offsets 0, 1 and 2, taking at least 150 ms, then finishes at 3; an
                    // empty body finishes at once.
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                    return sink.write(body->data() + offset, 1);
                });
                break;
            }
        }
    });
    // Bound here and not on the thread, so that port_ is known before listening begins.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // A socket that listens and never accepts: connections complete, answers never come.
    silent_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname reads back below.
    addr.sin_port = 0;
    if (silent_fd_ >= 0 && ::bind(silent_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(silent_fd_, 8) == 0) {
        socklen_t len = sizeof addr;
        ::getsockname(silent_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        silent_port_ = ntohs(addr.sin_port);
    }
}

LoopbackServer::~LoopbackServer() {
    // Set before the join: the server thread waits for answers in progress, and an endless one
    // would go on for as long as its client kept reading.
    stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    if (silent_fd_ >= 0) ::close(silent_fd_);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackServer::silent_url() const {
    return "http://127.0.0.1:" + std::to_string(silent_port_) + "/list.xml";
}

void LoopbackServer::set(const std::string& path, Answer a) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = std::move(a);
}

void LoopbackServer::serve(const std::string& path, std::string body, std::string type) {
    Answer a;
    a.body = std::move(body);
    a.type = std::move(type);
    set(path, std::move(a));
}

void LoopbackServer::status(const std::string& path, int code) {
    Answer a;
    a.kind = Answer::Kind::status;
    a.code = code;
    set(path, std::move(a));
}

void LoopbackServer::redirect(const std::string& path, std::string location) {
    Answer a;
    a.kind = Answer::Kind::redirect;
    // For a redirect, body carries the target address.
    a.body = std::move(location);
    set(path, std::move(a));
}

void LoopbackServer::endless(const std::string& path) {
    Answer a;
    a.kind = Answer::Kind::endless;
    set(path, std::move(a));
}

void LoopbackServer::trickle(const std::string& path, std::string body, int pause_ms) {
    Answer a;
    a.kind = Answer::Kind::trickle;
    a.body = std::move(body);
    a.pause_ms = pause_ms;
    set(path, std::move(a));
}

int LoopbackServer::hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // find() leaves the map unchanged, so asking about an unrequested path adds no entry.
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

}  // namespace cs::testing
