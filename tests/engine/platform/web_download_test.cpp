/*
 * Exercises the web client against a loopback HTTP server, so success, failure and limits are
 * checked without an outside network. A download starts with get() and moves on as the world is
 * stepped, so a test starts one, steps frames until the handle says done, then reads its error,
 * status and body. Limits come either from set_limits() or from the scene's settings, and the
 * tests cover both routes. Waiting is measured on the steady clock, because the transfers take
 * real time whatever frame length the world is given.
 */
#include "engine/platform/web_download.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/log.h"
#include "support/loopback_server.h"

namespace cs {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class WebDownloadTest : public ::testing::Test {
protected:
    // Short time-outs make the failing cases end well inside the 10 s that finish() allows. 64 *
    // 1024 is the 65536 that the expected size errors spell out, so the two must change together.
    void SetUp() override {
        Log::clear();
        WebLimits l;
        l.connect_timeout = 1;
        l.timeout = 1.5;
        l.max_bytes = 64 * 1024;
        l.max_redirects = 2;
        web().set_limits(l);
    }
    WebClient& web() { return world.service<WebClient>(); }
    // Steps frames until the download is done (10 s of real time at most).
    void finish(const std::shared_ptr<const WebDownload>& d) {
        // Reaching this deadline is not reported here: the loop just ends, so a caller that needs
        // a finished download checks done() itself.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!d->done() && std::chrono::steady_clock::now() < until) world.step(kFrame);
    }

    // Declared before the world, so it is destroyed after it and is still there while the world
    // and its web client shut down.
    testing::LoopbackServer server;
    World world;
};

TEST_F(WebDownloadTest, DownloadsBesideTheFramesAndFollowsRedirects) {
    std::string body = "<games><count id=\"2\"/></games>";
    server.serve("/list.xml", body);
    server.redirect("/moved", server.url("/list.xml"));
    for (const char* path : {"/list.xml", "/moved"}) {
        auto d = web().get(server.url(path));
        EXPECT_FALSE(d->done()) << "a download finishes in a later frame, never inside the call";
        EXPECT_LT(d->progress(), 1.0f);
        finish(d);
        ASSERT_TRUE(d->done()) << path;
        EXPECT_EQ(d->error(), "") << path;
        EXPECT_EQ(d->progress(), 1.0f);
        // For /moved this is the status of the page reached in the end, not that of the redirect
        // answer.
        EXPECT_EQ(d->status(), 200);
        EXPECT_EQ(d->body(), body);
    }
    EXPECT_EQ(web().running(), 0u);
}

TEST_F(WebDownloadTest, FailuresFinishWithOneLineAndNeverReadComplete) {
    server.status("/missing", 404);
    // 200 * 1024 is 204800 bytes, over the limit of 65536.
    server.serve("/big", std::string(200 * 1024, 'x'));
    server.endless("/endless");
    server.trickle("/slow", std::string(100, 'x'), 100);
    // Redirects to itself, so it can end only by passing the limit of 2 redirects.
    server.redirect("/loop", server.url("/loop"));
    // The first address is plain http; the refusal has to come from checking where the redirect
    // leads.
    server.redirect("/elsewhere", "ftp://127.0.0.1/list.xml");
    struct Case {
        std::string address;
        const char* error;
    } cases[] = {
        {server.url("/missing"), "HTTP status 404"},
        {server.url("/big"), "larger than 65536 bytes"},        // announced length
        {server.url("/endless"), "larger than 65536 bytes"},    // counted as it arrives
        {server.url("/slow"), "timed out"},
        {server.silent_url(), "timed out"},
        {server.url("/loop"), "redirect"},
        {server.url("/elsewhere"), "ftp"},
        {"file:///etc/passwd", "only http and https"},
        {"javascript:alert(1)", "only http and https"},
        {"", "no address is set"},
    };
    for (const auto& c : cases) {
        auto d = web().get(c.address);
        finish(d);
        ASSERT_TRUE(d->done()) << c.address;
        EXPECT_NE(d->error().find(c.error), std::string::npos) << c.address << ": " << d->error();
        EXPECT_LT(d->progress(), 1.0f) << c.address;
        EXPECT_EQ(d->error().find('\n'), std::string::npos);
    }
    EXPECT_EQ(web().running(), 0u);
}

TEST_F(WebDownloadTest, ASilentServerCostsTheFrameNothing) {
    WebLimits l = web().limits();
    // Raised from 1.5 so that the 30 steps are over before the time-out and done() is still false
    // after them. A frame blocked until the time-out would take about 3 s, far above the 1 s
    // bound.
    l.timeout = 3;
    web().set_limits(l);
    auto d = web().get(server.silent_url());
    // Frames go on while the server keeps silent; a frame that waited for the network would
    // take until the time-out.
    double slowest = 0;
    for (int i = 0; i < 30; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        world.step(kFrame);
        slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    EXPECT_FALSE(d->done());
    EXPECT_EQ(web().running(), 1u);
    EXPECT_LT(slowest, 1.0);
    finish(d);
    EXPECT_NE(d->error().find("timed out"), std::string::npos) << d->error();
}

TEST_F(WebDownloadTest, ADownloadNobodyHoldsIsStopped) {
    server.endless("/endless");
    WebLimits l = web().limits();
    // 1 << 30 is 1073741824 bytes, so the size limit does not end the endless body before the
    // handle is dropped.
    l.max_bytes = 1 << 30;
    web().set_limits(l);
    auto d = web().get(server.url("/endless"));
    for (int i = 0; i < 5; ++i) world.step(kFrame);
    // Shows the transfer is still alive here; without it, the zero at the end could come from a
    // download that had already failed.
    EXPECT_EQ(web().running(), 1u);
    d.reset();
    world.step(kFrame);
    EXPECT_EQ(web().running(), 0u);
}

TEST_F(WebDownloadTest, LimitsComeFromTheSceneSettings) {
    world.set_scene_settings({{"web", {{"timeout", 7.5}, {"maxBytes", 1000}, {"maxPicturePixels", 64}}}});
    web().scene_loaded();
    EXPECT_EQ(web().limits().timeout, 7.5);
    EXPECT_EQ(web().limits().max_bytes, 1000);
    EXPECT_EQ(web().limits().max_picture_pixels, 64);
    EXPECT_EQ(web().limits().connect_timeout, 1);  // not given: kept

    // A negative time-out is refused: the 7.5 read before stays and one log line names the
    // setting.
    world.set_scene_settings({{"web", {{"timeout", -1}}}});
    web().scene_loaded();
    EXPECT_EQ(web().limits().timeout, 7.5);
    EXPECT_EQ(Log::count("settings.web.timeout"), 1);
}

// The client is made when something first downloads, after the scene was loaded: the scene's
// limits hold for that first download too.
TEST(WebClientMadeLate, TakesTheLimitsOfTheSceneItIsMadeIn) {
    // Loading this scene only hands its settings to the world, which is enough to test where a
    // client made later gets its limits.
    struct LimitedScene : SceneSource {
        bool load_scene(World& w, const std::string&) override {
            w.set_scene_settings({{"web", {{"maxRedirects", 1}, {"maxBytes", 100}, {"timeout", 4}}}});
            return true;
        }
        int scene_count() const override { return 1; }
        std::string scene_name(int i) const override { return i == 0 ? "Limited" : ""; }
        int scene_index(const std::string& n) const override { return n == "Limited" ? 0 : -1; }
        ObjectRef find_template(World&, const std::string&) override { return {}; }
    } source;
    testing::LoopbackServer server;
    server.serve("/list.xml", std::string(50, 'x'));
    server.serve("/big.xml", std::string(200, 'x'));
    server.redirect("/one", server.url("/list.xml"));
    // /two leads to /one and then to /list.xml: two redirects where the scene allows one, while
    // /one alone needs just one.
    server.redirect("/two", server.url("/one"));
    World world;
    world.set_scene_source(&source);
    ASSERT_TRUE(world.load_scene_now("Limited"));
    world.step(kFrame);
    // find_service() only looks, whereas service() below makes the client, so this check has to
    // come first.
    ASSERT_EQ(world.find_service<WebClient>(), nullptr) << "made by the first download, not before";
    WebClient& web = world.service<WebClient>();
    EXPECT_EQ(web.limits().max_redirects, 1);
    EXPECT_EQ(web.limits().max_bytes, 100);
    EXPECT_EQ(web.limits().timeout, 4);
    const std::pair<const char*, const char*> cases[] = {{"/one", ""}, {"/two", "redirect"}, {"/big.xml", "larger than 100 bytes"}};
    for (auto [path, error] : cases) {
        auto d = web.get(server.url(path));
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!d->done() && std::chrono::steady_clock::now() < until) world.step(kFrame);
        ASSERT_TRUE(d->done()) << path;
        if (*error == 0)
            EXPECT_EQ(d->error(), "") << path;
        else
            EXPECT_NE(d->error().find(error), std::string::npos) << path << ": " << d->error();
    }
}

}  // namespace
}  // namespace cs
