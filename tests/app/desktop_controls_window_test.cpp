// The battle's desktop controls driven by live input: keys and the wheel as the desktop delivers
// them to a window, through the renderer's event poll.

#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/world.h"
#include "engine/engine_services.h"
#include "engine/render/renderer.h"
#include "engine/scene/content_library.h"
#include "game/controls/desktop_controls.h"
#include "game/game_types.h"
#include "support/display.h"

namespace cs {
namespace {

struct BattleWindow {
    World world;
    ContentLibrary content{CS_CONTENT_DIR};
    Renderer* renderer = nullptr;
    std::string error;
    bool open() {
        register_game_types();
        world.set_screen_size({1280, 720});
        world.set_scene_source(&content);
        make_engine_services(world);
        WindowOptions o;
        o.resizable = false;
        o.vsync = false;
        auto r = make_window_renderer(world, o, error);
        if (!r) return false;
        renderer = r.get();
        install_renderer(world, std::move(r));
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        return content.open() && world.load_scene_now("GamePlay");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            renderer->poll_events();
            world.step(1.0f / 60.0f);
        }
    }
    static void key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    static void wheel(int notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
    }
};

TEST(DesktopControlsWindow, ALiveKeyPressPansAndTheWheelZoomsWithinBounds) {
    CS_NEED_DISPLAY();
    BattleWindow w;
    ASSERT_TRUE(w.open()) << w.error;
    w.frames(2);
    SceneObject* cam = w.world.main_camera().get();
    ASSERT_NE(cam, nullptr);
    const Vec3 start = cam->position();

    // D held pans the camera to its right for as long as it is held.
    BattleWindow::key(SDL_KEYDOWN, SDLK_d);
    w.frames(30);
    Vec3 panned = cam->position();
    EXPECT_GT(dot(panned - start, cam->right()), 3.0f);
    BattleWindow::key(SDL_KEYUP, SDLK_d);
    w.frames(2);
    Vec3 stopped = cam->position();
    w.frames(10);
    EXPECT_LT(distance(cam->position(), stopped), 1e-4f) << "releasing the key stops the pan";

    // The wheel moves the camera along its view, notch by notch, and stops at the bound.
    auto* dc = w.world.find("Desktop controls")->get_component<DesktopControls>();
    ASSERT_NE(dc, nullptr);
    Vec3 before = cam->position();
    BattleWindow::wheel(2);
    w.frames(2);
    EXPECT_NEAR(dot(cam->position() - before, cam->forward()), 2 * dc->zoomStep, 1e-3f);
    BattleWindow::wheel(100);
    w.frames(2);
    EXPECT_FLOAT_EQ(dc->zoom, dc->zoomNearest);
    BattleWindow::wheel(-100);
    w.frames(2);
    EXPECT_FLOAT_EQ(dc->zoom, -dc->zoomFarthest);

    // R puts the camera back to the scene's framing.
    BattleWindow::key(SDL_KEYDOWN, SDLK_r);
    w.frames(2);
    BattleWindow::key(SDL_KEYUP, SDLK_r);
    EXPECT_LT(distance(cam->position(), start), 1e-3f);
    EXPECT_FLOAT_EQ(dc->zoom, 0);
}

}  // namespace
}  // namespace cs
