#include "engine/ui/text_field.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/interface_items.h"
#include "engine/view/text_metrics.h"
#include "support/ui_test_scene.h"

namespace cs {
namespace {

using uitest::Probe;
using uitest::UiScene;

// On an 800 x 600 screen (scale 1; headless, so each character is 0.6 of the text size wide):
//   Address    (250, 280, 300, 40)  digits, "." and ":" only, at most 12; Return calls Target's Hit
//   Name       (300, 80, 200, 40)   any printable character, padding 8: 15 characters fit
//   Elsewhere  (0, 0, 100, 50)      a button
const char* kFields = R"({"objects": [
  {"name": "Screen", "components": [{"type": "UiScreen"}], "children": [
    {"name": "Address", "components": [{"type": "UiLayout", "size": [300, 40]},
       {"type": "UiTextField", "maxLength": 12, "allowed": "0123456789.:", "textSize": 20, "padding": 10,
        "placeholder": "address", "submit": [{"object": "Target", "behaviour": "UiProbe", "operation": "Hit", "arg": "submit"}]}]},
    {"name": "Name", "components": [{"type": "UiLayout", "size": [200, 40], "offset": [0, -200]},
       {"type": "UiTextField", "textSize": 20}]},
    {"name": "Elsewhere", "components": [{"type": "UiLayout", "anchorLow": [0, 0], "anchorHigh": [0, 0], "pivot": [0, 0],
                                          "size": [100, 50]}, {"type": "UiButton"}]}]},
  {"name": "Target", "components": [{"type": "UiProbe"}]}]})";

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s.loaded) << s.content.last_error(); }
    void tap(Vec2 p) {
        s.input().press(PointerButton::primary, p);
        s.step();
        s.input().release(PointerButton::primary, p);
        s.step();
    }
    void type(const std::string& text) {
        s.input().type_text(text);
        s.step();
    }
    void key(const std::string& k) {
        s.input().key_down(k);
        s.step();
        s.input().key_up(k);
        s.step();
    }
    UiTextField& address() { return s.component<UiTextField>("Address"); }
    UiTextField& name() { return s.component<UiTextField>("Name"); }
    UiScene s{kFields};
    const Vec2 address_at{400, 300}, name_at{400, 100}, elsewhere{50, 25}, empty{700, 500};
};

TEST_F(TextFieldTest, TypingAndTheEditingKeysChangeTheTextAtTheCaret) {
    tap(address_at);
    ASSERT_TRUE(address().focused);
    struct Step {
        const char* what;     // typed text, or an editing key after "key "
        const char* text;
        int caret;
    };
    const Step steps[] = {
        {"12.5", "12.5", 4},     {"key left", "12.5", 3},     {"key left", "12.5", 2},
        {"key backspace", "1.5", 1}, {"key delete", "15", 1}, {"key home", "15", 0},
        {"9", "915", 1},         {"key end", "915", 3},       {":", "915:", 4},
        {"key right", "915:", 4},  // at the end: stays
        {"key delete", "915:", 4}, {"key home", "915:", 0}, {"key backspace", "915:", 0},
        {"key left", "915:", 0},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        std::string w = st.what;
        if (w.rfind("key ", 0) == 0) key(w.substr(4));
        else type(w);
        EXPECT_EQ(address().text, st.text);
        EXPECT_EQ(address().caret, st.caret);
    }
    // Held Backspace repeats through the system's auto-repeat.
    s.input().key_down("backspace");
    s.input().key_repeat("backspace");
    s.step();
    EXPECT_EQ(address().text, "915:");  // the caret is at the start: nothing before it
    key("end");
    s.input().key_down("backspace");
    s.input().key_repeat("backspace");
    s.input().key_repeat("backspace");
    s.step();
    EXPECT_EQ(address().text, "9");
    EXPECT_EQ(address().refused, 0);
}

TEST_F(TextFieldTest, CharactersNotAllowedAndPastTheLengthAreLeftOutAndCounted) {
    struct Case {
        const char* field;
        const char* typed;
        const char* text;
        int refused;
    };
    const Case cases[] = {
        {"Address", "1234567890123", "123456789012", 1},  // the 13th is past the length
        {"Address", "10.0.a.1 ", "10.0..1", 2},          // a letter, a space
        {"Address", "1\xC3\xA9" "2", "12", 1},             // one character beyond ASCII, two bytes
        {"Name", "Ann Lee\t!", "Ann Lee!", 1},             // any printable character, no tab
        {"Name", "\xE2\x82\xAC" "5\x7F", "5", 2},          // a three-byte character and DEL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto& f = s.component<UiTextField>(c.field);
        ASSERT_TRUE(f.set_text(""));
        f.refused = 0;
        tap(std::string(c.field) == "Address" ? address_at : name_at);
        type(c.typed);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.refused, c.refused);
    }
    // Code that sets the text is held to the same rules, all or nothing.
    EXPECT_FALSE(address().set_text("1234567890123"));
    EXPECT_FALSE(address().set_text("host"));
    EXPECT_EQ(address().text, "12");
    EXPECT_TRUE(address().set_text("10.0.0.1:80"));
    EXPECT_EQ(address().caret, 11);
}

TEST_F(TextFieldTest, ReturnSubmitsAndKeepsTheFocus) {
    int handled = 0;
    address().add_submit_handler([&] {
        ++handled;
        EXPECT_EQ(address().text, "10.1");  // the text as typed when Return came
    });
    tap(address_at);
    s.input().type_text("10.1");
    s.input().key_down("return");
    s.input().type_text("5");  // after the submit, in the same frame
    s.step();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(s.component<Probe>("Target").calls, (std::vector<std::string>{"Hit submit"}));
    EXPECT_EQ(address().submits, 1);
    EXPECT_TRUE(address().focused);
    EXPECT_EQ(address().text, "10.15");
    // An unfocused field submits nothing.
    tap(elsewhere);
    key("return");
    EXPECT_EQ(handled, 1);
}

TEST_F(TextFieldTest, ATapFocusesAndAskForTextInputUntilAPressElsewhereEscapeOrHiding) {
    Input& in = s.input();
    SceneObject& field = s.get("Address");
    type("7");  // nothing is focused: typed text goes nowhere
    EXPECT_EQ(address().text, "");
    EXPECT_FALSE(in.text_input_wanted());

    tap(address_at);
    EXPECT_TRUE(address().focused);
    EXPECT_TRUE(in.text_input_wanted());
    EXPECT_EQ(in.text_input_area(), (Rect{250, 280, 300, 40}));
    EXPECT_EQ(s.world.service<TextFieldFocus>().focused(), &address());

    struct Case {
        const char* how;
        std::function<void()> end_focus;
    };
    const Case cases[] = {
        {"a press on a button", [&] { tap(elsewhere); }},
        {"a press on empty screen", [&] { tap(empty); }},
        {"escape", [&] { key("escape"); }},
        {"hiding it", [&] { field.set_active(false); s.step(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        field.set_active(true);
        tap(address_at);
        ASSERT_TRUE(address().focused);
        c.end_focus();
        EXPECT_FALSE(field.get_component<UiTextField>()->focused);
        s.step();
        EXPECT_FALSE(in.text_input_wanted());
        EXPECT_EQ(s.world.service<TextFieldFocus>().focused(), nullptr);
    }

    // One field has the focus at a time.
    field.set_active(true);
    tap(address_at);
    tap(name_at);
    EXPECT_FALSE(address().focused);
    EXPECT_TRUE(name().focused);
    type("x");
    EXPECT_EQ(name().text, "x");
    EXPECT_EQ(address().text, "");
    // A field that goes away takes the focus with it.
    s.world.destroy(&s.get("Name"));
    s.step(2);
    EXPECT_EQ(s.world.service<TextFieldFocus>().focused(), nullptr);
    EXPECT_FALSE(in.text_input_wanted());
}

TEST_F(TextFieldTest, ATapPutsTheCaretAtTheNearestCharacterBoundary) {
    ASSERT_TRUE(address().set_text("1234"));
    // The text starts at x 260 (250 + padding); each character is 12 wide.
    const std::pair<float, int> taps[] = {{255, 0}, {265, 0}, {267, 1}, {284, 2}, {300, 3}, {540, 4}};
    for (const auto& [x, caret] : taps) {
        SCOPED_TRACE(x);
        tap({x, 300});
        EXPECT_EQ(address().caret, caret);
    }
}

// A text wider than the field scrolls so the caret shows; what is drawn is the part that fits.
TEST_F(TextFieldTest, LongTextScrollsToKeepTheCaretInViewAndOnlyWhatFitsIsDrawn) {
    auto drawn = [&] {
        ScreenItems items;
        describe_interface(s.world, 1, items);
        std::string text;
        int carets = 0;
        for (const ScreenItem& i : items.items) {
            if (i.kind == ScreenItem::Kind::text && i.rect.y == 80) text = i.text;
            // The caret: a thin bar inside the field, shorter than the focus frame's sides.
            if (i.kind == ScreenItem::Kind::quad && i.rect.width <= 2 && i.rect.height < 30 && i.rect.y > 80 &&
                i.rect.y < 120)
                ++carets;
        }
        return std::make_pair(text, carets);
    };
    EXPECT_EQ(drawn().first, "");
    tap(name_at);
    type("abcdefghijklmnopqrst");  // 20 characters; 15 fit
    EXPECT_EQ(name().first_shown(), 5);
    EXPECT_EQ(drawn(), std::make_pair(std::string("fghijklmnopqrst"), 1));
    key("home");
    EXPECT_EQ(name().first_shown(), 0);
    EXPECT_EQ(drawn().first, "abcdefghijklmno");
    key("end");
    for (int i = 0; i < 10; ++i) key("backspace");
    EXPECT_EQ(name().first_shown(), 0);  // the rest fits again: all of it shows
    EXPECT_EQ(drawn().first, "abcdefghij");
    // The caret blinks: after half a second it is hidden for half a second.
    s.step(36);
    EXPECT_EQ(drawn().second, 0);
    s.step(30);
    EXPECT_EQ(drawn().second, 1);
    // An empty unfocused field shows its placeholder; a focused one shows no placeholder.
    tap(elsewhere);
    EXPECT_EQ(drawn().second, 0);
    ScreenItems items;
    describe_interface(s.world, 1, items);
    bool placeholder = false;
    for (const ScreenItem& i : items.items) placeholder = placeholder || i.text == "address";
    EXPECT_TRUE(placeholder);
}

// With the drawing font's own widths the same text takes a different room: the field measures
// with whatever the world's text metrics say.
TEST_F(TextFieldTest, TheFieldMeasuresWithTheWorldsTextMetrics) {
    std::vector<float> advances(95, 10);  // at size 20: 10 each, so 18 characters fit in 183
    s.world.service<TextMetrics>().set_advances(advances, 20);
    tap(name_at);
    type("abcdefghijklmnopqrst");
    EXPECT_EQ(name().first_shown(), 2);
}

TEST(TextFieldData, SettingsThatCannotWorkStopTheLoad) {
    struct Case {
        const char* field;
        const char* error;
    };
    const Case cases[] = {
        {R"({"type": "UiTextField", "maxLength": 0})", "maxLength"},
        {R"({"type": "UiTextField", "maxLength": 3, "text": "1234"})", "longer than maxLength"},
        {R"({"type": "UiTextField", "allowed": "0123", "text": "12a"})", "does not take"},
        {R"({"type": "UiTextField", "allowed": "ab\t"})", "printable"},
        {R"({"type": "UiTextField", "textSize": 0})", "textSize"},
        {R"({"type": "UiTextField", "submit": [{"object": "T", "behaviour": "UiProbe", "operation": "Nope"}]})", "Nope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::string scene = std::string(R"({"objects": [{"name": "F", "components": [{"type": "UiLayout"}, )") + c.field + "]}]}";
        UiScene s(scene.c_str());
        EXPECT_FALSE(s.loaded);
        EXPECT_NE(s.content.last_error().find(c.error), std::string::npos) << s.content.last_error();
    }
}

}  // namespace
}  // namespace cs
