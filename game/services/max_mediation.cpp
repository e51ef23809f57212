/*
 * Connects the game to the ad mediation service: it sets the key, starts the service, and keeps
 * interstitial and rewarded ads loaded by asking for a new one whenever the last was closed or
 * failed. One object is registered in _instance and survives scene loads; a duplicate is
 * destroyed. The service's initialised notice leads to InitializeRequests, which subscribes the
 * handlers, and from then on the handlers drive the loading. Screens call the show and hide
 * operations, rewards go out through a class-wide event, and paid impressions are logged to
 * analytics.
 */
#include "game/services/max_mediation.h"

#include <cctype>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/sdk/analytics.h"

namespace cs {

MaxMediation* MaxMediation::_instance = nullptr;
CompleteRewarded MaxMediation::OnRewardedVideoCompletedEvent;

MaxMediation* MaxMediation::Instance(World& world) {
    // Serves callers that come before any awake() has registered an object. A search that finds
    // nothing is not remembered, so the next call searches again.
    if (!_instance) {
        _instance = world.find_first<MaxMediation>();
        if (_instance) world.keep_across_loads(_instance->object());
    }
    return _instance;
}

AdMediation& MaxMediation::sdk() { return ad_mediation(world()); }

template <class N, class F>
void MaxMediation::subscribe(N& notice, F handler) {
    // The generic lambda fits a member function of any argument list to its notice. It holds this,
    // so it has to be removed before the object goes; on_destroy sees to that.
    auto token = notice.add([this, handler](auto&&... args) { (this->*handler)(args...); });
    // Notices differ in type, so each entry stores a function that knows its own notice and token.
    // The notice is held by reference and must outlive the entry.
    subscriptions_.push_back({[&notice, token] { notice.remove(token); }});
}

void MaxMediation::unsubscribe_all() {
    for (auto& s : subscriptions_) s.remove();
    subscriptions_.clear();
}

// ---- lifecycle ----

void MaxMediation::awake() {
    if (!_instance) {
        _instance = this;
        world().keep_across_loads(object());
        // The banner's and the rectangle's places stay the views' own on every screen, from now
        // on, so that no screen lays a control out where a view may come.
        const ScreenAnchor banner = bannerPosition, rectangle = rectanglePosition;
        // The anchors are captured by value, so these functions do not depend on this object. The
        // rectangle is worked out from the screen size passed in, and so follows a change of size.
        world().reserve_screen("ad banner", [banner](Vec2 screen) { return ad_view_rect(AdFormat::banner, banner, screen); });
        world().reserve_screen("ad rectangle",
                               [rectangle](Vec2 screen) { return ad_view_rect(AdFormat::rectangle, rectangle, screen); });
    } else if (_instance != this) {
        world().destroy(&object());
    }
    // Even a duplicate hands over its key and restarts initialisation before it goes; its
    // handlers are removed with it, so only the registered service reacts.
    initialised_token_ = sdk().initialised.add([this] { InitializeRequests(); });
    // The handler is added and the key set before initialise(), so a notice raised within that
    // very call still finds both in place.
    sdk().set_key(maxSdkKey);
    sdk().initialise();
}

void MaxMediation::start() {
    // The callback captures the analytics service and not this, so an answer that comes after this
    // object is destroyed does not touch it.
    Analytics& an = analytics(world());
    // The continuation only switches collection on or reports why it cannot.
    an.check_dependencies([&an](DependencyStatus status) {
        if (status == DependencyStatus::available)
            an.set_collection_enabled(true);
        else
            Log::errorf("Could not resolve all Firebase dependencies: {}", dependency_status_name(status));
    });
}

void MaxMediation::on_destroy() {
    unsubscribe_all();
    sdk().initialised.remove(initialised_token_);
    // Only the registered object clears the pointer. A duplicate being destroyed must leave it, or
    // the game would lose its registered service.
    if (_instance == this) _instance = nullptr;
}

void MaxMediation::on_application_pause(bool paused) {
    // Acts on the return to the game, not on leaving it.
    if (!paused) ShowAdIfReady();
}

std::string MaxMediation::validate() const {
    if (maxSdkKey.empty()) return "maxSdkKey is empty";
    // Names are paired with values so that the message tells which unit is missing; the first
    // empty one ends the check. storeHost is not among them, as RateUs tests it when it is needed.
    const std::pair<const char*, const std::string*> units[] = {{"BannerID", &BannerID},
                                                                {"InterstitialID", &InterstitialID},
                                                                {"RewardedID", &RewardedID},
                                                                {"RectangleID", &RectangleID},
                                                                {"AppOpenID", &AppOpenID}};
    for (const auto& [name, value] : units)
        if (value->empty()) return std::string(name) + " is empty";
    return {};
}

void MaxMediation::InitializeRequests() {
    // A duplicate about to go does not act; a repeated initialisation subscribes afresh.
    if (_instance != this) return;
    // Without this, a second initialisation would leave each handler subscribed twice, and one
    // paid ad would be logged as two.
    unsubscribe_all();
    AdMediation& s = sdk();
    auto& inter = s.notices(AdFormat::interstitial);
    subscribe(inter.load_failed, &MaxMediation::OnInterstitialLoadFailedEvent);
    subscribe(inter.hidden, &MaxMediation::OnInterstitialHiddenEvent);
    subscribe(inter.display_failed, &MaxMediation::OnInterstitialAdFailedToDisplayEvent);
    subscribe(inter.revenue_paid, &MaxMediation::OnAdRevenuePaidEvent);
    // Requested only after the handlers are in place, so that a load that fails at once is still
    // heard and tried again.
    RequestInterstitial();

    // No app-open ad is requested here: ShowAdIfReady loads one when it finds none ready. As a
    // failed load has no handler either, the next try comes with the next such call.
    auto& open = s.notices(AdFormat::app_open);
    subscribe(open.hidden, &MaxMediation::OnAppOpenDismissedEvent);
    subscribe(open.revenue_paid, &MaxMediation::OnAdRevenuePaidEvent);

    auto& rewarded = s.notices(AdFormat::rewarded);
    subscribe(rewarded.load_failed, &MaxMediation::OnRewardedAdLoadFailedEvent);
    subscribe(rewarded.hidden, &MaxMediation::OnRewardedAdHiddenEvent);
    subscribe(rewarded.display_failed, &MaxMediation::OnRewardedAdFailedToDisplayEvent);
    subscribe(rewarded.reward_received, &MaxMediation::OnRewardedAdReceivedRewardEvent);
    subscribe(rewarded.revenue_paid, &MaxMediation::OnAdRevenuePaidEvent);
    RequestRewarded();

    s.create_banner(BannerID, bannerPosition);
    // All five formats report revenue to the same handler, which takes the format from the AdInfo
    // it receives.
    subscribe(s.notices(AdFormat::banner).revenue_paid, &MaxMediation::OnAdRevenuePaidEvent);
    s.create_rectangle(RectangleID, rectanglePosition);
    subscribe(s.notices(AdFormat::rectangle).revenue_paid, &MaxMediation::OnAdRevenuePaidEvent);
}

// ---- operations ----

void MaxMediation::ShowBanner() { sdk().show_banner(BannerID); }
void MaxMediation::HideBanner() { sdk().hide_banner(BannerID); }
void MaxMediation::ShowRectangleBanner() { sdk().show_rectangle(RectangleID); }
void MaxMediation::HideRectBanner() { sdk().hide_rectangle(RectangleID); }

void MaxMediation::ShowInterstitial() {
    // With no ad ready the call does nothing, and it need not ask for one: the load-failed, hidden
    // and display-failed handlers keep requests going.
    if (sdk().is_ready(AdFormat::interstitial, InterstitialID)) sdk().show(AdFormat::interstitial, InterstitialID);
}

void MaxMediation::ShowRewarded() {
    if (sdk().is_ready(AdFormat::rewarded, RewardedID)) sdk().show(AdFormat::rewarded, RewardedID);
}

// Lets a caller find out beforehand whether ShowRewarded would show anything, as that returns no
// result.
bool MaxMediation::isRewardedAvailable() { return sdk().is_ready(AdFormat::rewarded, RewardedID); }

void MaxMediation::ShowAdIfReady() {
    // The banner gives way to the full-screen ad and comes back in OnAppOpenDismissedEvent. When
    // no ad is ready, the banner is shown and the load is for a later call.
    if (sdk().is_ready(AdFormat::app_open, AppOpenID)) {
        HideBanner();
        sdk().show(AdFormat::app_open, AppOpenID);
    } else {
        ShowBanner();
        sdk().load(AdFormat::app_open, AppOpenID);
    }
}

namespace {
// Percent-encodes a query value.
std::string encode_query(const std::string& s) {
    std::string out;
    for (char ch : s) {
        // isalnum takes only values that fit an unsigned char, and a plain char may be negative.
        // The cast also keeps %02X to two digits.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for '%', two hex digits and the closing zero: a space becomes "%20".
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}
}  // namespace

void MaxMediation::RateUs() {
    auto& app = world().service<Application>();
    if (storeHost.empty() || app.identifier().empty()) {
        Log::error("RateUs: the store host or the application identifier is not set");
        return;
    }
    // A storeHost that already names a scheme is kept as it is; a bare host gets https.
    std::string base = storeHost.find("://") == std::string::npos ? "https://" + storeHost : storeHost;
    app.open_url(base + "/store/apps/details?id=" + encode_query(app.identifier()));
}

void MaxMediation::MoreFun() { world().service<Application>().open_url(moreFunURL); }

void MaxMediation::EventLog(const std::string& str) { analytics(world()).log_event(str); }

// The names of these two requests also stand as text in the invoke() calls and in the registration
// below, so a rename has to cover all three.
void MaxMediation::RequestInterstitial() { sdk().load(AdFormat::interstitial, InterstitialID); }
void MaxMediation::RequestRewarded() { sdk().load(AdFormat::rewarded, RewardedID); }

// ---- handlers ----

void MaxMediation::OnInterstitialLoadFailedEvent(const std::string&, const AdError&) {
    // Waits before the next try, so that a device without a connection does not ask without pause.
    // A further failure leads back here, and the tries go on until a load succeeds.
    invoke("RequestInterstitial", 3);
}
void MaxMediation::OnInterstitialAdFailedToDisplayEvent(const std::string&, const AdError&, const AdInfo&) {
    // The ad that failed to show is not tried again; a new one is loaded at once, without the
    // delay used after a failed load.
    RequestInterstitial();
}
void MaxMediation::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) { RequestInterstitial(); }

void MaxMediation::OnRewardedAdLoadFailedEvent(const std::string&, const AdError&) { invoke("RequestRewarded", 3); }
void MaxMediation::OnRewardedAdFailedToDisplayEvent(const std::string&, const AdError&, const AdInfo&) {
    RequestRewarded();
}
void MaxMediation::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) { RequestRewarded(); }

void MaxMediation::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward&, const AdInfo&) {
    // Subscribers are told here and not when the ad is hidden, so closing an ad without earning
    // the reward raises nothing.
    OnRewardedVideoCompletedEvent.raise();
}

void MaxMediation::OnAppOpenDismissedEvent(const std::string&, const AdInfo&) {
    // Undoes the HideBanner of ShowAdIfReady and loads the ad for the next return to the game.
    ShowBanner();
    sdk().load(AdFormat::app_open, AppOpenID);
}

void MaxMediation::OnAdRevenuePaidEvent(const std::string&, const AdInfo& ad) {
    // The revenue is passed on as reported, without conversion, under the fixed currency text.
    analytics(world()).log_event("ad_impression", {
                                                      {"ad_platform", adPlatform},
                                                      {"ad_source", ad.network},
                                                      {"ad_unit_name", ad.unit},
                                                      {"ad_format", std::string(ad_format_name(ad.format))},
                                                      {"value", ad.revenue},
                                                      {"currency", std::string("USD")},
                                                  });
}

// ---- registration ----

namespace {
// Two separate empty types, because FieldTraits is chosen by type and each static member needs its
// own way of being written.
struct InstanceView {};
struct RewardSubscribersView {};
InstanceView instance_view;
RewardSubscribersView reward_view;
}  // namespace

// The dump shows the registered service's object path (null when none) and how many
// subscribers wait for a reward.
template <>
struct FieldTraits<InstanceView> {
    // Throws for any input, so loading a dump cannot replace the registered object.
    static void read(const Data&, InstanceView&, LoadContext&) { throw FieldError("read only"); }
    static Data write(const InstanceView&) {
        if (!MaxMediation::_instance) return nullptr;
        return MaxMediation::_instance->object().path();
    }
    static void remap(InstanceView&, const RemapTable&) {}
};

template <>
struct FieldTraits<RewardSubscribersView> {
    static void read(const Data&, RewardSubscribersView&, LoadContext&) { throw FieldError("read only"); }
    static Data write(const RewardSubscribersView&) { return MaxMediation::OnRewardedVideoCompletedEvent.size(); }
    static void remap(RewardSubscribersView&, const RemapTable&) {}
};

void register_ad_service_types() {
    auto& r = TypeRegistry::global();
    r.add<MaxMediation>("MaxMediation")
        .setting("moreFunURL", &MaxMediation::moreFunURL)
        .setting("maxSdkKey", &MaxMediation::maxSdkKey)
        .setting("bannerPosition", &MaxMediation::bannerPosition)
        .setting("rectanglePosition", &MaxMediation::rectanglePosition)
        .setting("BannerID", &MaxMediation::BannerID)
        .setting("InterstitialID", &MaxMediation::InterstitialID)
        .setting("RewardedID", &MaxMediation::RewardedID)
        .setting("RectangleID", &MaxMediation::RectangleID)
        .setting("AppOpenID", &MaxMediation::AppOpenID)
        .setting("storeHost", &MaxMediation::storeHost)
        .option("adPlatform", &MaxMediation::adPlatform)
        .op("ShowBanner", &MaxMediation::ShowBanner)
        .op("HideBanner", &MaxMediation::HideBanner)
        .op("ShowRectangleBanner", &MaxMediation::ShowRectangleBanner)
        .op("HideRectBanner", &MaxMediation::HideRectBanner)
        .op("ShowInterstitial", &MaxMediation::ShowInterstitial)
        .op("ShowRewarded", &MaxMediation::ShowRewarded)
        .op("ShowAdIfReady", &MaxMediation::ShowAdIfReady)
        .op("RateUs", &MaxMediation::RateUs)
        .op("MoreFun", &MaxMediation::MoreFun)
        .op("EventLog", &MaxMediation::EventLog)
        .op("RequestInterstitial", &MaxMediation::RequestInterstitial)
        .op("RequestRewarded", &MaxMediation::RequestRewarded)
        .op("InitializeRequests", &MaxMediation::InitializeRequests);
    // Clears the pointer without destroying the object, so the next Instance() call searches the
    // world again.
    r.add_static("MaxMediation.Instance", &instance_view, [] { MaxMediation::_instance = nullptr; });
    // The reset drops every subscriber, and whoever still wants rewards has to subscribe again.
    r.add_static("MaxMediation.OnRewardedVideoCompletedEvent", &reward_view,
                 [] { MaxMediation::OnRewardedVideoCompletedEvent.clear(); });
}

}  // namespace cs
