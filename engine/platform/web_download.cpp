/*
 * Runs http and https downloads on one libcurl multi handle, a little per frame and on the frame's
 * own thread. get() sets up a curl handle and returns a WebDownload at once; the later
 * begin_frame() calls move the bytes, collect the results and drop what has ended. Each Transfer
 * joins a curl handle to the WebDownload its caller also holds, so results reach the caller
 * through that shared object. on_body() runs inside curl_multi_perform() on the same thread and
 * therefore writes without a lock.
 */
#include "engine/platform/web_download.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace cs {

struct WebClient::Transfer {
    std::shared_ptr<WebDownload> download;
    CURL* easy = nullptr;
    int64_t max_bytes = 0;
    bool too_large = false;
    char error_buffer[CURL_ERROR_SIZE] = {};

    // Curl may call this many times for one body. A piece that would pass the limit is refused
    // whole: with a limit of 100 bytes and 90 held, a piece of 20 adds nothing.
    static size_t on_body(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string& body = t->download->body_;
        // Counted as the bytes arrive: a body without a length, or an endless one, stops here.
        if (static_cast<int64_t>(body.size() + n) > t->max_bytes) {
            // Returning less than n makes curl abort with a plain write error; the flag lets
            // begin_frame() report the size instead.
            t->too_large = true;
            return 0;
        }
        body.append(data, n);
        return n;
    }
};

namespace {

// Rounds to the nearest millisecond (2.5 s gives 2500). Zero or less becomes 1, since curl takes a
// time-out of 0 as its default or as no limit.
long to_millis(double seconds) { return seconds <= 0 ? 1 : static_cast<long>(seconds * 1000 + 0.5); }

}  // namespace

WebClient::WebClient(World& world) : world_(world) {
    // Curl's global set-up belongs to the process, so clients of several worlds share one call.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (!multi_) Log::error("web: the download client could not start; every download will fail");
}

// Easy handles leave the multi handle before it is cleaned up. Unfinished downloads are marked
// done, or a caller still holding one would poll forever.
WebClient::~WebClient() {
    for (auto& t : transfers_) {
        if (t->easy) {
            curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
        }
        if (!t->download->done_) {
            t->download->error_ = "the download was stopped";
            t->download->done_ = true;
        }
    }
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Never returns null: a failure to start comes back as a download already done, with its error
// set.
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
    if (!multi_) return fail_now("the download client is not running");

    auto t = std::make_unique<Transfer>();
    t->download = d;
    // Copied here, so a later set_limits() doesn't change a transfer under way.
    t->max_bytes = limits_.max_bytes;
    CURL* e = curl_easy_init();
    if (!e) return fail_now("the download could not start");
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, address.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, limits_.max_redirects)));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, to_millis(limits_.connect_timeout));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, to_millis(limits_.timeout));
    // Refuses a body by its announced length; on_body() covers those that announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.max_bytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "castle-siege");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    // Curl keeps this raw pointer, and the error buffer's too. The Transfer is held by unique_ptr
    // so that its address survives growth of transfers_.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error_buffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        curl_easy_cleanup(e);
        return fail_now("the download could not start");
    }
    transfers_.push_back(std::move(t));
    return d;
}

size_t WebClient::running() const {
    return static_cast<size_t>(std::count_if(transfers_.begin(), transfers_.end(),
                                             [](const auto& t) { return !t->download->done_; }));
}

// Leaves the entry in transfers_, so callers may finish transfers while looping over it;
// begin_frame() erases it afterwards.
void WebClient::finish(Transfer& t, const std::string& error) {
    WebDownload& d = *t.download;
    d.error_ = error;
    if (error.empty()) d.progress_ = 1;
    d.done_ = true;
    if (t.easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }
}

void WebClient::begin_frame() {
    if (!multi_ || transfers_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    // A transfer nobody waits for any more is stopped.
    for (auto& t : transfers_)
        if (!t->download->done_ && t->download.use_count() == 1) finish(*t, "the download was stopped");

    int still_running = 0;
    curl_multi_perform(multi, &still_running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t) continue;
        // Read before finish(), because removing the handle invalidates the message m points to.
        CURLcode code = m->data.result;
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        t->download->status_ = status;
        std::string error;
        if (t->too_large || code == CURLE_FILESIZE_EXCEEDED) {
            error = fmt::format("the download is larger than {} bytes", t->max_bytes);
        } else if (code != CURLE_OK) {
            // The buffer holds curl's more detailed text, but can be empty.
            error = t->error_buffer[0] ? std::string(t->error_buffer) : std::string(curl_easy_strerror(code));
        } else if (status < 200 || status > 299) {
            // Curl counts a 404 answer as a completed transfer, so the status needs its own test.
            error = fmt::format("HTTP status {}", status);
        }
        finish(*t, error);
    }
    // Progress of the transfers still running, by the size the server announced.
    for (auto& t : transfers_) {
        if (t->download->done_ || !t->easy) continue;
        curl_off_t length = -1;
        // Stays at -1 when the length is unknown, which leaves the progress unchanged.
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length > 0)
            t->download->progress_ =
                std::min(0.99f, static_cast<float>(static_cast<double>(t->download->body_.size()) / static_cast<double>(length)));
    }
    transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(), [](const auto& t) { return t->download->done_; }),
                     transfers_.end());
}

}  // namespace cs
