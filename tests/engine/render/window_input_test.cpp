#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/render/renderer.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_field.h"
#include "engine/ui/widgets.h"
#include "support/display.h"
#include "support/ui_test_scene.h"

namespace cs {
namespace {

using uitest::Probe;
using uitest::UiScene;

// The interface test scene in an 800 x 600 window; events are pushed into SDL's queue as the
// desktop would deliver them and reach the world through the renderer's event poll.
struct WindowScene {
    explicit WindowScene(const char* text = uitest::kScene) : scene(text) {}
    UiScene scene;
    Renderer* renderer = nullptr;
    std::string error;

    bool open() {
        WindowOptions o;
        o.size = {800, 600};
        o.resizable = false;
        o.vsync = false;
        auto r = make_window_renderer(scene.world, o, error);
        if (!r) return false;
        renderer = r.get();
        install_renderer(scene.world, std::move(r));
        // The desktop's own events of a new window (the pointer entering it) come first.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        return true;
    }
    void frame() {
        renderer->poll_events();
        scene.step();
    }
    // SDL's window coordinates: origin top left.
    static void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    }
    static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    static void key(Uint32 type, SDL_Keycode k, bool repeat = false, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    }
    static void text(const char* typed) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, typed, sizeof e.text.text);
        SDL_PushEvent(&e);
    }
};

TEST(WindowInput, MouseClickOnAButtonCallsTheSameOperationAsAScriptedClick) {
    CS_NEED_DISPLAY();
    // Headless: the scenario runner's click on "Fire".
    UiScene headless;
    ASSERT_TRUE(headless.loaded);
    ASSERT_TRUE(headless.events().click_object("Fire"));
    headless.step(3);
    const auto& expected = headless.component<Probe>("Target").calls;
    ASSERT_EQ(expected, (std::vector<std::string>{"Hit fire"}));

    WindowScene w;
    ASSERT_TRUE(w.scene.loaded);
    if (!w.open()) GTEST_SKIP() << w.error;
    ASSERT_EQ(w.scene.world.screen_size(), (Vec2{800, 600}));
    // "Fire" is (150, 275, 100, 50) from the bottom left: its centre is window point (200, 300).
    // A press outside it first proves the y axis is flipped: (200, 500) from the top is y 100.
    WindowScene::mouse(SDL_MOUSEMOTION, 200, 500);
    w.frame();
    EXPECT_EQ(w.scene.input().pointer_position(), (Vec2{200, 100}));
    WindowScene::mouse(SDL_MOUSEMOTION, 200, 300);
    WindowScene::mouse(SDL_MOUSEBUTTONDOWN, 200, 300);
    w.frame();
    EXPECT_TRUE(w.scene.component<UiButton>("Fire").pressed);
    WindowScene::mouse(SDL_MOUSEBUTTONUP, 200, 300);
    w.frame();
    w.frame();
    EXPECT_EQ(w.scene.component<Probe>("Target").calls, expected);
    EXPECT_EQ(w.scene.component<UiButton>("Fire").clicks, 1);
    EXPECT_EQ(w.renderer->frames(), 4u);
}

TEST(WindowInput, FingersMoveThePointerAndReportTheirMovementAndKeysGoByName) {
    CS_NEED_DISPLAY();
    WindowScene w;
    ASSERT_TRUE(w.scene.loaded);
    if (!w.open()) GTEST_SKIP() << w.error;
    Input& in = w.scene.input();

    // Finger positions are fractions of the window from its top left.
    WindowScene::finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    w.frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::began);
    EXPECT_EQ(in.touches()[0].position, (Vec2{200, 300}));
    EXPECT_TRUE(in.pointer_down());
    WindowScene::finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
    WindowScene::finger(SDL_FINGERMOTION, 7, 0.625f, 0.25f);
    w.frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::moved);
    EXPECT_EQ(in.touches()[0].delta, (Vec2{300, 150}));  // both moves of the frame together
    EXPECT_EQ(in.pointer_position(), (Vec2{500, 450}));
    WindowScene::finger(SDL_FINGERUP, 7, 0.625f, 0.25f);
    w.frame();
    EXPECT_TRUE(in.pointer_up());

    struct Case {
        SDL_Keycode code;
        const char* name;
    } keys[] = {{SDLK_SPACE, "space"}, {SDLK_q, "q"}, {SDLK_7, "7"}, {SDLK_LSHIFT, "left shift"},
                {SDLK_F11, "f11"},     {SDLK_UP, "up"}, {SDLK_KP_ENTER, "return"}};
    for (const Case& k : keys) {
        SCOPED_TRACE(k.name);
        WindowScene::key(SDL_KEYDOWN, k.code);
        w.frame();
        EXPECT_TRUE(in.key_pressed(k.name));
        WindowScene::key(SDL_KEYDOWN, k.code, true);  // auto-repeat is no new press
        w.frame();
        EXPECT_FALSE(in.key_pressed(k.name));
        EXPECT_TRUE(in.key_held(k.name));
        WindowScene::key(SDL_KEYUP, k.code);
        w.frame();
        EXPECT_TRUE(in.key_released(k.name));
    }
    // A key the service has no name for is left out without an error line.
    size_t lines = Log::lines().size();
    WindowScene::key(SDL_KEYDOWN, SDLK_PRINTSCREEN);
    w.frame();
    EXPECT_EQ(Log::lines().size(), lines);
}

TEST(WindowInput, ResizingTheWindowResizesTheScreenAndRelaysTheInterface) {
    CS_NEED_DISPLAY();
    WindowScene w;
    ASSERT_TRUE(w.scene.loaded);
    if (!w.open()) GTEST_SKIP() << w.error;
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    ASSERT_NE(win, nullptr);
    SDL_SetWindowSize(win, 640, 480);
    // The desktop confirms the new size with an event of its own a little later.
    for (int i = 0; i < 50 && w.scene.world.screen_size() != Vec2{640, 480}; ++i) {
        SDL_Delay(10);
        w.frame();
    }
    ASSERT_EQ(w.scene.world.screen_size(), (Vec2{640, 480}));
    // The arrow button keeps its place at the bottom right corner.
    Rect arrow = w.scene.get("Arrow").get_component<UiLayout>()->screen_rect();
    EXPECT_EQ(arrow.x + arrow.width, 630);
}

// Records the application pause hook.
class PauseProbe : public Behaviour {
public:
    std::vector<bool> calls;
    void on_application_pause(bool paused) override { calls.push_back(paused); }
};

void push_window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

// Minimising and restoring the window reach the behaviours' pause hook through the renderer's
// event poll, once each although the focus goes and comes back with them.
TEST(WindowInput, MinimiseAndRestoreReachTheApplicationPauseHookOnceEach) {
    CS_NEED_DISPLAY();
    WindowScene w;
    if (!w.open()) GTEST_SKIP() << w.error;
    TypeRegistry::global().add<PauseProbe>("PauseProbe");
    auto* probe = w.scene.world.create("Pause probe")->add_component<PauseProbe>();
    w.frame();
    probe->calls.clear();  // whatever the desktop said about the new window
    push_window_event(SDL_WINDOWEVENT_MINIMIZED);
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    w.frame();
    EXPECT_EQ(probe->calls, std::vector<bool>{true});
    push_window_event(SDL_WINDOWEVENT_RESTORED);
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    w.frame();
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
}

// The system's text input follows the focused field: on while it has the focus (on a phone that
// is the on-screen keyboard), off otherwise; typed text, held Backspace and Ctrl+V reach it.
TEST(WindowInput, AFocusedTextFieldTurnsTextInputOnAndTakesTypedTextRepeatsAndPastes) {
    CS_NEED_DISPLAY();
    WindowScene w(R"({"objects": [{"name": "Screen", "components": [{"type": "UiScreen"}], "children": [
        {"name": "Field", "components": [{"type": "UiLayout", "size": [300, 40]}, {"type": "UiTextField"}]}]}]})");
    ASSERT_TRUE(w.scene.loaded) << w.scene.content.last_error();
    if (!w.open()) GTEST_SKIP() << w.error;
    auto& field = w.scene.component<UiTextField>("Field");
    w.frame();
    EXPECT_FALSE(SDL_IsTextInputActive()) << "no field has the focus";
    WindowScene::mouse(SDL_MOUSEMOTION, 400, 300);
    WindowScene::mouse(SDL_MOUSEBUTTONDOWN, 400, 300);
    w.frame();
    WindowScene::mouse(SDL_MOUSEBUTTONUP, 400, 300);
    w.frame();
    ASSERT_TRUE(field.focused);
    EXPECT_TRUE(SDL_IsTextInputActive());

    WindowScene::text("10.0.0.77");
    w.frame();
    EXPECT_EQ(field.text, "10.0.0.77");
    WindowScene::key(SDL_KEYDOWN, SDLK_BACKSPACE);
    WindowScene::key(SDL_KEYDOWN, SDLK_BACKSPACE, true);  // held: the system repeats it
    WindowScene::key(SDL_KEYUP, SDLK_BACKSPACE);
    w.frame();
    EXPECT_EQ(field.text, "10.0.0.");
    if (SDL_SetClipboardText("5") == 0) {
        WindowScene::key(SDL_KEYDOWN, SDLK_v, false, KMOD_LCTRL);
        WindowScene::key(SDL_KEYUP, SDLK_v);
        w.frame();
        EXPECT_EQ(field.text, "10.0.0.5");
    }
    WindowScene::key(SDL_KEYDOWN, SDLK_ESCAPE);
    WindowScene::key(SDL_KEYUP, SDLK_ESCAPE);
    w.frame();
    EXPECT_FALSE(field.focused);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

}  // namespace
}  // namespace cs
