/*
 * Plays the part of an ad network inside the world, with views, full-screen ads and revenue but no
 * real ads behind them. Initialisation and loads are queued with a due time and answered from
 * begin_frame, while showing and hiding raise their notices at once. A full-screen ad goes from an
 * empty slot through loading to loaded, and showing it empties the slot and puts up the single
 * card, which closes after the display time. Delays, fill, revenue and reward come from the
 * scene's "localAdNetwork" settings.
 */
#include "engine/sdk/local_ad_network.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace cs {

namespace {

// Throws FieldError for a section the network cannot run with.
LocalAdSettings read_settings(const Data& section, LocalAdSettings s) {
    // Works on a copy, so a throw leaves the caller's settings as they were.
    LoadContext ctx;
    FieldTraits<LocalAdSettings>::read(section, s, ctx);
    const std::pair<const char*, float> amounts[] = {
        {"loadDelay", s.load_delay}, {"displayTime", s.display_time}, {"revenue", s.revenue}};
    // Written as a negated comparison so that NaN is refused along with negative numbers; 0 is
    // allowed.
    for (auto [name, value] : amounts)
        if (!(value >= 0)) throw FieldError(fmt::format("field \"{}\": {} is below 0", name, value));
    return s;
}

}  // namespace

std::string check_local_ad_settings(const Data& scene_settings) {
    // The section is optional: an empty result means it is either absent or usable.
    const Data* it = scene_settings.find("localAdNetwork");
    if (!it) return {};
    try {
        read_settings(*it, LocalAdSettings{});
    } catch (const FieldError& e) {
        return e.what();
    }
    return {};
}

LocalAdNetwork::LocalAdNetwork(World& world) : world_(world) {}

double LocalAdNetwork::now() const { return world_.time().real; }

std::vector<LocalAdNetwork::ShownView> LocalAdNetwork::shown_views() const {
    std::vector<ShownView> out;
    for (const auto& v : views_)
        if (v.shown) out.push_back({v.format, v.unit, v.anchor});
    return out;
}

double LocalAdNetwork::card_seconds_left() const {
    if (!card_) return 0;
    // With a display time of 5 and a card shown 3 seconds ago this gives 2; it stays at 0 once the
    // time has run out.
    return std::max(0.0, settings_.display_time - (now() - card_->shown_at));
}

void LocalAdNetwork::later(double delay, std::function<void()> fire) {
    // The current frame is stored with the due time so that even a delay of 0 waits for a later
    // frame.
    pending_.push_back({now() + delay, world_.time().frame, std::move(fire)});
}

AdInfo LocalAdNetwork::info(AdFormat format, const std::string& unit) const {
    // The setting's shortest decimal form, so 0.002 is paid as 0.002 and not as its float neighbour.
    double revenue = std::strtod(fmt::format("{}", settings_.revenue).c_str(), nullptr);
    return {unit, format, settings_.network, revenue};
}

void LocalAdNetwork::initialise() {
    // A missing key is only logged; initialisation still goes ahead.
    if (key_.empty()) Log::error("ad network: initialised without an account key");
    // Ready on a later frame, as a real network would be.
    later(0, [this] {
        // Set before the notice, so a handler that calls load() at once can already get a fill.
        initialised_ = true;
        initialised.raise();
    });
}

// ---- banner and rectangle views ----

LocalAdNetwork::View* LocalAdNetwork::find_view(AdFormat format, const std::string& unit) {
    for (auto& v : views_)
        if (v.format == format && v.unit == unit) return &v;
    return nullptr;
}

const LocalAdNetwork::View* LocalAdNetwork::find_view(AdFormat format, const std::string& unit) const {
    // The cast only shares the lookup; the other overload changes nothing.
    return const_cast<LocalAdNetwork*>(this)->find_view(format, unit);
}

void LocalAdNetwork::create_view(AdFormat format, const std::string& unit, ScreenAnchor anchor) {
    if (View* v = find_view(format, unit)) {
        // Creating a view again only moves it: whether it is shown stays as it was.
        v->anchor = anchor;
        return;
    }
    views_.push_back({format, unit, anchor, false});
}

void LocalAdNetwork::set_view_shown(AdFormat format, const std::string& unit, bool shown) {
    View* v = find_view(format, unit);
    if (!v) {
        Log::infof("ad network: no {} view \"{}\" has been created", ad_format_name(format), unit);
        return;
    }
    // Showing a view that is already on screen pays no second impression.
    if (v->shown == shown) return;
    v->shown = shown;
    // Each time a view comes on screen counts as one paid impression.
    if (shown) notices(format).revenue_paid.raise(unit, info(format, unit));
}

void LocalAdNetwork::create_banner(const std::string& unit, ScreenAnchor anchor) {
    create_view(AdFormat::banner, unit, anchor);
}
void LocalAdNetwork::show_banner(const std::string& unit) { set_view_shown(AdFormat::banner, unit, true); }
void LocalAdNetwork::hide_banner(const std::string& unit) { set_view_shown(AdFormat::banner, unit, false); }
void LocalAdNetwork::create_rectangle(const std::string& unit, ScreenAnchor anchor) {
    create_view(AdFormat::rectangle, unit, anchor);
}
void LocalAdNetwork::show_rectangle(const std::string& unit) { set_view_shown(AdFormat::rectangle, unit, true); }
void LocalAdNetwork::hide_rectangle(const std::string& unit) { set_view_shown(AdFormat::rectangle, unit, false); }

bool LocalAdNetwork::view_shown(AdFormat format, const std::string& unit) const {
    const View* v = find_view(format, unit);
    return v && v->shown;
}
bool LocalAdNetwork::view_created(AdFormat format, const std::string& unit) const {
    return find_view(format, unit) != nullptr;
}
std::optional<ScreenAnchor> LocalAdNetwork::view_anchor(AdFormat format, const std::string& unit) const {
    const View* v = find_view(format, unit);
    return v ? std::optional<ScreenAnchor>(v->anchor) : std::nullopt;
}

// ---- full-screen ads ----

LocalAdNetwork::Slot& LocalAdNetwork::slot(AdFormat format, const std::string& unit) {
    for (auto& s : slots_)
        if (s.format == format && s.unit == unit) return s;
    // Made on first use; later loads of the same format and unit reuse the slot.
    slots_.push_back({format, unit});
    return slots_.back();
}

const LocalAdNetwork::Slot* LocalAdNetwork::find_slot(AdFormat format, const std::string& unit) const {
    // Unlike slot(), this adds nothing, so asking about an unknown unit leaves no trace.
    for (auto& s : slots_)
        if (s.format == format && s.unit == unit) return &s;
    return nullptr;
}

void LocalAdNetwork::load(AdFormat format, const std::string& unit) {
    // Every call is counted here, including those that return early below.
    requests_.push_back({format, unit, now()});
    Slot& s = slot(format, unit);
    if (s.state != SlotState::empty) return;  // one loaded ad per unit; a load in flight stays
    s.state = SlotState::loading;
    // Decided at the time of the request: settings or initialisation that change during the delay
    // do not alter whether this load fills.
    bool fill = settings_.fill && initialised_;
    later(settings_.load_delay, [this, format, unit, fill] {
        // Looked up afresh when the load completes, as a reference into the slots should not be
        // held across frames.
        Slot& later_slot = slot(format, unit);
        if (fill) {
            // Changed before the notice, so a handler may show the ad straight away.
            later_slot.state = SlotState::loaded;
            notices(format).loaded.raise(unit, info(format, unit));
        } else {
            // Emptied before the notice, so a handler may call load() again and is not turned away
            // as already loading.
            later_slot.state = SlotState::empty;
            AdError e = initialised_ ? AdError{204, "no fill"} : AdError{-1, "the network is not initialised"};
            notices(format).load_failed.raise(unit, e);
        }
    });
}

bool LocalAdNetwork::is_ready(AdFormat format, const std::string& unit) const {
    const Slot* s = find_slot(format, unit);
    return s && s->state == SlotState::loaded;
}

void LocalAdNetwork::show(AdFormat format, const std::string& unit, const std::string&, const std::string&) {
    // Nothing is raised here, so a caller waiting for display_failed gets only the log line.
    if (!is_ready(format, unit)) {
        Log::infof("ad network: no {} ad of \"{}\" is ready to show", ad_format_name(format), unit);
        return;
    }
    // This happens before the checks below, so a failed display also costs the ad and the unit
    // needs a new load.
    slot(format, unit).state = SlotState::empty;  // showing uses the loaded ad up
    AdInfo ad = info(format, unit);
    if (settings_.display_fails || card_) {
        // A card already on screen takes precedence over the display_fails setting when the error
        // is chosen.
        AdError e = card_ ? AdError{-2, "another ad is on screen"} : AdError{-3, "the ad could not be displayed"};
        notices(format).display_failed.raise(unit, e, ad);
        return;
    }
    // Set before the notices, so a handler that shows another ad gets error -2 instead of
    // replacing this card.
    card_ = Card{format, unit, now()};
    notices(format).displayed.raise(unit, ad);
    notices(format).revenue_paid.raise(unit, ad);
}

void LocalAdNetwork::close_card() {
    if (!card_) return;
    // Copied and cleared before any notice, so a handler can put up the next ad from within it.
    Card c = *card_;
    card_.reset();
    AdInfo ad = info(c.format, c.unit);
    // With a display time of 5 and a card shown at 10, closing at 12 is too early for a reward and
    // closing at 15 earns it. The small tolerance absorbs rounding in the subtraction.
    bool watched = now() - c.shown_at + 1e-9 >= settings_.display_time;
    if (c.format == AdFormat::rewarded && watched)
        notices(c.format).reward_received.raise(c.unit, AdReward{settings_.reward_label, settings_.reward_amount}, ad);
    // Raised whether or not the ad was watched to the end, and after the reward when there is one.
    notices(c.format).hidden.raise(c.unit, ad);
}

int LocalAdNetwork::request_count(AdFormat format, const std::string& unit) const {
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) {
        return r.format == format && r.unit == unit;
    }));
}

// ---- the frame ----

void LocalAdNetwork::begin_frame() {
    double t = now();
    uint64_t frame = world_.time().frame;
    std::vector<Pending> due;
    std::vector<Pending> rest;
    // Both the time and a later frame are required. A load asked for at 2.0 with a delay of 0.5
    // fires in the first frame whose time reaches 2.5; the rest keep their order.
    for (auto& p : pending_) (p.due <= t + 1e-9 && p.frame < frame ? due : rest).push_back(std::move(p));
    pending_ = std::move(rest);
    // Run only after pending_ has been rebuilt, because an action may queue new ones through
    // later(); those wait for a following frame.
    for (auto& p : due) p.fire();
    // The card closes itself once watched.
    if (card_ && t - card_->shown_at + 1e-9 >= settings_.display_time) close_card();
}

void LocalAdNetwork::scene_loaded() {
    const auto& s = world_.scene_settings();
    const Data* it = s.find("localAdNetwork");
    // A scene without the section keeps the settings in force.
    if (!it) return;
    // Scenes from content files were checked on loading; one made in code may still be wrong.
    try {
        // Assigned only when reading succeeds, so a bad section leaves the previous settings
        // working.
        settings_ = read_settings(*it, settings_);
    } catch (const FieldError& e) {
        Log::errorf("scene \"{}\": settings.localAdNetwork: {}", world_.scene_name(), e.what());
    }
}

void LocalAdNetwork::snapshot(Data& out) const {
    Data j;
    // Null when no card is on screen.
    j["card"] = card_ ? Data{{"format", ad_format_name(card_->format)}, {"unit", card_->unit}} : Data();
    Data views = Data::list();
    for (const auto& v : views_)
        if (v.shown)
            views.push_back({{"format", ad_format_name(v.format)},
                             {"unit", v.unit},
                             {"rect", FieldTraits<Rect>::write(ad_view_rect(v.format, v.anchor, world_.screen_size()))}});
    j["shown"] = views;
    Data ready = Data::list();
    // Slots that are empty or still loading are left out.
    for (const auto& s : slots_)
        if (s.state == SlotState::loaded) ready.push_back({{"format", ad_format_name(s.format)}, {"unit", s.unit}});
    j["ready"] = ready;
    out["adNetwork"] = j;
}

void LocalAdNetwork::describe_overlay(Vec2 screen, float d, ScreenItems& out) const {
    const Color back{0.97f, 0.97f, 0.92f, 0.95f}, ink{0.2f, 0.2f, 0.25f, 1}, edge{0.45f, 0.45f, 0.5f, 1};
    for (const auto& v : shown_views()) {
        const bool banner = v.format == AdFormat::banner;
        const Rect r = ad_view_rect(v.format, v.anchor, screen);
        // Recovers the scale from the placed height: a rectangle 125 high gives 0.5. Its label
        // would then be 8, so the minimum of 11 applies.
        const float k = r.height / (banner ? 50.0f : 250.0f);
        out.quad(r, back);
        out.frame(r, std::max(1.0f, 2 * k), edge);
        out.text(r, ink, banner ? "Ad: banner" : "Ad: rectangle", std::max(11.0f, 16 * k), TextAlign::center);
    }
    if (const auto& shown = card()) {
        // Added after the views and across the whole screen, so the card's backdrop covers them
        // too.
        out.quad({0, 0, screen.x, screen.y}, {0.05f, 0.06f, 0.08f, 0.92f});
        Rect r{screen.x * 0.2f, screen.y * 0.2f, screen.x * 0.6f, screen.y * 0.6f};
        out.quad(r, back);
        out.frame(r, 3 * d, edge);
        const char* what = shown->format == AdFormat::rewarded   ? "Rewarded ad"
                           : shown->format == AdFormat::app_open ? "App-open ad"
                                                                 : "Ad";
        // Rounded up, so 2.3 seconds left reads as 3 and 0 appears only when no time remains.
        const int left = static_cast<int>(std::ceil(card_seconds_left()));
        out.text(r, ink, std::string(what) + "\ncloses in " + std::to_string(left) + " s", 28 * d, TextAlign::center);
    }
}

}  // namespace cs
