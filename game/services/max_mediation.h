#pragma once
// The game's ad service: banner and rectangle ads shown and hidden on request, one
// interstitial and one rewarded ad kept loaded (reloaded after every display, retried 3 s after
// a failed load), app-open ads on return to the game, the revenue of every impression and
// other events reported to analytics, and the store page and more-games address opened.
// One instance serves the whole run: its scene object is kept across scene loads, and a later
// one is destroyed.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/sdk/ad_mediation.h"
#include "engine/core/notice.h"

namespace cs {

class AdMediation;

// Raised when the player has earned a rewarded ad's reward.
using CompleteRewarded = Notice<>;

class MaxMediation : public Behaviour {
public:
    // ---- settings ----
    std::string moreFunURL;
    std::string maxSdkKey;  // never logged
    ScreenAnchor bannerPosition = ScreenAnchor::bottom_center;
    ScreenAnchor rectanglePosition = ScreenAnchor::bottom_center;
    std::string BannerID;
    std::string InterstitialID;
    std::string RewardedID;
    std::string RectangleID;
    std::string AppOpenID;
    std::string storeHost;  // host of the store's details page, e.g. "store.example.com"
    std::string adPlatform = "AppLovin";  // the mediation platform, reported with every impression

    // ---- class-level members ----
    // The registered service; finds the first one in `world` when none is registered.
    static MaxMediation* Instance(World& world);
    static MaxMediation* _instance;
    static CompleteRewarded OnRewardedVideoCompletedEvent;

    // ---- operations for the rest of the game ----
    void ShowBanner();
    void HideBanner();
    void ShowRectangleBanner();
    void HideRectBanner();
    void ShowInterstitial();
    void ShowRewarded();
    bool isRewardedAvailable();
    void ShowAdIfReady();
    void RateUs();
    void MoreFun();
    void EventLog(const std::string& str);
    void RequestInterstitial();
    void RequestRewarded();
    void InitializeRequests();

    // ---- network notification handlers ----
    void OnInterstitialLoadFailedEvent(const std::string& unit, const AdError& error);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& unit, const AdError& error, const AdInfo& ad);
    void OnInterstitialHiddenEvent(const std::string& unit, const AdInfo& ad);
    void OnRewardedAdLoadFailedEvent(const std::string& unit, const AdError& error);
    void OnRewardedAdFailedToDisplayEvent(const std::string& unit, const AdError& error, const AdInfo& ad);
    void OnRewardedAdHiddenEvent(const std::string& unit, const AdInfo& ad);
    void OnRewardedAdReceivedRewardEvent(const std::string& unit, const AdReward& reward, const AdInfo& ad);
    void OnAppOpenDismissedEvent(const std::string& unit, const AdInfo& ad);
    void OnAdRevenuePaidEvent(const std::string& unit, const AdInfo& ad);

    void awake() override;
    void start() override;
    void on_destroy() override;
    void on_application_pause(bool paused) override;
    std::string validate() const override;

private:
    AdMediation& sdk();
    void unsubscribe_all();
    template <class N, class F>
    void subscribe(N& notice, F handler);

    struct Subscription {
        std::function<void()> remove;
    };
    std::vector<Subscription> subscriptions_;
    uint64_t initialised_token_ = 0;
};

void register_ad_service_types();

}  // namespace cs
