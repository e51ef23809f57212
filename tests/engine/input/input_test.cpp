#include <gtest/gtest.h>

#include "app/scenario.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

namespace cs {
namespace {

// What a behaviour reads from the input service in one frame.
struct Frame {
    bool down, held, up;
    Vec2 pointer;
    int touches;
    TouchPhase phase;  // of the first touch, when there is one
    Vec2 delta;
    bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Frame& f) {
    return os << "down " << f.down << " held " << f.held << " up " << f.up << " at (" << f.pointer.x << ", "
              << f.pointer.y << ") touches " << f.touches << " phase " << static_cast<int>(f.phase) << " delta ("
              << f.delta.x << ", " << f.delta.y << ")";
}

Frame read(const Input& in) {
    Frame f{in.pointer_down(), in.pointer_held(), in.pointer_up(), in.pointer_position(), in.touch_count(),
            TouchPhase::stationary, {}};
    if (in.touch_count()) {
        f.phase = in.touches()[0].phase;
        f.delta = in.touches()[0].delta;
    }
    return f;
}

std::vector<Frame> play(const std::string& script, int frames, float dt) {
    Scenario sc;
    std::string error;
    EXPECT_TRUE(Scenario::parse(script, sc, error)) << error;
    World w;
    ScenarioPlayer player(w, sc);
    std::vector<Frame> out;
    for (int i = 0; i < frames; ++i) {
        player.before_frame(static_cast<float>(i) * dt, dt);
        w.step(dt);
        out.push_back(read(w.service<Input>()));
    }
    return out;
}

constexpr auto S = TouchPhase::stationary, B = TouchPhase::began, M = TouchPhase::moved, E = TouchPhase::ended;

TEST(ScriptedInput, TapPressesThenReleasesOnTheNextFrame) {
    auto got = play(R"({"steps": [{"at": 0.1, "tap": [100, 200]}]})", 5, 0.05f);
    const std::vector<Frame> want = {
        {false, false, false, {0, 0}, 0, S, {}},
        {false, false, false, {0, 0}, 0, S, {}},
        {true, true, false, {100, 200}, 1, B, {}},
        {false, false, true, {100, 200}, 1, E, {}},
        {false, false, false, {100, 200}, 0, S, {}},
    };
    EXPECT_EQ(got, want);
}

// A drag is the pointer's (a mouse drag): no finger takes part.
TEST(ScriptedInput, DragHoldsAndMovesUntilItsTimeIsUp) {
    auto got = play(R"({"steps": [{"at": 0, "drag": {"from": [0, 0], "to": [100, 40], "seconds": 0.2}}]})", 6, 0.05f);
    const std::vector<Frame> want = {
        {true, true, false, {0, 0}, 0, S, {}},
        {false, true, false, {25, 10}, 0, S, {}},
        {false, true, false, {50, 20}, 0, S, {}},
        {false, true, false, {75, 30}, 0, S, {}},
        {false, false, true, {100, 40}, 0, S, {}},
        {false, false, false, {100, 40}, 0, S, {}},
    };
    EXPECT_EQ(got, want);
}

TEST(Input, KeysByNameGoDownHoldAndGoUp) {
    World w;
    Input& in = w.service<Input>();
    in.key_down("Space");  // names match without regard to case
    w.step(0.1f);
    EXPECT_TRUE(in.key_pressed("space"));
    EXPECT_TRUE(in.key_held("space"));
    EXPECT_FALSE(in.key_held("x"));
    in.key_down("space");  // a repeat while held is no new press
    w.step(0.1f);
    EXPECT_FALSE(in.key_pressed("space"));
    EXPECT_TRUE(in.key_held("space"));
    in.key_up("space");
    w.step(0.1f);
    EXPECT_TRUE(in.key_released("space"));
    EXPECT_FALSE(in.key_held("space"));

    Log::clear();
    in.key_down("hyperspace");
    w.step(0.1f);
    EXPECT_TRUE(Log::contains("no key named \"hyperspace\""));
}

TEST(Input, LiveFingersReportMovementSinceTheLastFrame) {
    World w;
    Input& in = w.service<Input>();
    in.finger_down(7, {10, 10});
    w.step(0.1f);
    EXPECT_EQ(read(in), (Frame{true, true, false, {10, 10}, 1, B, {}}));

    in.finger_move(7, {15, 10});
    in.finger_move(7, {20, 14});  // two moves in one frame add up
    in.finger_down(8, {300, 300});  // a second finger does not take the pointer
    w.step(0.1f);
    EXPECT_EQ(read(in), (Frame{false, true, false, {20, 14}, 2, M, {10, 4}}));
    EXPECT_EQ(in.touches()[1].phase, B);

    w.step(0.1f);  // no events: both fingers stay, still
    EXPECT_EQ(read(in), (Frame{false, true, false, {20, 14}, 2, S, {}}));

    in.finger_up(7, {22, 14});
    w.step(0.1f);
    EXPECT_EQ(read(in), (Frame{false, false, true, {22, 14}, 2, E, {2, 0}}));

    w.step(0.1f);  // a lifted finger is reported once
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].id, 8);
}

// A text field applies typed text and editing keys in the order they came: the frame keeps them
// in one list. Auto-repeat edits again without a new press; other keys are no edits at all.
TEST(Input, TypedTextAndEditingKeysComeInOrderAsTextEdits) {
    World w;
    Input& in = w.service<Input>();
    in.type_text("ab");
    in.type_text("c");  // typed pieces in a row make one edit
    in.key_down("Left");
    in.key_down("x");  // a letter key is no edit: its character comes as text
    in.key_repeat("left");
    in.key_repeat("x");
    in.type_text("d");
    in.key_down("enter");
    w.step(0.1f);
    const std::vector<TextEdit> want = {{"abc", ""}, {"", "left"}, {"", "left"}, {"d", ""}, {"", "return"}};
    EXPECT_EQ(in.text_edits(), want);
    EXPECT_TRUE(in.key_pressed("left"));
    w.step(0.1f);
    EXPECT_TRUE(in.text_edits().empty());
    in.key_repeat("left");  // a repeat is no new press, but edits again
    w.step(0.1f);
    EXPECT_EQ(in.text_edits(), (std::vector<TextEdit>{{"", "left"}}));
    EXPECT_FALSE(in.key_pressed("left"));
    EXPECT_TRUE(in.key_held("left"));
}

TEST(Input, PunctuationAndTheEditingKeysHaveNames) {
    const std::pair<const char*, const char*> names[] = {
        {".", "."}, {"period", "."}, {";", ";"}, {":", ";"}, {"Semicolon", ";"}, {",", ","}, {"comma", ","},
        {"-", "-"}, {"minus", "-"}, {"Home", "home"}, {"End", "end"}, {"Delete", "delete"}, {"Backspace", "backspace"},
        {"Keypad Enter", "return"}, {"Escape", "escape"}, {"Page Down", ""}};
    for (const auto& [given, canonical] : names) EXPECT_EQ(Input::key_name(given), canonical) << given;
    for (const char* k : {"backspace", "delete", "left", "right", "home", "end", "return", "escape"})
        EXPECT_TRUE(Input::is_editing_key(k)) << k;
    for (const char* k : {"up", "down", "tab", "space", "a", "."}) EXPECT_FALSE(Input::is_editing_key(k)) << k;
}

// Text input is asked for by the focused field each frame; the request lapses with the frame.
TEST(Input, TextInputIsWantedOnlyInTheFramesThatAskForIt) {
    World w;
    Input& in = w.service<Input>();
    w.step(0.1f);
    EXPECT_FALSE(in.text_input_wanted());
    in.want_text_input({10, 20, 300, 40});
    EXPECT_TRUE(in.text_input_wanted());
    EXPECT_EQ(in.text_input_area(), (Rect{10, 20, 300, 40}));
    Data snap;
    in.snapshot(snap);
    EXPECT_EQ(snap["input"]["text_input"], true);
    w.step(0.1f);
    EXPECT_FALSE(in.text_input_wanted());
}

TEST(ScriptedInput, TypeTypesTextAndKeyPressesAKeyForOneFrame) {
    Scenario sc;
    std::string error;
    ASSERT_TRUE(Scenario::parse(R"({"steps": [{"at": 0, "type": "10.0.0.7"}, {"at": 0, "key": "backspace"}]})", sc, error))
        << error;
    World w;
    ScenarioPlayer player(w, sc);
    Input& in = w.service<Input>();
    player.before_frame(0, 0.05f);
    w.step(0.05f);
    EXPECT_EQ(in.text_edits(), (std::vector<TextEdit>{{"10.0.0.7", ""}, {"", "backspace"}}));
    EXPECT_TRUE(in.key_held("backspace"));
    player.before_frame(0.05, 0.05f);
    w.step(0.05f);
    EXPECT_TRUE(in.key_released("backspace"));
    EXPECT_TRUE(in.text_edits().empty());
    for (const char* bad : {R"({"steps": [{"at": 0, "type": 5}]})", R"({"steps": [{"at": 0, "key": ["a"]}]})"}) {
        Scenario no;
        EXPECT_FALSE(Scenario::parse(bad, no, error)) << bad;
    }
}

}  // namespace
}  // namespace cs
