/*
 * Drives a cross-promotion panel against a loopback web server and checks which game it shows,
 * what it logs and which address a tap opens. A test serves an XML list and the thumbnails, builds
 * a panel whose download begins as it starts up, and steps the world until the panel's alpha or a
 * log line shows the outcome. The place in the rotation is a static of the panel class, so it
 * passes from one panel to the next within a test and has to be reset between tests. Downloads
 * take real time while frames take a fixed step, so waits are bounded by the clock and not by a
 * number of frames.
 */
#include "game/services/cross_promo.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/web_download.h"
#include "engine/scene/content_library.h"
#include "engine/ui/ui_events.h"
#include "game/game_types.h"
#include "support/temp_dir.h"
#include "support/loopback_server.h"
#include "support/pictures.h"

namespace cs {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kSelf = "com.example.castlesiege";

// One entry of a served list. The id is text and not a number, so that a test can also write ids
// the panel has to refuse, such as "one" or "1.0".
struct Game {
    std::string id;
    std::string thumb;  // a path on the test server, or a whole address
    std::string link;
};

// Holds the world, the server and the helpers that build a panel and wait for it. A test tells the
// games apart by the width of the texture on the panel, so nothing has to be read from the panel's
// private state.
class CrossPromoTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_game_types();
        // The rotation is static and would otherwise carry on from the test before; the tests
        // count on the first panel picking game 1.
        reset_game_state();
        Log::clear();
        // The third value is the application's own id. A list entry whose link carries this id
        // counts as the game itself and is skipped.
        world.service<Application>().configure({data.path(), true, kSelf});
        // The limits are small so that the failure cases end quickly: a request that gets no
        // answer gives up after 1.5 s, well inside the 5 s that run_until waits. The size limits
        // are 2 MiB for a download and 1,048,576 pixels for a picture, and the oversized cases
        // below are chosen to exceed them.
        WebLimits l;
        l.connect_timeout = 1;
        l.timeout = 1.5;
        l.max_bytes = 2 << 20;
        l.max_picture_pixels = 1 << 20;
        world.service<WebClient>().set_limits(l);
        // Game N's thumbnail is N * 10 pixels wide, so the panel tells which game it shows.
        for (int n = 1; n <= 4; ++n)
            server.serve("/g" + std::to_string(n) + ".png", testing::png_bytes(n * 10, 10, 200, 50, 50), "image/png");
    }
    void TearDown() override { reset_game_state(); }

    // Builds the XML by plain joining, without escaping, so odd values reach the panel's reader as
    // written. An empty count leaves the element out altogether, which is a different case from a
    // bad count. A thumbnail starting with "/" becomes an address on the test server; anything
    // else, such as a file address, is kept whole.
    std::string list(std::optional<std::string> count, const std::vector<Game>& games) {
        std::string x = "<?xml version=\"1.0\"?>\n<games>\n";
        if (count) x += "  <count id=\"" + *count + "\"/>\n";
        for (const Game& g : games) {
            std::string thumb = g.thumb.rfind("/", 0) == 0 ? server.url(g.thumb) : g.thumb;
            x += "  <game id=\"" + g.id + "\"><thumbURL>" + thumb + "</thumbURL><Link>" + g.link + "</Link></game>\n";
        }
        return x + "</games>\n";
    }
    // Entry n of a regular list: for n = 2 the id is "2", the thumbnail "/g2.png" is 20 pixels
    // wide, and the link ends in "game-2".
    static Game game(int n) {
        return {std::to_string(n), "/g" + std::to_string(n) + ".png", "https://example.com/game-" + std::to_string(n)};
    }

    // A panel built as the loader builds one: settings first, then creation.
    CrossPromo* make_panel(const std::string& web, const std::string& android = "", const std::string& ios = "") {
        // The objects are created inert so that the addresses and the picture reference are in
        // place before activation. The start-up in the step below begins the download, so an
        // address set after this function returns would come too late for the first list.
        SceneObject* root = world.create_inert("Cross promo");
        root->add_component<UiPanel>();
        SceneObject* image = world.create_inert("Promo image", root);
        auto* picture = image->add_component<UiPicture>();
        auto* promo = root->add_component<CrossPromo>();
        promo->XMLUrlWeb = web;
        promo->XMLUrlAndroid = android;
        promo->XMLUrlIOS = ios;
        promo->promoImage = Ref<UiPicture>(image->ref(), picture);
        world.activate_new(*root);
        world.step(kFrame);  // start-up
        return promo;
    }
    // Destroys the panel's whole object and runs a frame. The pointer must not be used afterwards,
    // but the static rotation stays, and the next panel continues from it.
    void remove(CrossPromo* p) {
        world.destroy(&p->object());
        world.step(kFrame);
    }
    static bool shown(const CrossPromo* p) { return p->object().get_component<UiPanel>()->alpha == 1.0f; }
    // The number of the game whose thumbnail the panel shows (0: none).
    static int showing(const CrossPromo* p) {
        // The hidden check comes first, because a texture alone does not mean that the player sees
        // a game. With a texture 30 pixels wide, 30 / 10 gives game 3.
        if (!shown(p) || !p->promoImage->texture) return 0;
        return p->promoImage->texture->width / 10;
    }
    // Steps frames until the condition holds or the real time is used up. The condition is asked
    // once more at the end, so a change made by the last frame still counts, and the caller gets
    // false only if it does not hold then.
    template <class F>
    bool run_until(F done, double real_seconds = 5) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(real_seconds);
        while (!done() && std::chrono::steady_clock::now() < until) world.step(kFrame);
        return done();
    }
    // Runs frames for a while of real time (downloads run in real time, beside the frames).
    void settle(double real_seconds = 0.3) {
        // The condition never holds, so the full time is spent. Tests use this to show that
        // something does not happen later, such as a retry or a second log line.
        run_until([] { return false; }, real_seconds);
    }
    int shown_game(CrossPromo* p) {
        run_until([&] { return shown(p); });
        return showing(p);
    }

    // Declaration order matters here: members are destroyed in reverse, so the world and its web
    // client go before the server and the data directory they use.
    testing::TempDir data;
    testing::LoopbackServer server;
    World world;
};

// With a count of 2 the rotation goes 1, 2 and then wraps to 1. Each pass removes its panel and
// builds a new one, so the sequence proves that the position outlives the panel.
TEST_F(CrossPromoTest, CountTwoShowsGamesOneTwoOneOnThreePanels) {
    server.serve("/list.xml", list("2", {game(1), game(2)}));
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        CrossPromo* p = make_panel(server.url("/list.xml"));
        EXPECT_FALSE(shown(p)) << "hidden from the start";
        seen.push_back(shown_game(p));
        EXPECT_EQ(p->countAds, 2);
        remove(p);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(CrossPromo::pickGame, 1);
    EXPECT_EQ(Log::count("starting thumb setting : " + server.url("/g1.png")), 2);
    EXPECT_EQ(Log::count("starting thumb setting : " + server.url("/g2.png")), 1);
}

// The list holds four games but no count, so the panel falls back to 3: the fourth panel shows
// game 1 again and game 4 is never reached.
TEST_F(CrossPromoTest, WithoutACountTheRotationRunsOverThree) {
    server.serve("/list.xml", list({}, {game(1), game(2), game(3), game(4)}));
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        CrossPromo* p = make_panel(server.url("/list.xml"));
        seen.push_back(shown_game(p));
        EXPECT_EQ(p->countAds, 3);
        remove(p);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(CrossPromoTest, ATapOpensTheLinkAndASelfLinkedGameIsSkipped) {
    Game self = game(2);
    self.link = "https://store.example.com/details?id=" + kSelf;
    server.serve("/list.xml", list("3", {game(1), self, game(3)}));
    CrossPromo* p = make_panel(server.url("/list.xml"));
    ASSERT_EQ(shown_game(p), 1);
    EXPECT_EQ(p->link, "https://example.com/game-1");

    // The tap moves the rotation to game 2, whose link carries this application's id, so the panel
    // moves on to game 3 by itself. Each move downloads the list anew, and the skipped game's
    // thumbnail is not fetched.
    p->PromoGameLink();
    EXPECT_FALSE(shown(p)) << "hidden again while the next game loads";
    EXPECT_EQ(shown_game(p), 3);
    EXPECT_EQ(Log::count("ICON name matched"), 1);
    EXPECT_EQ(server.hits("/list.xml"), 3);  // the first panel, the tap, the skip
    EXPECT_EQ(server.hits("/g2.png"), 0);
    EXPECT_EQ(world.service<Application>().opened(), (std::vector<std::string>{"https://example.com/game-1"}));
}

TEST_F(CrossPromoTest, TheListAddressFollowsThePlatform) {
    server.serve("/android.xml", list("1", {game(1)}));
    // Each list names its entry game 1 but gives it a different thumbnail, so the width read back
    // identifies the list that was used: 20 pixels means the iOS list. Linux and Windows both fall
    // to the web list.
    server.serve("/ios.xml", list("1", {Game{"1", "/g2.png", "https://example.com/ios"}}));
    server.serve("/web.xml", list("1", {Game{"1", "/g3.png", "https://example.com/web"}}));
    struct Case {
        const char* platform;
        int game;
    } cases[] = {{"Android", 1}, {"iOS", 2}, {"Linux", 3}, {"Windows", 3}};
    for (const auto& c : cases) {
        world.service<Application>().configure({data.path(), true, kSelf, c.platform});
        CrossPromo* p = make_panel(server.url("/web.xml"), server.url("/android.xml"), server.url("/ios.xml"));
        EXPECT_EQ(shown_game(p), c.game) << c.platform;
        remove(p);
    }
}

TEST_F(CrossPromoTest, ADownloadErrorIsLoggedAndThePanelStaysHidden) {
    server.status("/gone.xml", 404);
    struct Case {
        std::string address;
        std::string line;
    } cases[] = {
        {server.url("/gone.xml"), "ICON ERROR: HTTP status 404"},
        {"", "ICON ERROR: no address is set"},  // the default: no address
        {server.silent_url(), "ICON ERROR: Operation timed out"},
    };
    for (const auto& c : cases) {
        Log::clear();
        CrossPromo* p = make_panel(c.address);
        ASSERT_TRUE(run_until([&] { return Log::contains("ICON ERROR: "); })) << c.address;
        EXPECT_EQ(Log::count(c.line), 1) << c.address;
        EXPECT_EQ(Log::count("ICON ERROR: "), 1) << "no retry";
        settle();
        EXPECT_FALSE(shown(p));
        EXPECT_FALSE(p->object().get_component<UiPanel>()->blocks_pointer) << "a hidden panel takes no taps";
        // No list was read, so the rotation has not moved; a failed download does not use up a
        // turn.
        EXPECT_EQ(CrossPromo::pickGame, 0);
        remove(p);
    }
}

// Each case serves one faulty list or thumbnail and expects a single log line, a hidden panel and
// no download left running. The expected text names the stage that refused it: the transfer, the
// XML, the list's fields or the picture.
TEST_F(CrossPromoTest, HostileListsAreLoggedOnceAndNeverShown) {
    std::string deep = "<games>";
    // At 13 characters an element this makes about 1.3 million bytes, which is under the 2 MiB
    // limit, so the refusal comes from the XML reader and not from the download.
    for (int i = 0; i < 100000; ++i) deep += "<game id=\"1\">";
    server.serve("/malformed.xml", "<games><game id=\"1\"><thumbURL>x</thumbURL></games>");
    server.serve("/huge.xml", "<games>" + std::string(3 << 20, ' ') + "</games>");
    server.endless("/endless.xml");
    server.trickle("/slow.xml", list("1", {game(1)}), 100);
    server.serve("/deep.xml", deep);
    // The same kind of nesting, but properly closed: the list is well-formed, so it must be read
    // through and fail later, for having no game 1.
    server.serve("/deep-closed.xml", "<games>" + std::string(100000 * 3, ' ') + [] {
        std::string s;
        for (int i = 0; i < 50000; ++i) s += "<a>";
        for (int i = 0; i < 50000; ++i) s += "</a>";
        return s;
    }() + "</games>");
    server.serve("/big-id.xml", list("1", {Game{"70000", "/g1.png", "https://example.com/1"}}));
    server.serve("/word-id.xml", list("1", {Game{"one", "/g1.png", "https://example.com/1"}}));
    // A bad id refuses the list even though a valid game 1 follows it.
    server.serve("/bad-first.xml", list("2", {Game{"1.0", "/g1.png", "https://example.com/1"}, game(1)}));
    server.serve("/bad-count.xml", list("3.5", {game(1)}));
    server.serve("/no-id.xml", "<games><game><thumbURL>/g1.png</thumbURL><Link>https://a</Link></game></games>");
    server.serve("/no-link.xml", "<games><game id=\"1\"><thumbURL>" + server.url("/g1.png") + "</thumbURL></game></games>");
    server.serve("/no-thumb.xml", "<games><game id=\"1\"><Link>https://example.com/1</Link></game></games>");
    server.serve("/text.png", "<html>not a picture</html>", "image/png");
    server.serve("/text-thumb.xml", list("1", {Game{"1", "/text.png", "https://example.com/1"}}));
    // Only the header claims the size. 5000 x 5000 is 25,000,000 pixels, far over the limit set in
    // SetUp, and the log line quotes the claimed size.
    server.serve("/giant.png", testing::png_header_claiming(5000, 5000), "image/png");
    server.serve("/giant-thumb.xml", list("1", {Game{"1", "/giant.png", "https://example.com/1"}}));
    server.serve("/file-thumb.xml", list("1", {Game{"1", "file:///etc/passwd", "https://example.com/1"}}));
    struct Case {
        const char* path;
        const char* line;
    } cases[] = {
        {"/malformed.xml", "is not well-formed XML"},
        {"/huge.xml", "ICON ERROR: the download is larger than"},
        {"/endless.xml", "ICON ERROR: the download is larger than"},
        {"/slow.xml", "ICON ERROR: Operation timed out"},
        {"/deep.xml", "is not well-formed XML"},
        {"/deep-closed.xml", "the list has no game 1"},
        {"/big-id.xml", "a \"game\" of the list has no 16-bit number"},
        {"/word-id.xml", "a \"game\" of the list has no 16-bit number"},
        {"/bad-first.xml", "a \"game\" of the list has no 16-bit number"},
        {"/bad-count.xml", "a \"count\" of the list has no 16-bit number"},
        {"/no-id.xml", "a \"game\" of the list has no 16-bit number"},
        {"/no-link.xml", "game 1 of the list has no \"Link\""},
        {"/no-thumb.xml", "game 1 of the list has no \"thumbURL\""},
        {"/text-thumb.xml", "is not usable: not a PNG or JPEG picture"},
        {"/giant-thumb.xml", "is not usable: the picture is 5000 x 5000 pixels"},
        {"/file-thumb.xml", "could not be downloaded: only http and https"},
    };
    for (const auto& c : cases) {
        Log::clear();
        // Puts the rotation back to its start, so each case looks for game 1 whatever the case
        // before it did.
        reset_game_state();
        CrossPromo* p = make_panel(server.url(c.path));
        EXPECT_TRUE(run_until([&] { return Log::contains(c.line); })) << c.path;
        settle();
        EXPECT_EQ(Log::count(c.line), 1) << c.path;
        EXPECT_FALSE(shown(p)) << c.path;
        EXPECT_EQ(world.find_service<WebClient>()->running(), 0u) << c.path;
        remove(p);
    }
}

TEST_F(CrossPromoTest, ALinkThatIsNotAWebAddressIsNeverOpened) {
    server.serve("/list.xml", list("1", {Game{"1", "/g1.png", "javascript:alert(1)"}}));
    CrossPromo* p = make_panel(server.url("/list.xml"));
    ASSERT_EQ(shown_game(p), 1);
    p->PromoGameLink();
    EXPECT_TRUE(world.service<Application>().opened().empty());
    EXPECT_EQ(Log::count("the link \"javascript:alert(1)\" is not an http or https address"), 1);
    EXPECT_EQ(shown_game(p), 1);  // the cycle goes on
    EXPECT_EQ(server.hits("/list.xml"), 2);
}

// A self-link makes the panel move on, which would never end if each game linked back. It gives up
// after as many skips as the count says: one download for a list of one, three for a list of
// three.
TEST_F(CrossPromoTest, AListOfOnlyThisApplicationStopsAfterOneRotation) {
    std::string self = "https://store.example.com/details?id=" + kSelf;
    server.serve("/one.xml", list("1", {Game{"1", "/g1.png", self}}));
    server.serve("/three.xml", list("3", {Game{"1", "/g1.png", self}, Game{"2", "/g2.png", self}, Game{"3", "/g3.png", self}}));
    struct Case {
        const char* path;
        int downloads;
    } cases[] = {{"/one.xml", 1}, {"/three.xml", 3}};
    for (const auto& c : cases) {
        Log::clear();
        reset_game_state();
        CrossPromo* p = make_panel(server.url(c.path));
        ASSERT_TRUE(run_until([] { return Log::contains("the panel stays hidden"); })) << c.path;
        // Leaves time for a further download, so the hit count below shows that the panel has
        // really stopped and is not just between two requests.
        settle(0.5);
        EXPECT_EQ(server.hits(c.path), c.downloads) << c.path;
        EXPECT_EQ(Log::count("ICON name matched"), c.downloads) << c.path;
        EXPECT_EQ(Log::count("every game of a whole rotation links to this application"), 1) << c.path;
        EXPECT_FALSE(shown(p));
        remove(p);
    }
}

TEST_F(CrossPromoTest, ASilentServerLeavesTheFramesRunning) {
    CrossPromo* p = make_panel(server.silent_url());
    // The list is awaited beside the frames: each frame returns at once although no answer
    // comes, until the time-out ends the wait with the error line.
    double slowest = 0;
    for (int i = 0; i < 30; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        world.step(kFrame);
        slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    EXPECT_LT(slowest, 0.5);
    EXPECT_EQ(world.find_service<WebClient>()->running(), 1u);
    EXPECT_FALSE(Log::contains("ICON ERROR: "));
    EXPECT_TRUE(run_until([] { return Log::contains("ICON ERROR: "); }));
    EXPECT_FALSE(shown(p));
}

// The shipped panel template in the shipped check scene, tapped through the interface's event
// system as a player taps it.
TEST_F(CrossPromoTest, TheShippedPanelTakesTapsOnlyWhileItShowsAGame) {
    server.serve("/list.xml", list("2", {game(1), game(2)}));
    ContentLibrary content(CS_CONTENT_DIR);
    ASSERT_TRUE(content.open());
    world.set_scene_source(&content);
    ASSERT_TRUE(world.load_scene_now("CrossPromoCheck"));
    auto* p = world.find("Cross promo")->get_component<CrossPromo>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->XMLUrlWeb, "") << "no address by default";
    // The address can still be set here because the panel's start-up runs in the step that
    // follows.
    p->XMLUrlWeb = server.url("/list.xml");
    world.step(kFrame);
    EXPECT_FALSE(shown(p));

    // A tap on the hidden panel passes through it.
    auto& ui = world.service<UiEvents>();
    ASSERT_TRUE(ui.click_object("Cross promo"));
    world.step(kFrame);
    world.step(kFrame);
    EXPECT_EQ(p->object().get_component<UiButton>()->clicks, 0);

    ASSERT_EQ(shown_game(p), 1);
    EXPECT_EQ(server.hits("/list.xml"), 1);
    ASSERT_TRUE(ui.click_object("Cross promo"));
    // The tap goes through the event system and is handled in a later frame, so the test waits for
    // the opened address instead of reading it straight after the click.
    ASSERT_TRUE(run_until([&] { return !world.service<Application>().opened().empty(); }, 1));
    EXPECT_EQ(world.service<Application>().opened(), (std::vector<std::string>{"https://example.com/game-1"}));
    EXPECT_EQ(shown_game(p), 2);
}

}  // namespace
}  // namespace cs
