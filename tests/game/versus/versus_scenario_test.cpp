// The two-player scene from the content, played through the scenario runner as a person would:
// two people on one device handing over with the key and the button, each deploying on their own
// half with real taps; and a battle that ends with the result panel read from the side in play.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "game/game_types.h"
#include "engine/platform/key_value_store.h"
#include "support/game_process.h"
#include "support/versus_fixture.h"

namespace cs::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Plays a whole headless run from a JSON script and judges it by the snapshots the run dumps. A
// test writes its steps, calls play or play_in, then looks up objects and behaviours in the
// returned snapshots by name.
class VersusScenario : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting here as well as in TearDown keeps a test independent of whatever ran before it
        // in the same process, and leaves nothing behind for the next.
        reset_game_state();
        // The process id and the test name together keep tests apart when several test processes
        // run at the same time on one machine.
        dir = fs::temp_directory_path() / ("cs-versus-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        reset_game_state();
    }
    std::vector<json> play(const std::string& steps) { return play_in("Versus", steps); }
    // The steps are pasted between the brackets as they are, so they must be separated by commas
    // and the last must have none. Taps use the 1280 by 720 screen given here, and a frame lasts
    // 0.05 seconds, so steps 0.2 apart lie four frames apart.
    std::vector<json> play_in(const std::string& scene, const std::string& steps) {
        fs::path script = dir / "script.json";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // fully written before run_game reads it.
        std::ofstream(script) << R"({"scene": ")" << scene
                              << R"(", "frame_time": 0.05, "screen": [1280, 720], "steps": [)" << steps << "]}";
        RunOptions o;
        o.headless = true;
        o.script = script.string();
        o.dump = (dir / "dump.jsonl").string();
        // A fixed seed, like the fixed frame time, keeps one run comparable with the next.
        o.seed = 5;
        o.content_dir = CS_CONTENT_DIR;
        // The data folder lies in the test's own folder, so a test that calls play_in several
        // times hands what is saved there from one run to the next.
        o.data_dir = (dir / "data").string();
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_EQ(run_game(o), 0);
        std::vector<json> out;
        std::ifstream in(dir / "dump.jsonl");
        // The dump holds one JSON document per line, in the order the snapshots were taken, so an
        // index into the result follows the order of the dump steps.
        for (std::string l; std::getline(in, l);) out.push_back(json::parse(l));
        return out;
    }
    // Names need not be unique: both sides have a "GameManagerMultiplayer", for example. The
    // pointers lead into the snapshot and are good only while it lives; taking [0] needs the
    // object to be there.
    static std::vector<const json*> named(const json& snap, const std::string& name) {
        std::vector<const json*> out;
        for (const auto& o : snap["objects"])
            if (o["name"] == name) out.push_back(&o);
        return out;
    }
    // Returns the first behaviour of the type, or nullptr when the object has none. Most callers
    // dereference it at once, so the object they name must carry that behaviour.
    static const json* behaviour(const json& o, const std::string& type) {
        for (const auto& b : o["behaviours"])
            if (b["type"] == type) return &b;
        return nullptr;
    }
    // The shown "Main Camera"'s position: the camera in use.
    static std::vector<float> camera_in_use(const json& snap) {
        // With no shown camera the result is empty, so a size of 3 has to be established before
        // its elements are read.
        for (const json* c : named(snap, "Main Camera"))
            if ((*c)["shown"]) return (*c)["position"].get<std::vector<float>>();
        return {};
    }
    // The first object of the name decides. One that is absent counts as not shown, so false does
    // not tell hidden from missing.
    static bool shown(const json& snap, const std::string& name) {
        for (const json* o : named(snap, name)) return (*o)["shown"];
        return false;
    }
    // The comparison yields a bool that adds 0 or 1, so an absent tag gives 0.
    static int tagged(const json& snap, const std::string& tag) {
        int n = 0;
        for (const auto& o : snap["objects"]) n += o["tag"] == tag;
        return n;
    }
    fs::path dir;
};

TEST_F(VersusScenario, TwoPeopleHandOverTheDeviceAndEachDeploysOnTheirOwnHalf) {
    // Screen (400, 200): the ground left of the centre as either side sees it, on its own half.
    auto snaps = play(R"(
        {"at": 0, "set": {"static": "VersusMatch.opponent", "value": "friend"}},
        {"at": 0.5, "dump": true},
        {"at": 1.0, "click": "Deploy units button"},
        {"at": 1.3, "tap": [400, 200]},
        {"at": 1.6, "dump": true},
        {"at": 2.0, "key_down": "tab"}, {"at": 2.05, "key_up": "tab"},
        {"at": 2.2, "click": "Hand-over screen"},
        {"at": 2.5, "dump": true},
        {"at": 3.0, "tap": [400, 200]},
        {"at": 3.5, "dump": true},
        {"at": 4.0, "click": "Swap side button"},
        {"at": 4.2, "key": "return"},
        {"at": 4.5, "dump": true},
        {"at": 5.0, "quit": true})");
    // The dumps at 0.5, 1.6, 2.5, 3.5 and 4.5 are snaps[0] to snaps[4]; the sixth is taken as the
    // run ends.
    ASSERT_EQ(snaps.size(), 6u);
    const json& start = snaps[0];
    EXPECT_FALSE((*behaviour(*named(start, "Versus match")[0], "VersusMatch"))["againstComputer"]);
    // Both sides carry a ComputerOpponent, so it is the enabled flag, not the behaviour's
    // presence, that tells who is played by the computer.
    for (const json* side : named(start, "GameManagerMultiplayer"))
        EXPECT_FALSE((*behaviour(*side, "ComputerOpponent"))["enabled"]) << "nobody plays for the computer";
    EXPECT_TRUE(shown(start, "Swap side button"));
    EXPECT_TRUE(shown(start, "Left HUD"));
    EXPECT_FALSE(shown(start, "Right HUD"));
    std::vector<float> first = camera_in_use(start);
    ASSERT_EQ(first.size(), 3u);
    // The sign of the camera's z tells whose view is in use: below 0 for Player 1, above 0 for
    // Player 2.
    EXPECT_LT(first[2], 0) << "Player 1 looks from the near long edge";

    EXPECT_EQ(tagged(snaps[1], "Player 1 unit"), 1) << "Player 1 deployed with a tap in deploy mode";
    EXPECT_EQ(tagged(snaps[1], "Player 2 unit"), 0);

    const json& swapped = snaps[2];
    std::vector<float> second = camera_in_use(swapped);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_GT(second[2], 0) << "the swap key brought Player 2's camera into use";
    EXPECT_TRUE(shown(swapped, "Right HUD"));
    EXPECT_FALSE(shown(swapped, "Left HUD"));

    const json& after = snaps[3];
    // Still one: the click that closed the hand-over screen and the tap at 3.0 added nothing to
    // Player 1's side.
    EXPECT_EQ(tagged(after, "Player 1 unit"), 1);
    // The deploy button was clicked once, at 1.0, and not again before this tap at 3.0, so deploy
    // mode holds across a hand-over. ASSERT also makes sure that the loop below has a unit to
    // check.
    ASSERT_EQ(tagged(after, "Player 2 unit"), 1) << "the same tap now deploys for Player 2";
    for (const auto& o : after["objects"]) {
        if (o["tag"] != "Player 2 unit") continue;
        // The halves are divided along x, the first element of the position, with Player 2 on the
        // positive side.
        EXPECT_GT(o["position"][0].get<float>(), 2) << "on Player 2's own half";
    }

    // Exact equality is meant: no step moves Player 1's camera, so it has to come back with the
    // same three numbers.
    EXPECT_EQ(camera_in_use(snaps[4]), first) << "the button hands back";
    // Two swaps: Tab at 2.0 and the button at 4.0.
    EXPECT_EQ((*behaviour(*named(snaps[4], "Versus match")[0], "VersusMatch"))["swaps"], 2);
}

TEST_F(VersusScenario, AgainstTheComputerTheFallenHostReadsDefeatWithTheBattlesNumbers) {
    std::string steps = R"({"at": 0, "set": {"static": "VersusMatch.opponent", "value": "computer"}},
                           {"at": 0.5, "dump": true},)";
    // Player 1's castle pieces fall at 3 seconds.
    for (int i = 1; i <= 8; ++i)
        steps += R"({"at": 3, "set": {"object": "GameManagerMultiplayer/)" + std::to_string(i) +
                 R"(", "behaviour": "Castle", "field": "lives", "value": 0}},)";
    steps += R"({"at": 3.2, "dump": true}, {"at": 5, "dump": true}, {"at": 5.4, "dump": true},
               {"at": 5.5, "quit": true})";
    auto snaps = play(steps);
    // Dumps at 0.5, 3.2, 5 and 5.4, then the closing one.
    ASSERT_EQ(snaps.size(), 5u);
    EXPECT_FALSE(shown(snaps[0], "Swap side button")) << "no handing over against the computer";
    // Counts the enabled opponents over both sides, so that none and two fail alike.
    int playing = 0;
    for (const json* side : named(snaps[0], "GameManagerMultiplayer"))
        playing += (*behaviour(*side, "ComputerOpponent"))["enabled"].get<bool>();
    EXPECT_EQ(playing, 1) << "the computer plays the side not in play";

    const json& end = snaps[1];
    EXPECT_TRUE(end["statics"]["GameManagerMultiplayer.battleEnded"]);
    EXPECT_TRUE(shown(end, "Battle result"));
    const json* title = named(end, "result title")[0];
    EXPECT_EQ((*behaviour(*title, "UiLabel"))["text"], "DEFEAT");
    const json* duration = named(end, "duration")[0];
    std::string d = (*behaviour(*duration, "UiLabel"))["text"];
    EXPECT_EQ(d.back(), 's');
    // stof stops at the closing 's', so "3.0s" reads as 3.0. The tolerance of 0.15 is three frames
    // of 0.05.
    EXPECT_NEAR(std::stof(d), 3.0f, 0.15f);
    EXPECT_FALSE(shown(end, "Buttons")) << "the on-screen controls go with the end";

    const json& stopped = snaps[2];
    // By 5 seconds, 2 seconds after the castle fell, the panel must have finished fading in; the
    // check on the stopped time below depends on that.
    EXPECT_GE((*behaviour(*named(stopped, "Battle result")[0], "UiPanel"))["alpha"].get<float>(), 1);
    // The two dumps are 0.4 seconds apart in the script yet show the same game time: the steps go
    // on being played while game time stands still.
    EXPECT_EQ(stopped["time"], snaps[3]["time"]) << "game time stops once the panel is opaque";
}

// Calls the operation directly instead of clicking through the result panel. Despite the
// operation's name, the scene expected afterwards is the battle's own.
TEST_F(VersusScenario, PlayAgainRestartsTheBattleAndTheModesOfTheControlsCarryOver) {
    auto snaps = play(R"(
        {"at": 1.0, "click": "Deploy units button"},
        {"at": 1.5, "call": {"object": "GameManagerMultiplayer", "behaviour": "GameManagerMultiplayer",
                             "operation": "backToMenu"}},
        {"at": 1.7, "dump": true},
        {"at": 1.8, "quit": true})");
    ASSERT_EQ(snaps.size(), 2u);  // the run's closing snapshot follows
    const json& again = snaps[0];
    EXPECT_EQ(again["scene"], "Versus");
    // The mode is a class-level member and outlives the scene, whereas the button is built anew,
    // so the two may disagree right after a reload.
    EXPECT_TRUE(again["statics"]["MobileMultiplayer.deployMode"]) << "deploy mode survives the reload";
    const json* deploy = named(again, "Deploy units button")[0];
    EXPECT_EQ((*behaviour(*deploy, "UiImage"))["color"], json::parse("[1.0, 1.0, 1.0, 1.0]"))
        << "while the button starts with the scene's colour";
    const json* side = named(again, "GameManagerMultiplayer")[0];
    // The dump comes 0.2 seconds after the call at 1.5. A battle that had simply gone on would
    // show about 1.7, so a limit of 0.3 tells the two apart.
    EXPECT_LT((*behaviour(*side, "GameManagerMultiplayer"))["battleDuration"].get<float>(), 0.3f) << "a new battle";
}

// No step sets the opponent here, so "friend" can be credited to the click on the choice.
TEST_F(VersusScenario, TheMenusChoiceLoadsTheBattleInTheChosenMode) {
    // The choice panel the main menu includes, shown over another scene.
    auto snaps = play_in("Demo", R"(
        {"at": 0.1, "spawn": {"template": "VersusChoice", "name": "Versus choice", "position": [0, 0, 0]}},
        {"at": 0.3, "click": "With a friend"},
        {"at": 1.0, "dump": true},
        {"at": 1.1, "quit": true})");
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0]["scene"], "Versus");
    EXPECT_EQ(snaps[0]["statics"]["VersusMatch.opponent"], "friend");
    EXPECT_TRUE(shown(snaps[0], "Swap side button"));
}

TEST_F(VersusScenario, TheMenusNetworkChoicesHostOrJoinTheBattle) {
    // The host row uses this port and the join row the next one up, so the joining game does not
    // reach for the port being hosted.
    const int port = test_port(6);
    struct Case {
        const char* button;
        const char* then;  // the next button to click (the join panel's), or nullptr
        std::string address;
        const char* role;
        std::string text;
    } cases[] = {
        {"Host a network game", nullptr, "", "host", "Hosting on port " + std::to_string(port)},
        // The join panel offers the address joined before in this run; nobody answers there.
        {"Join a network game", "Join button", "127.0.0.1:" + std::to_string(port + 1), "join",
         "Joining 127.0.0.1:" + std::to_string(port + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A run starts with the class-level members reset: the port and the address are set in it.
        std::string then = c.then ? R"({"at": 0.6, "click": ")" + std::string(c.then) + R"("},)" : "";
        // The optional click carries its own comma, so leaving it out still gives a valid list.
        // The port is written as a bare JSON number, the address as a quoted string.
        auto snaps = play_in("MainMenu", R"(
            {"at": 0, "set": {"static": "VersusSession.port", "value": )" + std::to_string(port) + R"(}},
            {"at": 0, "set": {"static": "VersusSession.address", "value": ")" + c.address + R"("}},
            {"at": 0.2, "click": "Versus button"},
            {"at": 0.4, "click": ")" + std::string(c.button) + R"("},)" + then + R"(
            {"at": 1.0, "dump": true},
            {"at": 1.5, "dump": true},
            {"at": 1.6, "quit": true})");
        ASSERT_EQ(snaps.size(), 3u);
        EXPECT_EQ(snaps[0]["scene"], "Versus");
        EXPECT_EQ(snaps[0]["statics"]["VersusMatch.opponent"], "network");
        EXPECT_EQ(snaps[0]["statics"]["VersusSession.role"], c.role);
        // The battle waits behind the connection panel, which says what this game is doing.
        EXPECT_TRUE(shown(snaps[0], "Connection"));
        EXPECT_FALSE(shown(snaps[0], "Swap side button"));
        const json* text = named(snaps[0], "Connection text")[0];
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with"; the label may say more after that.
        EXPECT_EQ((*behaviour(*text, "UiLabel"))["text"].get<std::string>().rfind(c.text, 0), 0u);
        // The dumps are half a second apart in the script, so equal times mean that the battle is
        // held.
        EXPECT_EQ(snaps[0]["time"], snaps[1]["time"]) << "no game time passes while waiting";
    }
}

// The join panel asks for the host's address: what the player types is checked there, and an
// address that is not one (or cannot be reached) is one message in the panel, joining nothing.
TEST_F(VersusScenario, TheJoinPanelRefusesABadAddressWithOneMessageAndJoinsNothing) {
    struct Case {
        const char* typed;    // after emptying the field
        const char* message;  // what the panel then says (a part of it)
    } cases[] = {
        {"", "Type the host's address first"},
        {"10.0.0.7:99999", "\"10.0.0.7:99999\" is not an address: the port must be a number from 1 to 65535"},
        {"[::1", "must close it"},
        {"-box", "is not an address: a host is a name or a number"},
        {"[fd00::5]:27650", "IPv6 addresses cannot be joined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Dumping through json adds the quotes and escapes, so the step below must not put quotes
        // of its own round the text.
        std::string typed = json(c.typed).dump();
        // The field offers "127.0.0.1" (nothing joined yet); Home and Delete empty it.
        std::string empty;
        for (int i = 0; i < 9; ++i) empty += R"({"at": 0.7, "key": "delete"},)";
        auto snaps = play_in("MainMenu", R"(
            {"at": 0.2, "click": "Versus button"},
            {"at": 0.4, "click": "Join a network game"},
            {"at": 0.6, "dump": true},
            {"at": 0.65, "key": "home"},)" + empty + R"(
            {"at": 0.8, "type": )" + typed + R"(},
            {"at": 0.9, "key": "return"},
            {"at": 1.0, "dump": true},
            {"at": 1.1, "click": "Join button"},
            {"at": 1.5, "dump": true},
            {"at": 1.6, "quit": true})");
        ASSERT_EQ(snaps.size(), 4u);  // and the one at the end of the run
        const json* field = named(snaps[0], "Join address")[0];
        // Also the precondition of the steps above: the nine deletes fit this text, and the keys
        // reach the field because it has the focus.
        EXPECT_EQ((*behaviour(*field, "UiTextField"))["text"], "127.0.0.1");
        EXPECT_EQ((*behaviour(*field, "UiTextField"))["focused"], true) << "the panel opens ready to type";
        // The first snapshot follows Return in the field, the second a click on the button, so
        // both ways of joining are held to the same refusal.
        for (const json* snap : {&snaps[1], &snaps[2]}) {
            EXPECT_EQ((*snap)["scene"], "MainMenu") << "nothing is joined";
            const json* message = named(*snap, "Join message")[0];
            EXPECT_NE((*behaviour(*message, "UiLabel"))["text"].get<std::string>().find(c.message), std::string::npos)
                << (*behaviour(*message, "UiLabel"))["text"];
        }
        // The refusal leaves the typed text in place. It also shows that the emptying worked,
        // since any character left of the offered address would make the text differ.
        EXPECT_EQ((*behaviour(*named(snaps[1], "Join address")[0], "UiTextField"))["text"], c.typed);
        EXPECT_EQ(snaps[2]["statics"]["VersusSession.role"], "");
        // Sums over both snapshots. The total is 2 when each snapshot's log holds just the lines
        // since the one before; a log that kept growing would count the first refusal twice and
        // give 3.
        int lines = 0;
        for (const json* snap : {&snaps[1], &snaps[2]})
            for (const auto& l : (*snap)["log"]) lines += l.get<std::string>().find("Versus: not joining") != std::string::npos;
        EXPECT_EQ(lines, 2) << "one line for each refused try";
    }
}

// The join panel offers the address saved on the device (outside input: one that is not an
// address is passed over for the default) and "Back" closes it.
TEST_F(VersusScenario, TheJoinPanelOffersTheSavedAddressUnlessItIsNoAddress) {
    // Pairs of what is saved and what the field must then offer. The second begins with a good
    // address, so a check that looked only at the beginning would wrongly accept it.
    const std::pair<const char*, const char*> cases[] = {{"192.168.7.9:27000", "192.168.7.9:27000"},
                                                         {"192.168.7.9; DROP TABLE texts", "127.0.0.1"}};
    for (const auto& [saved, offered] : cases) {
        SCOPED_TRACE(saved);
        {
            // The path is the data folder that play_in hands to the run, and the braces end the
            // store's life before that run starts. Both rounds use the same file, so the second
            // set_text replaces the first address.
            KeyValueStore store((dir / "data" / KeyValueStore::kDeviceFileName).string());
            store.set_text("lastjoinaddress", saved);
            // Without this check a failed write could go unnoticed in the second round, where the
            // default is the expected answer anyway.
            ASSERT_TRUE(store.flush());
        }
        auto snaps = play_in("MainMenu", R"(
            {"at": 0.2, "click": "Versus button"},
            {"at": 0.4, "click": "Join a network game"},
            {"at": 0.6, "dump": true},
            {"at": 0.7, "click": "Join back button"},
            {"at": 0.9, "dump": true},
            {"at": 1.0, "quit": true})");
        ASSERT_EQ(snaps.size(), 3u);
        EXPECT_EQ((*behaviour(*named(snaps[0], "Join address")[0], "UiTextField"))["text"], offered);
        EXPECT_TRUE(shown(snaps[0], "Join panel"));
        EXPECT_FALSE(shown(snaps[1], "Join panel"));
        // "Back" goes up one level only: the choice that led to the join panel is still open.
        EXPECT_TRUE(shown(snaps[1], "Versus choice"));
    }
}

TEST_F(VersusScenario, TheMainMenusVersusButtonOffersTheChoiceAndBackClosesIt) {
    auto snaps = play_in("MainMenu", R"(
        {"at": 0.2, "dump": true},
        {"at": 0.3, "click": "Versus button"},
        {"at": 0.5, "dump": true},
        {"at": 0.6, "click": "Versus back button"},
        {"at": 0.8, "dump": true},
        {"at": 0.9, "click": "Versus button"},
        {"at": 1.1, "click": "Against the computer"},
        {"at": 1.8, "dump": true},
        {"at": 1.9, "quit": true})");
    // The choice is opened a second time at 0.9, so the last two checks also show that closing it
    // leaves it usable.
    ASSERT_EQ(snaps.size(), 5u);
    EXPECT_FALSE(shown(snaps[0], "Versus choice")) << "the choice starts closed";
    EXPECT_TRUE(shown(snaps[1], "Versus choice"));
    EXPECT_FALSE(shown(snaps[2], "Versus choice"));
    EXPECT_EQ(snaps[3]["scene"], "Versus");
    EXPECT_EQ(snaps[3]["statics"]["VersusMatch.opponent"], "computer");
}

// The mouse and keyboard work for the side whose turn it is: its own unit buttons, the deploy key
// (E, as Tab hands over), the help panel, and the wheel's zoom of each side's own camera, kept
// across hand-overs; the arrow keys pan only where the arrows may (not in deploy mode); R puts
// the camera back where the scene framed it.
TEST_F(VersusScenario, TheKeysAndTheWheelPlayTheSideWhoseTurnItIs) {
    // Holds the key for 0.05 seconds, one frame of the script. The doubled braces are fmt's escape
    // for single ones, and the text ends in a comma, so another step must follow it.
    auto key = [](double at, const char* k) {
        return fmt::format(R"({{"at": {}, "key_down": "{}"}}, {{"at": {}, "key_up": "{}"}},)", at, k, at + 0.05, k);
    };
    std::string steps = R"({"at": 0, "set": {"static": "VersusMatch.opponent", "value": "friend"}},
                           {"at": 0.5, "dump": true},)";
    steps += key(0.6, "3") + key(0.8, "e") + key(1.0, "h");
    steps += R"({"at": 1.2, "dump": true},)";
    steps += key(1.3, "h");
    steps += R"({"at": 1.4, "wheel": 2}, {"at": 1.6, "key_down": "a"}, {"at": 2.0, "key_up": "a"},
                {"at": 2.1, "dump": true},)";
    // Return has to come between Tab and the unit key: it closes the hand-over screen, and the key
    // 2 is then meant for Player 2.
    steps += key(2.2, "tab") + key(2.3, "return") + key(2.4, "2");
    steps += R"({"at": 2.6, "wheel": -1}, {"at": 2.8, "dump": true},)";
    steps += key(2.9, "tab") + key(3.0, "return");
    steps += R"({"at": 3.1, "dump": true},)";
    steps += key(3.2, "e");
    steps += R"({"at": 3.4, "key_down": "a"}, {"at": 3.9, "key_up": "a"}, {"at": 4.0, "dump": true},)";
    steps += key(4.1, "r");
    steps += R"({"at": 4.3, "dump": true}, {"at": 4.4, "quit": true})";
    auto snaps = play(steps);
    // Dumps at 0.5, 1.2, 2.1, 2.8, 3.1, 4.0 and 4.3 are snaps[0] to snaps[6], and the closing one
    // makes eight.
    ASSERT_EQ(snaps.size(), 8u);
    // The side is the object's place among those of the same name: 0 for Player 1, 1 for Player 2.
    // Units count from 0, so the key 3 gives 2.
    auto chosen = [&](const json& snap, size_t side) {
        return (*behaviour(*named(snap, "GameManagerMultiplayer")[side], "CharacterManagerMultiplayer"))["selectedUnit"]
            .get<int>();
    };
    auto zoom = [&](const json& snap) {
        return (*behaviour(*named(snap, "Desktop controls")[0], "DesktopControls"))["zoom"].get<float>();
    };
    auto apart = [](const std::vector<float>& a, const std::vector<float>& b) {
        return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    };
    const std::vector<float> framing = camera_in_use(snaps[0]);
    ASSERT_EQ(framing.size(), 3u);
    EXPECT_FALSE(shown(snaps[0], "Help panel"));

    EXPECT_EQ(chosen(snaps[1], 0), 2) << "the key 3 pressed Player 1's third unit button";
    EXPECT_EQ(chosen(snaps[1], 1), 0);
    EXPECT_TRUE(snaps[1]["statics"]["MobileMultiplayer.deployMode"]) << "E pressed the deploy button";
    EXPECT_TRUE(shown(snaps[1], "Help panel"));
    EXPECT_GE(snaps[1]["audio"]["played"]["click"].get<int>(), 2) << "pressed buttons click";
    // The two sides' buttons share their names, so this counts the enabled outlines over both.
    // Objects without an outline are passed over.
    auto outlined = [&](const json& snap, const std::string& button) {
        int n = 0;
        for (const json* o : named(snap, button))
            if (const json* outline = behaviour(*o, "UiOutline")) n += (*outline)["enabled"].get<bool>();
        return n;
    };
    EXPECT_EQ(outlined(snaps[1], "2"), 1) << "the key's button is outlined, as a click outlines it";
    EXPECT_EQ(outlined(snaps[1], "0"), 1) << "Player 2's first button only";

    EXPECT_FALSE(shown(snaps[2], "Help panel"));
    EXPECT_FLOAT_EQ(zoom(snaps[2]), 6);
    // The wheel step of 2 gave a zoom of 6, and the camera lies exactly 6 from its framing. Had
    // holding A from 1.6 to 2.0 panned it as well, the distance would differ.
    EXPECT_NEAR(apart(camera_in_use(snaps[2]), framing), 6, 1e-3) << "the wheel only; deploy mode holds the pan";

    EXPECT_GT(camera_in_use(snaps[3])[2], 0) << "Player 2's camera";
    EXPECT_EQ(chosen(snaps[3], 1), 1) << "after the hand-over the keys are Player 2's";
    EXPECT_EQ(chosen(snaps[3], 0), 2);
    // One wheel step back from Player 2's own 0 gives -3, at the same 3 per step. Carried on from
    // Player 1's zoom it would be 6 - 3 = 3.
    EXPECT_FLOAT_EQ(zoom(snaps[3]), -3);

    EXPECT_FLOAT_EQ(zoom(snaps[4]), 6) << "each camera keeps its own zoom";
    EXPECT_NEAR(apart(camera_in_use(snaps[4]), camera_in_use(snaps[2])), 0, 1e-3);
    EXPECT_FALSE(snaps[5]["statics"]["MobileMultiplayer.deployMode"]);
    // E at 3.2 switched deploy mode off, so the same key that did nothing before now moves the
    // camera.
    EXPECT_GT(apart(camera_in_use(snaps[5]), camera_in_use(snaps[4])), 1) << "out of deploy mode A pans";
    // Both the pan and the zoom are undone: the position is back at the first snapshot's, and the
    // zoom is checked separately below.
    EXPECT_NEAR(apart(camera_in_use(snaps[6]), framing), 0, 1e-3) << "R: back to the scene's framing";
    EXPECT_FLOAT_EQ(zoom(snaps[6]), 0);
}

// Two people on one device: the hand-over hides the field behind the next player's screen and
// holds the battle's time; a tap on the screen (or Return) gives the next player the battle, and
// the tap that begins the turn deploys nothing.
TEST_F(VersusScenario, TheHandOverScreenHidesTheFieldAndHoldsTheBattleUntilTheNextPlayerTaps) {
    auto snaps = play(R"(
        {"at": 0, "set": {"static": "VersusMatch.opponent", "value": "friend"}},
        {"at": 1.0, "click": "Deploy units button"},
        {"at": 1.3, "tap": [400, 200]},
        {"at": 1.6, "key": "tab"},
        {"at": 1.8, "dump": true},
        {"at": 2.4, "dump": true},
        {"at": 2.5, "tap": [400, 200]},
        {"at": 2.8, "dump": true},
        {"at": 3.0, "key": "tab"},
        {"at": 3.2, "dump": true},
        {"at": 3.3, "key": "return"},
        {"at": 3.6, "dump": true},
        {"at": 3.7, "quit": true})");
    // Dumps at 1.8, 2.4, 2.8, 3.2 and 3.6, then the closing one.
    ASSERT_EQ(snaps.size(), 6u);
    // The lambda returns a copy, since auto drops the reference, so its result does not depend on
    // the snapshot.
    auto match = [&](const json& snap) { return *behaviour(*named(snap, "Versus match")[0], "VersusMatch"); };
    auto text = [&](const json& snap) {
        return (*behaviour(*named(snap, "Hand-over text")[0], "UiLabel"))["text"].get<std::string>();
    };
    const json& up = snaps[0];
    EXPECT_TRUE(shown(up, "Hand-over screen"));
    EXPECT_EQ(text(up), "Player 2 — tap to begin");
    EXPECT_TRUE(match(up)["handingOver"]);
    EXPECT_EQ(up["time_scale"], 0) << "the battle waits for the next player";
    // These dumps are 0.6 seconds apart in the script, so equal times show the battle held, not
    // merely slowed.
    EXPECT_DOUBLE_EQ(up["time"].get<double>(), snaps[1]["time"].get<double>());
    EXPECT_GT(camera_in_use(up)[2], 0) << "Player 2's camera is behind the screen";

    const json& begun = snaps[2];
    EXPECT_FALSE(shown(begun, "Hand-over screen"));
    EXPECT_EQ(begun["time_scale"], 1);
    EXPECT_GT(begun["time"].get<double>(), snaps[1]["time"].get<double>());
    // Deploy mode has been on since 1.0, and the first test shows this point deploying for Player
    // 2 once the turn has begun. A count of 0 therefore means that the screen took the tap for
    // itself.
    EXPECT_EQ(tagged(begun, "Player 2 unit"), 0) << "the tap that began the turn deploys nothing";

    EXPECT_EQ(text(snaps[3]), "Player 1 — tap to begin");
    EXPECT_FALSE(shown(snaps[4], "Hand-over screen")) << "Return begins the turn too";
    // Both hand-overs were started with Tab, at 1.6 and 3.0; closing the screen does not count as
    // a swap.
    EXPECT_EQ(match(snaps[4])["swaps"], 2);
}

// The pause: Escape or the pause button opens the panel; against the computer the battle's time
// stands still under it and the battle's keys do nothing; Escape resumes at the same speed, and
// "Leave battle" leads to the main menu.
TEST_F(VersusScenario, ThePausePanelStopsABattleOnOneDeviceAndLeavesForTheMainMenu) {
    auto snaps = play(R"(
        {"at": 0, "set": {"static": "VersusMatch.opponent", "value": "computer"}},
        {"at": 1.0, "key": "escape"},
        {"at": 1.2, "dump": true},
        {"at": 1.3, "key": "e"},
        {"at": 1.8, "dump": true},
        {"at": 1.9, "key": "escape"},
        {"at": 2.2, "dump": true},
        {"at": 2.3, "click": "Pause button"},
        {"at": 2.5, "click": "Leave battle button"},
        {"at": 3.0, "dump": true},
        {"at": 3.1, "quit": true})");
    // Dumps at 1.2 and 1.8 fall within the first pause, the one at 2.2 after it and the one at 3.0
    // after leaving; the fifth closes the run.
    ASSERT_EQ(snaps.size(), 5u);
    auto pause = [&](const json& snap) { return *behaviour(*named(snap, "Versus match")[0], "VersusPause"); };
    EXPECT_TRUE(shown(snaps[0], "Pause panel"));
    EXPECT_TRUE(pause(snaps[0])["paused"]);
    EXPECT_EQ(snaps[0]["time_scale"], 0);
    EXPECT_DOUBLE_EQ(snaps[0]["time"].get<double>(), snaps[1]["time"].get<double>()) << "game time stands still";
    // E was pressed at 1.3, between the two paused dumps. The same key switches deploy mode on in
    // a running battle, so false here shows that the pause held it back.
    EXPECT_FALSE(snaps[1]["statics"]["MobileMultiplayer.deployMode"]) << "the deploy key waits too";

    EXPECT_FALSE(shown(snaps[2], "Pause panel"));
    EXPECT_EQ(snaps[2]["time_scale"], 1);
    EXPECT_GT(snaps[2]["time"].get<double>(), snaps[1]["time"].get<double>());
    // "Leave battle" is clicked after the pause button has opened the panel again, so the way out
    // has to work while the battle is paused.
    EXPECT_EQ(snaps[3]["scene"], "MainMenu");
}

// The computer's strength is chosen in the versus choice; the battle's computer plays at it.
TEST_F(VersusScenario, TheChoiceSetsTheComputersStrength) {
    auto snaps = play_in("Demo", R"(
        {"at": 0.1, "spawn": {"template": "VersusChoice", "name": "Versus choice", "position": [0, 0, 0]}},
        {"at": 0.3, "click": "Easy"},
        {"at": 0.4, "dump": true},
        {"at": 0.5, "click": "Against the computer"},
        {"at": 1.2, "dump": true},
        {"at": 1.3, "quit": true})");
    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_EQ(snaps[0]["statics"]["VersusMatch.strength"], "Easy");
    auto colour = [&](const char* name) { return (*behaviour(*named(snaps[0], name)[0], "UiImage"))["color"]; };
    EXPECT_NE(colour("Easy"), colour("Normal")) << "the chosen strength is marked";
    // Equal colours on the two others show that just one strength is marked, whichever colour the
    // mark has.
    EXPECT_EQ(colour("Normal"), colour("Hard"));
    EXPECT_EQ(snaps[1]["scene"], "Versus");
    // Counts only opponents that are enabled, so a strength set on the side the person plays
    // cannot satisfy the check, and two computer players would give 2.
    int easy = 0;
    for (const json* side : named(snaps[1], "GameManagerMultiplayer"))
        if (const json* ai = behaviour(*side, "ComputerOpponent"); (*ai)["enabled"]) easy += (*ai)["playing"] == "Easy";
    EXPECT_EQ(easy, 1);
}

}  // namespace
}  // namespace cs::test
