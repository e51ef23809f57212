/*
 * Exercises the ad service against a local ad network and local analytics that record what is
 * asked of them. The fixture takes both from the world and sets their delays, then a test builds
 * the service object, steps frames so that initialisation and loads can finish, and calls the show
 * methods or simulates a return to the application. Results are read from the network's request
 * list, its current full-screen card and its shown views, and from the logged events. Time here is
 * simulated, so waits are counted in frames. The registered service and the reward event are
 * static, which is why state is reset around each test.
 */
#include "game/services/max_mediation.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/render/application_focus.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/sdk/local_analytics.h"
#include "game/game_types.h"
#include "support/temp_dir.h"

namespace cs {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// A recognisable value, so that a search of the log can tell whether the key was written to it.
const std::string kKey = "secret-account-key-123";

// Scenes of one plain object each, so the ad service can be carried across loads.
class TwoScenes : public SceneSource {
public:
    bool load_scene(World& world, const std::string& name) override {
        world.create("Ground of " + name);
        return true;
    }
    int scene_count() const override { return 2; }
    std::string scene_name(int i) const override { return i == 0 ? "First" : i == 1 ? "Second" : ""; }
    int scene_index(const std::string& n) const override { return n == "First" ? 0 : n == "Second" ? 1 : -1; }
    ObjectRef find_template(World&, const std::string&) override { return {}; }
};

// Owns a world with its local ad network and analytics. The two raw pointers refer to services of
// that world, so they say nothing about the separate worlds some tests create.
class AdServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_game_types();
        reset_game_state();
        Log::clear();
        world.service<Application>().configure({data.path(), true, "com.example.castle"});
        // The casts are unchecked: they hold only while these accessors return the local
        // implementations, and would have to change if a test world were given others.
        net = static_cast<LocalAdNetwork*>(&ad_mediation(world));
        log = static_cast<LocalAnalytics*>(&analytics(world));
        // A load takes 0.5 s and a full-screen ad stays for 2 s; the waits and frame limits in the
        // tests are measured against these. The revenue of 0.25 has an exact binary form, so it
        // can be compared for equality after going from float to double and through JSON.
        net->settings().load_delay = 0.5f;
        net->settings().display_time = 2;
        net->settings().revenue = 0.25f;
        net->settings().network = "Test network";
    }
    void TearDown() override { reset_game_state(); }

    // An ad-service object built as the loader builds one: settings first, then creation.
    MaxMediation* make(const std::string& name = "Ads") {
        // The unit names differ for each format, so a request made with the wrong unit shows up as
        // a wrong count. The service is activated last because it reads these settings when it
        // initialises.
        SceneObject* o = world.create_inert(name);
        auto* m = o->add_component<MaxMediation>();
        m->maxSdkKey = kKey;
        m->moreFunURL = "https://example.com/more-games";
        m->storeHost = "store.example.com";
        m->bannerPosition = ScreenAnchor::bottom_center;
        m->rectanglePosition = ScreenAnchor::center;
        m->BannerID = "banner-unit";
        m->InterstitialID = "interstitial-unit";
        m->RewardedID = "rewarded-unit";
        m->RectangleID = "rectangle-unit";
        m->AppOpenID = "app-open-unit";
        world.activate_new(*o);
        return m;
    }
    // Turns seconds into a whole number of frames, rounded to the nearest: 0.1 s gives 6 frames
    // and 12 s gives 720. Adding 0.5 keeps a quotient just under a whole number from losing a
    // frame.
    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) world.step(kFrame);
    }
    // Steps until `done` holds (at most `limit` seconds); false when it never did.
    template <class F>
    bool run_until(F done, double limit = 30) {
        for (double t = 0; t < limit; t += kFrame) {
            if (done()) return true;
            world.step(kFrame);
        }
        return done();
    }
    // The times at which one unit of one format was requested, in the order of the network's list,
    // so that neighbouring entries give the gaps between attempts.
    std::vector<double> request_times(AdFormat format, const std::string& unit) const {
        std::vector<double> out;
        for (const auto& r : net->requests())
            if (r.format == format && r.unit == unit) out.push_back(r.at);
        return out;
    }
    // The pointers lead into the log's own list and are not copies, so collect them after the last
    // event a test wants to look at.
    std::vector<const LocalAnalytics::Event*> events(const std::string& name) const {
        std::vector<const LocalAnalytics::Event*> out;
        for (const auto& e : log->events())
            if (e.name == name) out.push_back(&e);
        return out;
    }

    testing::TempDir data;
    World world;
    LocalAdNetwork* net = nullptr;
    LocalAnalytics* log = nullptr;
};

// The 0.1 s run is long enough for initialisation but shorter than the load delay, so the counts
// are those of the first requests. The app-open ad is not among them: it is asked for later, by
// ShowAdIfReady. Both views exist at their anchors but stay hidden until shown.
TEST_F(AdServiceTest, InitialisationRequestsOneInterstitialAndOneRewardedAndMakesBothViews) {
    make();
    EXPECT_TRUE(net->has_key());
    run(0.1);
    EXPECT_EQ(net->request_count(AdFormat::interstitial, "interstitial-unit"), 1);
    EXPECT_EQ(net->request_count(AdFormat::rewarded, "rewarded-unit"), 1);
    EXPECT_EQ(net->request_count(AdFormat::app_open, "app-open-unit"), 0);
    EXPECT_EQ(net->view_anchor(AdFormat::banner, "banner-unit"), ScreenAnchor::bottom_center);
    EXPECT_EQ(net->view_anchor(AdFormat::rectangle, "rectangle-unit"), ScreenAnchor::center);
    EXPECT_FALSE(net->view_shown(AdFormat::banner, "banner-unit"));
    EXPECT_FALSE(Log::contains(kKey));
}

// The views' places are reserved for the whole run from the service's creation, at their real
// size on screens of 720 pixels or more across the short side and shrunk on smaller ones; the
// dump gives each shown view's place as a layout's rect.
TEST_F(AdServiceTest, TheViewsPlacesAreReservedAndDumpedAsRects) {
    make();
    struct Case {
        Vec2 screen;
        Rect banner, rectangle;
    };
    // On 640 x 360 the short side is half of 720, so the banner shrinks from 320 x 50 to 160 x 25
    // and is centred at x = (640 - 160) / 2 = 240. The rectangle becomes 150 x 125 with y = (360 -
    // 125) / 2 = 117.5. The banner's y of 0 is the bottom edge. Turning the screen to 720 x 1280
    // keeps the full size, because the shorter side decides.
    const Case cases[] = {
        {{1280, 720}, {480, 0, 320, 50}, {490, 235, 300, 250}},
        {{720, 1280}, {200, 0, 320, 50}, {210, 515, 300, 250}},
        {{640, 360}, {240, 0, 160, 25}, {245, 117.5f, 150, 125}},
    };
    run(0.1);
    MaxMediation::Instance(world)->ShowBanner();
    MaxMediation::Instance(world)->ShowRectangleBanner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.x);
        world.set_screen_size(c.screen);
        const auto parts = world.reserved_screen();
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0].second, c.banner);
        EXPECT_EQ(parts[1].second, c.rectangle);
        Data snap;
        net->snapshot(snap);
        const Data& shown = snap["adNetwork"]["shown"];
        ASSERT_EQ(shown.size(), 2u);
        ASSERT_TRUE(shown[0].find("rect") && shown[1].find("rect"));
        EXPECT_EQ(*shown[0].find("rect"), FieldTraits<Rect>::write(c.banner));
        EXPECT_EQ(*shown[1].find("rect"), FieldTraits<Rect>::write(c.rectangle));
    }
}

TEST_F(AdServiceTest, ShowInterstitialWithNothingLoadedDoesNothingAndStartsNoLoad) {
    // Set before the service is made, since the first loads start at initialisation. After 0.5 s
    // of a 10 s load both requests are still open, so the show calls find nothing ready.
    net->settings().load_delay = 10;
    MaxMediation* ads = make();
    run(0.5);
    ASSERT_EQ(net->request_count(AdFormat::interstitial, "interstitial-unit"), 1);
    ads->ShowInterstitial();
    ads->ShowRewarded();
    EXPECT_FALSE(net->card());
    EXPECT_FALSE(ads->isRewardedAvailable());
    // Still the one request from initialisation: a show call that finds no ad must not add a
    // second load beside the one under way.
    EXPECT_EQ(net->request_count(AdFormat::interstitial, "interstitial-unit"), 1);
    EXPECT_EQ(net->request_count(AdFormat::rewarded, "rewarded-unit"), 1);
}

TEST_F(AdServiceTest, AFailedLoadIsRequestedAgainThreeSecondsOfGameTimeLater) {
    // No load succeeds from the start, so the service keeps going round the same failure and
    // retry.
    net->settings().fill = false;
    make();
    run(12);
    // Each request fails after the 0.5 s load delay and is requested again 3 s later.
    for (auto [format, unit] : {std::pair{AdFormat::interstitial, "interstitial-unit"},
                                std::pair{AdFormat::rewarded, "rewarded-unit"}}) {
        SCOPED_TRACE(ad_format_name(format));
        auto times = request_times(format, unit);
        // With 3.5 s from one request to the next, they fall near 0, 3.5, 7 and 10.5 s; a fifth
        // would come near 14 s, after the 12 s run. Both waits end on frame boundaries, hence the
        // tolerance of two frames.
        ASSERT_EQ(times.size(), 4u);
        for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 3.5, 2 * kFrame);
    }
    // The delay is game time: with the game stopped nothing is requested.
    size_t before = net->requests().size();
    // The last request has failed by now and its retry is due about 2 s ahead. The 10 s of frames
    // would reach it easily if the delay were counted in real time.
    world.set_time_scale(0);
    run(10);
    EXPECT_EQ(net->requests().size(), before);
}

// Plays a rewarded ad to each of its three endings. A new request follows in each case, while the
// reward is given only for the ad watched to the end.
TEST_F(AdServiceTest, ARewardedAdIsRequestedAgainAtOnceAfterEachEnding) {
    struct Case {
        const char* name;
        bool display_fails;
        bool closed_early;
        int rewards;
    };
    const Case cases[] = {
        {"watched to the end", false, false, 1},
        {"closed early", false, true, 0},
        {"failed to display", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand to clear the static state before the case's own world is set up; the
        // fixture's world is not used in the loop.
        TearDown();
        World fresh;
        // Each case in a world of its own.
        reset_game_state();
        fresh.service<Application>().configure({data.path(), true, "com.example.castle"});
        auto* network = static_cast<LocalAdNetwork*>(&ad_mediation(fresh));
        network->settings().load_delay = 0.5f;
        network->settings().display_time = 2;
        network->settings().display_fails = c.display_fails;
        int rewards = 0;
        // The event is static while the handler refers to a counter of this pass, so the handler
        // must not stay registered once the pass is over. The reset at the end of the loop belongs
        // to this line.
        MaxMediation::OnRewardedVideoCompletedEvent.add([&] { ++rewards; });
        SceneObject* o = fresh.create_inert("Ads");
        auto* ads = o->add_component<MaxMediation>();
        ads->maxSdkKey = kKey;
        ads->RewardedID = "rewarded-unit";
        fresh.activate_new(*o);
        // Up to 120 frames, or 2 s, for a load that takes 0.5 s. The limit makes a load that never
        // finishes fail the assertion below instead of hanging the test.
        for (int i = 0; i < 120 && !ads->isRewardedAvailable(); ++i) fresh.step(kFrame);
        ASSERT_TRUE(ads->isRewardedAvailable());
        ads->ShowRewarded();
        if (!c.display_fails) {
            ASSERT_TRUE(network->card());
            EXPECT_EQ(network->card()->format, AdFormat::rewarded);
            if (c.closed_early) {
                // One frame into a display time of 2 s, so the card is closed well before the
                // reward is earned.
                fresh.step(kFrame);
                network->close_card();
            } else {
                // 200 frames are about 3.3 s, enough for the 2 s display to run out by itself.
                for (int i = 0; i < 200 && network->card(); ++i) fresh.step(kFrame);
            }
            EXPECT_FALSE(network->card());
        }
        auto count = network->request_count(AdFormat::rewarded, "rewarded-unit");
        EXPECT_EQ(count, 2);
        // No frame is stepped between the ad's ending and this line, so equal times mean that the
        // request was made in the same frame. A retry delay like the one after a failed load would
        // show here.
        EXPECT_DOUBLE_EQ(network->requests().back().at, fresh.time().real);  // at once, not later
        EXPECT_EQ(rewards, c.rewards);
        if (c.rewards) {
            // A second round: one more reward, one more request.
            for (int i = 0; i < 120 && !ads->isRewardedAvailable(); ++i) fresh.step(kFrame);
            ads->ShowRewarded();
            for (int i = 0; i < 200 && network->card(); ++i) fresh.step(kFrame);
            EXPECT_EQ(rewards, 2);
            EXPECT_EQ(network->request_count(AdFormat::rewarded, "rewarded-unit"), 3);
        }
        reset_game_state();
    }
}

// Covers both branches of ShowAdIfReady. With no app-open ad loaded it shows the banner and
// requests one; on the next return that ad is ready, so it takes the screen and the banner is
// hidden until it closes. Closing it also requests the next one, which makes the second request.
TEST_F(AdServiceTest, ShowAdIfReadyShowsTheBannerAndRequestsAnAppOpenAdThatTheNextReturnShows) {
    MaxMediation* ads = make();
    run(0.1);
    ads->ShowAdIfReady();
    EXPECT_TRUE(net->view_shown(AdFormat::banner, "banner-unit"));
    EXPECT_FALSE(net->card());
    EXPECT_EQ(net->request_count(AdFormat::app_open, "app-open-unit"), 1);
    ASSERT_TRUE(run_until([&] { return net->is_ready(AdFormat::app_open, "app-open-unit"); }));

    world.set_application_paused(true);  // going to the background does nothing
    EXPECT_FALSE(net->card());
    EXPECT_TRUE(net->view_shown(AdFormat::banner, "banner-unit"));

    world.set_application_paused(false);
    ASSERT_TRUE(net->card());
    EXPECT_EQ(net->card()->format, AdFormat::app_open);
    EXPECT_FALSE(net->view_shown(AdFormat::banner, "banner-unit"));

    ASSERT_TRUE(run_until([&] { return !net->card(); }, 5));
    EXPECT_TRUE(net->view_shown(AdFormat::banner, "banner-unit"));
    EXPECT_EQ(net->request_count(AdFormat::app_open, "app-open-unit"), 2);
}

// The window's and the phone's own events: the return to the game, and only the return, runs
// ShowAdIfReady through the pause hook.
TEST_F(AdServiceTest, ReturningToTheWindowOrTheAppRunsShowAdIfReady) {
    make();
    run(0.1);
    ApplicationFocus focus;
    // Feeds a made-up SDL event to the focus tracker, as the event loop would. Application events
    // have no window part, so the second argument stays 0 for them.
    auto event = [&](Uint32 type, Uint8 window_event = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = window_event;
        focus.feed(e, world);
    };
    event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(net->view_shown(AdFormat::banner, "banner-unit"));
    EXPECT_EQ(net->request_count(AdFormat::app_open, "app-open-unit"), 0);
    event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
    // Restoring a window can bring both events. The request count of 1 below shows that the pair
    // is taken as one return and does not run ShowAdIfReady twice.
    event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);  // the same return
    EXPECT_TRUE(net->view_shown(AdFormat::banner, "banner-unit"));
    EXPECT_EQ(net->request_count(AdFormat::app_open, "app-open-unit"), 1);
    ASSERT_TRUE(run_until([&] { return net->is_ready(AdFormat::app_open, "app-open-unit"); }));

    // A phone sends two events on the way out and neither may show an ad; the foreground event
    // alone then shows the app-open ad that was loaded in the meantime.
    event(SDL_APP_WILLENTERBACKGROUND);
    event(SDL_APP_DIDENTERBACKGROUND);
    EXPECT_FALSE(net->card());
    event(SDL_APP_DIDENTERFOREGROUND);
    ASSERT_TRUE(net->card());
    EXPECT_EQ(net->card()->format, AdFormat::app_open);
}

// Shows a banner and then an interstitial, so the events must come in that order. Names and values
// are compared by position, which means that reordering the parameters breaks this test even if
// the values stay the same.
TEST_F(AdServiceTest, EveryPaidImpressionLogsAdImpressionWithItsSixParametersInOrder) {
    MaxMediation* ads = make();
    run(0.1);  // analytics collection is on from here
    ASSERT_TRUE(log->collection_enabled());
    ads->ShowBanner();
    ASSERT_TRUE(run_until([&] { return net->is_ready(AdFormat::interstitial, "interstitial-unit"); }));
    ads->ShowInterstitial();

    auto shown = events("ad_impression");
    ASSERT_EQ(shown.size(), 2u);
    const std::pair<std::string, const char*> expected[] = {{"banner-unit", "banner"},
                                                            {"interstitial-unit", "interstitial"}};
    for (size_t i = 0; i < 2; ++i) {
        using P = std::variant<std::string, double>;
        const auto& params = shown[i]->parameters;
        ASSERT_EQ(params.size(), 6u);
        const std::pair<const char*, P> want[] = {
            {"ad_platform", P(std::string("AppLovin"))},  {"ad_source", P(std::string("Test network"))},
            {"ad_unit_name", P(expected[i].first)},       {"ad_format", P(std::string(expected[i].second))},
            {"value", P(0.25)},                           {"currency", P(std::string("USD"))},
        };
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(params[k].name, want[k].first);
            // The comparison covers the type as well as the content: a variant holding the text
            // "0.25" is not equal to one holding the number 0.25.
            EXPECT_EQ(params[k].value, want[k].second) << want[k].first;
        }
    }
    // The same events, one JSON line each, in the data directory.
    std::string text = testing::read_file(log->file_path());
    auto first = nlohmann::json::parse(text.substr(0, text.find('\n')));
    EXPECT_EQ(first["event"], "ad_impression");
    EXPECT_EQ(first["parameters"][2], nlohmann::json::array({"ad_unit_name", "banner-unit"}));
    EXPECT_EQ(first["parameters"][4], nlohmann::json::array({"value", 0.25}));
    // One line break for each event, so this also shows that nothing else was written to the file.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

// Runs the service once with the dependency check passing and once with it failing. Collection is
// switched on only in the first case; in the second, one error line is logged and EventLog records
// nothing.
TEST_F(AdServiceTest, EventLogNeedsTheDependencyCheckToHavePassed) {
    const std::pair<DependencyStatus, bool> cases[] = {{DependencyStatus::available, true},
                                                       {DependencyStatus::missing, false}};
    for (auto [status, collects] : cases) {
        SCOPED_TRACE(dependency_status_name(status));
        World w;
        reset_game_state();
        Log::clear();
        auto* an = static_cast<LocalAnalytics*>(&analytics(w));
        // Set before the service is activated, because the check begins as the service starts.
        an->set_dependency_status(status);
        SceneObject* o = w.create_inert("Ads");
        auto* ads = o->add_component<MaxMediation>();
        ads->maxSdkKey = kKey;
        w.activate_new(*o);
        w.step(kFrame);
        EXPECT_FALSE(an->collection_enabled());  // the check completes on a later frame
        w.step(kFrame);
        EXPECT_EQ(an->collection_enabled(), collects);
        EXPECT_EQ(Log::count("Could not resolve all Firebase dependencies: missing"), collects ? 0 : 1);
        // Levels count from 0 in event names, so the fourth level logs "level_3_start".
        const int level = 3;  // the fourth level
        ads->EventLog("level_" + std::to_string(level) + "_start");
        ASSERT_EQ(an->events().size(), collects ? 1u : 0u);
        if (collects) {
            EXPECT_EQ(an->events()[0].name, "level_3_start");
            EXPECT_TRUE(an->events()[0].parameters.empty());
        }
        reset_game_state();
    }
}

// The first service outlives a scene load that removes the scene's own object, and a second one
// made afterwards is gone within a few frames. The returned pointer of that second one is not
// kept, since it would soon point at a destroyed component.
TEST_F(AdServiceTest, OneServiceForTheRunKeptAcrossLoadsAndLaterOnesDestroyed) {
    TwoScenes scenes;
    world.set_scene_source(&scenes);
    ASSERT_TRUE(world.load_scene_now("First"));
    MaxMediation* first = make("Ads");
    EXPECT_EQ(MaxMediation::Instance(world), first);

    ASSERT_TRUE(world.load_scene_now("Second"));
    EXPECT_TRUE(world.find("Ads").exists());
    EXPECT_FALSE(world.find("Ground of First").exists());
    make("Ads again");
    run(0.1);
    EXPECT_FALSE(world.find("Ads again").exists());
    EXPECT_EQ(MaxMediation::Instance(world), first);
    // Only the service that stayed answers the network: one handler per notification.
    EXPECT_EQ(net->notices(AdFormat::interstitial).load_failed.size(), 1u);
    EXPECT_EQ(net->notices(AdFormat::rewarded).reward_received.size(), 1u);
    EXPECT_EQ(net->notices(AdFormat::banner).revenue_paid.size(), 1u);
    EXPECT_EQ(net->initialised.size(), 1u);

    // With nothing registered, the accessor finds the service in the scene and keeps it.
    reset_game_state();
    EXPECT_EQ(MaxMediation::Instance(world), first);
    ASSERT_TRUE(world.load_scene_now("First"));
    EXPECT_EQ(MaxMediation::Instance(world), first);
}

// The store address is put together from the service's store host and the application id given in
// SetUp, while the second address is opened as set.
TEST_F(AdServiceTest, RateUsAndMoreFunOpenOnlyWebAddresses) {
    MaxMediation* ads = make();
    auto& app = world.service<Application>();
    ads->RateUs();
    ads->MoreFun();
    EXPECT_EQ(app.opened(), (std::vector<std::string>{
                                "https://store.example.com/store/apps/details?id=com.example.castle",
                                "https://example.com/more-games"}));
    Log::clear();
    // A file address is no web address: the number of opened addresses stays at 2 and one refusal
    // is logged.
    ads->moreFunURL = "file:///home/player/.ssh/id_rsa";
    ads->MoreFun();
    EXPECT_EQ(app.opened().size(), 2u);
    EXPECT_EQ(Log::count("refused to open"), 1);
}

}  // namespace
}  // namespace cs
