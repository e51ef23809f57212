// Web downloads in a browser: each transfer is one request of the browser's own fetch, which
// runs beside the page and reports back between frames; nothing here waits. The limits are the
// desktop's: http and https only, the size counted as the bytes arrive (a larger announced size
// stops the transfer at once), and the time-out of the whole transfer. The browser connects
// and follows redirects by itself: the connect time-out is part of the whole transfer's, and
// it follows redirects to http and https addresses only, up to its own limit.
#include "engine/platform/web_download.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace cs {

struct WebClient::Transfer {
    std::shared_ptr<WebDownload> download;
    emscripten_fetch_t* fetch = nullptr;
    int64_t max_bytes = 0;
    bool too_large = false;
    std::string error;  // set by the browser's report, taken at the next frame
    bool finished = false;

    void close() {
        if (!fetch) return;
        fetch->userData = nullptr;  // no report reaches a closed transfer
        emscripten_fetch_close(fetch);
        fetch = nullptr;
    }

    static Transfer* of(emscripten_fetch_t* f) { return static_cast<Transfer*>(f->userData); }

    static void on_progress(emscripten_fetch_t* f) {
        Transfer* t = of(f);
        if (!t || t->finished) return;
        const auto arrived = static_cast<int64_t>(f->dataOffset + f->numBytes);
        const auto announced = static_cast<int64_t>(f->totalBytes);
        if (arrived > t->max_bytes || announced > t->max_bytes) {
            t->too_large = true;
            t->finished = true;
        } else if (announced > 0) {
            t->download->progress_ = std::min(0.99f, static_cast<float>(static_cast<double>(arrived) / static_cast<double>(announced)));
        }
    }

    static void on_success(emscripten_fetch_t* f) {
        Transfer* t = of(f);
        if (!t || t->finished) return;
        t->finished = true;
        t->download->status_ = f->status;
        if (static_cast<int64_t>(f->numBytes) > t->max_bytes) {
            t->too_large = true;
        } else if (f->status < 200 || f->status > 299) {
            t->error = fmt::format("HTTP status {}", f->status);
        } else {
            t->download->body_.assign(f->data, static_cast<size_t>(f->numBytes));
        }
        t->close();
    }

    static void on_error(emscripten_fetch_t* f) {
        Transfer* t = of(f);
        if (!t || t->finished) return;
        t->finished = true;
        t->download->status_ = f->status;
        if (f->status > 0)
            t->error = fmt::format("HTTP status {}", f->status);
        else
            t->error = f->statusText[0] ? fmt::format("the download failed ({})", f->statusText)
                                        : std::string("the download failed (no answer in time, or refused)");
        t->close();
    }
};

WebClient::WebClient(World& world) : world_(world) {}

WebClient::~WebClient() {
    for (auto& t : transfers_) {
        t->close();
        if (!t->download->done_) {
            t->download->error_ = "the download was stopped";
            t->download->done_ = true;
        }
    }
}

std::shared_ptr<const WebDownload> WebClient::get(const std::string& address) {
    auto d = std::make_shared<WebDownload>();
    d->address_ = address;
    auto fail_now = [&](const std::string& why) {
        d->error_ = why;
        d->done_ = true;
        return d;
    };
    if (address.empty()) return fail_now("no address is set");
    if (!is_web_address(address)) return fail_now("only http and https addresses are downloaded");

    auto t = std::make_unique<Transfer>();
    t->download = d;
    t->max_bytes = limits_.max_bytes;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(1.0, limits_.timeout * 1000 + 0.5));
    attr.userData = t.get();
    attr.onsuccess = &Transfer::on_success;
    attr.onerror = &Transfer::on_error;
    attr.onprogress = &Transfer::on_progress;
    t->fetch = emscripten_fetch(&attr, address.c_str());
    if (!t->fetch) return fail_now("the download could not start");
    transfers_.push_back(std::move(t));
    return d;
}

size_t WebClient::running() const {
    return static_cast<size_t>(std::count_if(transfers_.begin(), transfers_.end(),
                                             [](const auto& t) { return !t->download->done_; }));
}

void WebClient::finish(Transfer& t, const std::string& error) {
    WebDownload& d = *t.download;
    d.error_ = error;
    if (error.empty()) d.progress_ = 1;
    else d.body_.clear();
    d.done_ = true;
    t.close();
}

void WebClient::begin_frame() {
    if (transfers_.empty()) return;
    (void)multi_;  // the desktop's transfer library only
    for (auto& t : transfers_) {
        if (t->download->done_) continue;
        if (t->download.use_count() == 1) finish(*t, "the download was stopped");  // nobody waits for it
        else if (t->too_large) finish(*t, fmt::format("the download is larger than {} bytes", t->max_bytes));
        else if (t->finished) finish(*t, t->error);
    }
    transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(), [](const auto& t) { return t->download->done_; }),
                     transfers_.end());
}

}  // namespace cs
