#pragma once
// Web downloads of text and pictures over http and https, run beside the frames: the client
// service moves every transfer on a little at the start of each frame and never waits for the
// network, so a slow or silent server costs the frame nothing. Each transfer has a connect
// time-out and a total time-out, a size limit counted as the bytes arrive (a body of unknown
// or endless length is cut off too), and follows a limited number of redirects, to http and
// https addresses only.
//
//   auto d = world.service<WebClient>().get(address);
//   while (!d->done()) co_await next_frame();
//   if (!d->error().empty()) ...; else use d->body();
//
// The limits come from the scene's settings block "web" (each key optional):
//   {"connectTimeout": 10, "timeout": 30, "maxBytes": 4194304, "maxRedirects": 5,
//    "maxPicturePixels": 4194304}

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace cs {

struct WebLimits {
    double connect_timeout = 10;       // seconds until the server has taken the connection
    double timeout = 30;               // seconds for the whole transfer, redirects included
    int64_t max_bytes = 4 << 20;       // body bytes at most
    int max_redirects = 5;             // redirects followed at most
    int64_t max_picture_pixels = 4 << 20;  // pixels a downloaded picture may declare
};

// One transfer, shared by the client and whoever asked for it. A transfer nobody holds any
// more is stopped.
class WebDownload {
public:
    const std::string& address() const { return address_; }
    bool done() const { return done_; }
    // 0..1 while running (by the size the server announced, when it did); exactly 1 only once
    // the whole body has arrived without an error.
    float progress() const { return progress_; }
    // Empty while running and after a success; one line saying what went wrong otherwise.
    const std::string& error() const { return error_; }
    // The body received (text or picture bytes).
    const std::string& body() const { return body_; }
    long status() const { return status_; }

private:
    friend class WebClient;
    std::string address_;
    bool done_ = false;
    float progress_ = 0;
    std::string error_;
    std::string body_;
    long status_ = 0;
};

class WebClient : public Service {
public:
    explicit WebClient(World& world);
    ~WebClient() override;

    // Starts downloading `address`. An address that is not http or https finishes at once
    // with an error (seen by the caller's next look), and so does a client that cannot start.
    std::shared_ptr<const WebDownload> get(const std::string& address);

    const WebLimits& limits() const { return limits_; }
    void set_limits(const WebLimits& limits) { limits_ = limits; }
    // Transfers still running.
    size_t running() const;

    // Moves every transfer on without waiting, and finishes those that are done.
    void begin_frame() override;
    // Reads the scene's "web" settings.
    void scene_loaded() override;

private:
    struct Transfer;
    void finish(Transfer& t, const std::string& error);

    World& world_;
    WebLimits limits_;
    void* multi_ = nullptr;  // the transfer library's multi handle
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace cs
