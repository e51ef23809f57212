/*
 * Runs a panel that advertises one game at a time from a downloaded XML list. list_routine hides
 * the panel and fetches the list, ProcessGamesCount sets the length of the rotation, ProcessGames
 * moves pickGame on and finds that game, and setThumb loads its picture and shows the panel. A
 * tap, or a game that links to this application, starts the chain again. The panel appears only as
 * the last step, so a failure on the way leaves it hidden.
 */
#include "game/services/cross_promo.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/picture_decoder.h"
#include "engine/platform/web_download.h"
#include "game/services/promo_list.h"

namespace cs {

double CrossPromo::pickGame = 0;

namespace {

// Downloaded text as it may go into a log line: one line, of a sane length.
std::string printable(const std::string& s) {
    // Only the first 300 bytes are copied. Control characters, line breaks among them, become '?',
    // so downloaded text cannot start a log line of its own; bytes from 0x80 up pass unchanged.
    constexpr size_t kMax = 300;
    std::string out;
    for (char ch : s.substr(0, kMax)) {
        const auto c = static_cast<unsigned char>(ch);
        out += c < 0x20 || c == 0x7f ? '?' : ch;
    }
    if (s.size() > kMax) out += "...";
    return out;
}

}  // namespace

void CrossPromo::start() { start_routine(list_routine()); }

std::string CrossPromo::validate() const {
    if (!promoImage) return "promoImage is not set";
    if (!object().get_component<UiPanel>()) return "the panel needs a UiPanel on its own object";
    return {};
}

void CrossPromo::set_shown(bool shown) {
    if (auto* panel = object().get_component<UiPanel>()) {
        panel->alpha = shown ? 1.0f : 0.0f;
        // A hidden panel takes no taps: the pointer passes through to what lies beneath.
        panel->blocks_pointer = shown;
    }
}

Routine CrossPromo::list_routine() {
    set_shown(false);
    const std::string& platform = world().service<Application>().platform();
    const std::string address = platform == "Android" ? XMLUrlAndroid : platform == "iOS" ? XMLUrlIOS : XMLUrlWeb;
    // The shared pointer keeps the download alive while the routine waits across frames.
    std::shared_ptr<const WebDownload> list = world().service<WebClient>().get(address);
    while (!list->done()) co_await next_frame();
    if (!list->error().empty()) {
        Log::info("ICON ERROR: " + list->error());
        co_return;
    }
    XmlDocument doc;
    std::string error;
    if (!doc.parse(list->body(), error)) {
        Log::errorf("cross-promotion: the list from {} is not well-formed XML ({}); the panel stays hidden",
                    printable(address), error);
        co_return;
    }
    // The count comes first because ProcessGames wraps the rotation at countAds.
    if (!ProcessGamesCount(doc.select(kPromoCountPath, error))) co_return;
    ProcessGames(doc.select(kPromoGamePath, error));
}

// Values are stored as they are read, so a bad element leaves the counts before it in force. A
// list without such elements returns true and keeps the present countAds.
bool CrossPromo::ProcessGamesCount(const std::vector<XmlNode>& nodes) {
    for (const XmlNode& n : nodes) {
        std::optional<int16_t> count = promo_number(n);
        if (!count) {
            Log::error("cross-promotion: a \"count\" of the list has no 16-bit number as its \"id\"; the rest of the list is not used");
            return false;
        }
        countAds = *count;
    }
    return true;
}

void CrossPromo::ProcessGames(const std::vector<XmlNode>& nodes) {
    // With countAds 3 the numbers run 0, 1, 2, 3, 1. If a new list is shorter than the last number
    // shown, or its count is 0 or less, the rotation also starts again at 1.
    if (pickGame < countAds) pickGame += 1;
    else pickGame = 1;

    const std::string& self = world().service<Application>().identifier();
    bool found = false;
    for (const XmlNode& n : nodes) {
        // The id is checked before it is compared, so a bad id ends the search even when it
        // belongs to a game that is not the one wanted. Games after it are not looked at.
        std::optional<int16_t> id = promo_number(n);
        if (!id) {
            Log::error("cross-promotion: a \"game\" of the list has no 16-bit number as its \"id\"; the rest of the list is not used");
            return;
        }
        if (*id != pickGame) continue;
        std::optional<std::string> thumb = promo_text(n, "thumbURL");
        std::optional<std::string> target = promo_text(n, "Link");
        if (!thumb || !target) {
            Log::errorf("cross-promotion: game {} of the list has no \"{}\"; the rest of the list is not used", *id,
                        thumb ? "Link" : "thumbURL");
            return;
        }
        found = true;
        thumbURL = *thumb;
        link = *target;
        // An empty identifier would be part of every link; it matches none.
        if (!self.empty() && link.find(self) != std::string::npos) {
            // With countAds 3, the first and second own game in a row fetch the list again and the
            // third ends the cycle. max() makes a count of 0 or less stop at the first one.
            Log::info("ICON name matched");
            // A list whose every game is this application would be fetched again for ever.
            if (++self_skips_ >= std::max(countAds, 1)) {
                Log::error("cross-promotion: every game of a whole rotation links to this application; the panel stays hidden");
                return;
            }
            // The new run passes through ProcessGames again, which moves pickGame on; that is what
            // skips this game.
            start_routine(list_routine());
            return;
        }
        // A game of another application ends the row of skips, so only unbroken runs count towards
        // the limit.
        self_skips_ = 0;
        Log::info("starting thumb setting : " + printable(thumbURL));
        start_routine(setThumb());
    }
    if (!found) Log::infof("cross-promotion: the list has no game {}; nothing is shown", pickGame);
}

Routine CrossPromo::setThumb() {
    // Copied because thumbURL may change during the download; the log lines then still name the
    // address that was fetched.
    const std::string address = thumbURL;
    WebClient& web = world().service<WebClient>();
    std::shared_ptr<const WebDownload> picture = web.get(address);
    while (!picture->done()) co_await next_frame();
    // done() is also true after a failure, so the progress decides whether the picture arrived
    // whole.
    if (picture->progress() != 1.0f) {
        Log::errorf("cross-promotion: the thumbnail {} could not be downloaded: {}", printable(address), picture->error());
        co_return;
    }
    std::string error;
    // The client's pixel limit is passed on to the decoder, as the picture comes from outside.
    std::shared_ptr<const Texture> texture = decode_picture(picture->body(), web.limits().max_picture_pixels, error);
    if (!texture) {
        Log::errorf("cross-promotion: the thumbnail {} is not usable: {}", printable(address), error);
        co_return;
    }
    // Looked up only after the wait, since the widget may have gone in the meantime.
    UiPicture* image = promoImage.get();
    if (!image) co_return;
    image->set_texture(std::move(texture));
    set_shown(true);
}

void CrossPromo::PromoGameLink() {
    Application& app = world().service<Application>();
    // The link comes from the downloaded list, so nothing but a web address is handed to the
    // system. The list starts over below in either case, which hides the panel until the next
    // thumbnail is ready.
    if (is_web_address(link)) app.open_url(link);
    else Log::errorf("cross-promotion: the link \"{}\" is not an http or https address; it is not opened", printable(link));
    start_routine(list_routine());
}

// ---- registration ----

namespace {
// Holds no data. It gives the registry an object to register, while the traits below read and
// write CrossPromo::pickGame itself.
struct PickGameView {};
PickGameView pick_game_view;
}  // namespace

template <>
struct FieldTraits<PickGameView> {
    static void read(const Data& j, PickGameView&, LoadContext&) {
        // Throws before the assignment, so a value of the wrong kind leaves the rotation
        // unchanged.
        if (!j.is_number()) throw FieldError("expected a number, got " + data_kind(j));
        CrossPromo::pickGame = j.as_double();
    }
    static Data write(const PickGameView&) { return CrossPromo::pickGame; }
    static void remap(PickGameView&, const RemapTable&) {}
};

void register_cross_promo_types() {
    auto& r = TypeRegistry::global();
    r.add<CrossPromo>("CrossPromo")
        .option("XMLUrlAndroid", &CrossPromo::XMLUrlAndroid)
        .option("XMLUrlIOS", &CrossPromo::XMLUrlIOS)
        .option("XMLUrlWeb", &CrossPromo::XMLUrlWeb)
        .setting("promoImage", &CrossPromo::promoImage)
        .state("thumbURL", &CrossPromo::thumbURL)
        .state("link", &CrossPromo::link)
        .state("countAds", &CrossPromo::countAds)
        .op("PromoGameLink", &CrossPromo::PromoGameLink);
    // The reset returns to 0, from which the next advance gives game 1.
    r.add_static("CrossPromo.pickGame", &pick_game_view, [] { CrossPromo::pickGame = 0; });
}

}  // namespace cs
