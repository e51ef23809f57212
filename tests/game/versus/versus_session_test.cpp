// Two games on loopback: a headless host and a headless joining game, each its own process, with
// the computer playing each game's own side. Also a hostile peer against a host.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/net/byte_stream.h"
#include "engine/net/network.h"
#include "game/versus/versus_messages.h"
#include "support/game_process.h"
#include "support/scenario_run.h"
#include "support/udp_relay.h"

namespace cs {
namespace {

namespace vn = versus_net;
using nlohmann::json;
using test::GameProcess;

// Names no quit step, so the script never ends the run: the end of the battle, a limit on the
// command line or the test itself has to.
constexpr const char* kComputerPlays =
    R"({"steps": [{"at": 0, "set": {"static": "VersusSession.localComputer", "value": true}}]})";

// The counts start at -1, so a summary that lacks the line fails the checks for more than 0. Gold
// stays text, which compares the two games' figures exactly as they were printed.
struct SideLine {
    int deployed = -1, own_kills = -1, other_kills = -1;
    std::string gold;
};

// "Player N: gold G, D unit(s) deployed, kills A : B" of a run's summary.
SideLine side_line(const std::string& out, int side) {
    // For example "Player 2: gold 12.5, 4 unit(s) deployed, kills 3 : 1" gives gold "12.5", 4
    // deployed, 3 own kills and 1 of the other side. Any change to the wording of the summary has
    // to be made here too.
    std::regex re("Player " + std::to_string(side) + R"(: gold ([0-9.]+), (\d+) unit\(s\) deployed, kills (\d+) : (\d+))");
    std::smatch m;
    SideLine s;
    if (std::regex_search(out, m, re)) {
        s.gold = m[1];
        s.deployed = std::stoi(m[2]);
        s.own_kills = std::stoi(m[3]);
        s.other_kills = std::stoi(m[4]);
    }
    return s;
}

// Snapshots come in the order they were written, so back() is the run's last. A file that cannot
// be opened gives an empty list, so callers check the size before they index; a line that is not
// JSON throws.
std::vector<json> read_dump(const std::filesystem::path& p) {
    std::vector<json> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

std::string result_title(const json& snap) {
    return test::snapshot_behaviour(snap, "result title", "UiLabel").value("text", "");
}

// The host's side earns less, so that one of the two computers wins soon.
constexpr const char* kComputerPlaysPoorer =
    R"({"steps": [{"at": 0, "set": {"static": "VersusSession.localComputer", "value": true}},
                  {"at": 0, "set": {"object": "GameManagerMultiplayer", "behaviour": "CharacterManagerMultiplayer",
                                    "field": "addGold", "value": 8}}]})";

// A headless game four times as fast as real time, with the computer playing its side.
std::vector<std::string> game_args(const test::ScenarioRun& run, const std::string& name,
                                   std::vector<std::string> more, const char* script = "computer.json") {
    // The name becomes the data directory and the dump file, so two games of one test need
    // different names or they would share saved data and overwrite each other's snapshots.
    std::vector<std::string> a{"--headless", "--script", (run.dir() / script).string(), "--max-fps", "240",
                               "--data-dir", (run.dir() / name).string(), "--dump",
                               (run.dir() / (name + ".jsonl")).string()};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// Plays a whole battle between a host and a joining game, the joining game reaching the host
// directly or through a relay that delays and loses datagrams, and checks that both agree.
void play_battle(const char* link, int port_offset, int delay_ms, double loss) {
    test::ScenarioRun run;
    run.write("computer.json", kComputerPlays);
    run.write("poorer.json", kComputerPlaysPoorer);
    const int host_port = test::test_port(port_offset);
    const int join_port = delay_ms > 0 || loss > 0 ? test::test_port(port_offset + 8) : host_port;
    std::unique_ptr<test::UdpRelay> relay;
    if (join_port != host_port) {
        relay = std::make_unique<test::UdpRelay>(join_port, host_port, delay_ms, loss, 11);
        ASSERT_TRUE(relay->ok());
    }
    GameProcess host, joiner;
    if (!host.start(game_args(run, "host", {"--host", std::to_string(host_port), "--seed", "3"}, "poorer.json"),
                    run.dir() / "host.txt"))
        GTEST_SKIP() << "the game program is not known";
    ASSERT_TRUE(joiner.start(game_args(run, "join", {"--join", "127.0.0.1:" + std::to_string(join_port), "--seed", "4"}),
                             run.dir() / "join.txt"));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (joiner.running() && std::chrono::steady_clock::now() < until) {
        if (relay) relay->pump();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_EQ(joiner.wait(1), 0) << joiner.output();
    ASSERT_EQ(host.wait(30), 0) << host.output();
    const std::string h = host.output(), j = joiner.output();

    // The joining side's units were deployed on the host and fought there: both sides killed.
    SideLine h1 = side_line(h, 1), h2 = side_line(h, 2), j1 = side_line(j, 1), j2 = side_line(j, 2);
    EXPECT_GT(h2.deployed, 0) << h;
    EXPECT_GT(h1.own_kills, 0) << h;
    EXPECT_GT(h2.own_kills, 0) << h;
    // Each game counts the units the host deployed (the joining game's orders wait for its answer).
    EXPECT_EQ(j1.deployed, h1.deployed) << j;
    EXPECT_EQ(j2.deployed, h2.deployed) << j;
    // Gold and kill counters agree.
    EXPECT_EQ(h1.gold, j1.gold);
    EXPECT_EQ(h2.gold, j2.gold);
    EXPECT_EQ(h1.own_kills, j1.own_kills);
    EXPECT_EQ(h2.own_kills, j2.own_kills);

    std::vector<json> hd = read_dump(run.dir() / "host.jsonl"), jd = read_dump(run.dir() / "join.jsonl");
    ASSERT_FALSE(hd.empty());
    ASSERT_FALSE(jd.empty());
    std::string ht = result_title(hd.back()), jt = result_title(jd.back());
    EXPECT_TRUE((ht == "VICTORY" && jt == "DEFEAT") || (ht == "DEFEAT" && jt == "VICTORY")) << ht << " / " << jt;
    // The joining game runs none of the battle but hears all of it: the host's events come as
    // effects, the units it shows clash as they swing, the arrows it shows fly and hit.
    const json& heard = jd.back()["audio"]["played"];
    for (const char* sound : {"deploy", "sword_hit", "arrow_shot", "death", "castle_fall"})
        EXPECT_GT(heard.value(sound, 0), 0) << sound;
    EXPECT_EQ(heard.value(jt == "VICTORY" ? "victory" : "defeat", 0), 1);
    // One-off effects go reliably: every deployment and death is heard, through delay and loss too.
    for (const char* sound : {"deploy", "death"})
        EXPECT_EQ(heard.value(sound, 0), hd.back()["audio"]["played"].value(sound, 0)) << sound;
    json session = test::snapshot_behaviour(jd.back(), "Network session", "VersusSession");
    EXPECT_EQ(session["state"], "ended");
    EXPECT_GT(session["orderDelays"].get<int>(), 0);
    // A row of the README's table: what the joining player waits from an order to its unit.
    std::printf("| %s | %d | %.0f ms | %.0f ms | %s |\n", link, session["orderDelays"].get<int>(),
                session["orderDelayMean"].get<double>(), session["orderDelayMax"].get<double>(), jt.c_str());
}

TEST(NetworkBattle, TheJoiningSideFightsOnTheHostAndBothGamesAgree) { play_battle("loopback", 1, 0, 0); }

TEST(NetworkBattle, ThroughDelayAndLossTheBattleStillEndsWithBothAgreeing) {
    // The first argument is only the label of the printed row. The delay and loss are the two last
    // ones, so label and numbers have to be changed together.
    play_battle("100 ms each way, 5 % loss", 4, 100, 0.05);
}

// A player joins a headless host through the real menu: opens the join panel, types the port
// after the offered address (a stray letter first, which the panel refuses), and joins. The host's
// waiting panel shows where to join; the next run of the joining game offers that address again.
TEST(NetworkBattle, TheMenusJoinPanelJoinsATypedAddressAndTheNextRunOffersItAgain) {
    test::ScenarioRun run;
    const std::string port = std::to_string(test::test_port(5));
    run.write("join.json", R"({"scene": "MainMenu", "steps": [
        {"at": 0.3, "click": "Versus button"},
        {"at": 0.6, "click": "Join a network game"},
        {"at": 0.8, "key": "end"},
        {"at": 0.9, "type": ":)" + port + R"(x"},
        {"at": 1.0, "key": "return"},
        {"at": 1.2, "dump": true},
        {"at": 1.3, "key": "backspace"},
        {"at": 1.4, "click": "Join button"},
        {"at": 6, "dump": true},
        {"at": 6.1, "quit": true}]})");
    run.write("open.json", R"({"scene": "MainMenu", "steps": [
        {"at": 0.3, "click": "Versus button"},
        {"at": 0.6, "click": "Join a network game"},
        {"at": 0.8, "dump": true},
        {"at": 0.9, "quit": true}]})");
    GameProcess host, first, second;
    if (!host.start({"--headless", "--host", port, "--verbose", "--seconds", "120", "--data-dir",
                     (run.dir() / "host").string()},
                    run.dir() / "host.txt"))
        GTEST_SKIP() << "the game program is not known";
    // Where to join, as the host's waiting panel says it: an address of this device and the port.
    // Its line comes after the "waiting for Player 2" one, so that is the line to wait for.
    ASSERT_TRUE(host.wait_for_output("Network: Join at", 30)) << host.output();
    std::smatch where;
    const std::string h = host.output();
    ASSERT_TRUE(std::regex_search(h, where, std::regex("Network: Join at ([^ \n]+):" + port))) << h;
    EXPECT_NE(where[1], "127.0.0.1") << "a network address, when the device has one";

    const std::string data = (run.dir() / "player").string();
    ASSERT_TRUE(first.start({"--headless", "--script", (run.dir() / "join.json").string(), "--data-dir", data, "--dump",
                             (run.dir() / "first.jsonl").string()},
                            run.dir() / "first.txt"));
    ASSERT_EQ(first.wait(60), 0) << first.output();
    EXPECT_TRUE(host.wait_for_output("Network: Player 2 joined", 10)) << host.output();
    std::vector<json> fd = read_dump(run.dir() / "first.jsonl");
    ASSERT_EQ(fd.size(), 3u);
    EXPECT_EQ(fd[0]["scene"], "MainMenu") << "the address with a stray letter is refused";
    EXPECT_NE(test::snapshot_behaviour(fd[0], "Join message", "UiLabel")["text"].get<std::string>().find("is not an address"),
              std::string::npos);
    EXPECT_EQ(fd[1]["scene"], "Versus");
    EXPECT_TRUE(test::snapshot_logged(fd[1], "Network: joined the battle at 127.0.0.1:" + port + " as Player 2"));
    EXPECT_EQ(test::snapshot_behaviour(fd[1], "Network session", "VersusSession")["state"], "playing");

    ASSERT_TRUE(second.start({"--headless", "--script", (run.dir() / "open.json").string(), "--data-dir", data, "--dump",
                              (run.dir() / "second.jsonl").string()},
                             run.dir() / "second.txt"));
    ASSERT_EQ(second.wait(60), 0) << second.output();
    std::vector<json> sd = read_dump(run.dir() / "second.jsonl");
    ASSERT_FALSE(sd.empty());
    EXPECT_EQ(test::snapshot_behaviour(sd[0], "Join address", "UiTextField")["text"], "127.0.0.1:" + port);
    host.kill();
}

TEST(NetworkBattle, AJoiningGameKilledMidBattleLeavesTheHostWaitingUntilItRejoins) {
    test::ScenarioRun run;
    run.write("computer.json", kComputerPlays);
    const std::string port = std::to_string(test::test_port(2));
    GameProcess host, first, second;
    // The host dumps at intervals without a script step, which gives snapshots from before, during
    // and after the absence to compare.
    if (!host.start(game_args(run, "host", {"--host", port, "--verbose", "--seconds", "150", "--dump-every", "1"}),
                    run.dir() / "host.txt"))
        GTEST_SKIP() << "the game program is not known";
    ASSERT_TRUE(first.start(game_args(run, "first", {"--join", "127.0.0.1:" + port}), run.dir() / "first.txt"));
    ASSERT_TRUE(host.wait_for_output("Player 2 joined", 20)) << host.output();
    // Lets the battle get going, so that the joining game is lost in the middle of it and not at
    // its start.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    first.kill();
    ASSERT_TRUE(host.wait_for_output("Player 2 has gone", 20)) << host.output();
    // Keeps the side away a little longer, so that the host dumps at least the two snapshots in
    // the "away" state that the check below needs.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(second.start(game_args(run, "second", {"--join", "127.0.0.1:" + port, "--verbose"}),
                             run.dir() / "second.txt"));
    ASSERT_TRUE(host.wait_for_output("Player 2 is back", 20)) << host.output();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    host.kill();  // its dump has what we need up to here
    second.kill();

    // While the side was gone, game time stood still; after its return it ran on.
    std::vector<json> snaps = read_dump(run.dir() / "host.jsonl");
    std::vector<double> away_times;
    double after = -1;
    // Snapshots from before the absence are passed over. Once the side has been away, each later
    // snapshot in another state overwrites the time, so the last one counts. It stays at -1, and
    // fails the check, if the battle never went on.
    for (const json& s : snaps) {
        json session = test::snapshot_behaviour(s, "Network session", "VersusSession");
        if (session["state"] == "away") away_times.push_back(s["time"].get<double>());
        else if (!away_times.empty()) after = s["time"].get<double>();
    }
    ASSERT_GE(away_times.size(), 2u) << host.output();
    // Compared for equality with no drift allowed: while the side is away the clock must not move
    // at all.
    for (double t : away_times) EXPECT_DOUBLE_EQ(t, away_times.front());
    EXPECT_GT(after, away_times.front());
    // The returning game was shown the battle as it stood.
    EXPECT_NE(second.output().find("joined the battle"), std::string::npos);
}

// A peer of our own making, polled by hand with bounded waits.
struct Peer {
    // The network keeps hold of the world, so the world is declared first: members are built in
    // this order and destroyed in the reverse one.
    World world;
    Network net{world};
    // 0 until the connection stands; connect waits for it to change, and send needs it.
    PeerId host = 0;
    // Grows over the peer's whole life and is never cleared, so a check made late still finds an
    // early message. What does not decode is left out.
    std::vector<vn::Message> got;
    bool gone = false;

    bool connect(int port) {
        std::string error;
        NetLimits limits;
        // 1 << 20 is 1,048,576 bytes, far above the packet of 20000 that the test sends, so the
        // limit it runs into is the host's and not this side's.
        limits.max_packet_bytes = 1 << 20;
        if (!net.connect({"127.0.0.1", static_cast<uint16_t>(port)}, limits, error)) return false;
        return pump([&] { return host != 0; }, 5);
    }
    template <class F>
    bool pump(F done, double seconds) {
        // Polls until the condition holds or the time is up, and says which. The condition is
        // looked at after all events of a poll have been taken in, so it sees a message and a
        // disconnection that arrived together. The network moves only in here: a peer that is not
        // pumped neither hears nor notices anything.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            net.poll();
            for (NetEvent& e : net.take_events()) {
                if (e.kind == NetEvent::Kind::connected) host = e.peer;
                if (e.kind == NetEvent::Kind::disconnected) gone = true;
                vn::Message m;
                std::string why;
                if (e.kind == NetEvent::Kind::received && vn::decode(e.data, m, why)) got.push_back(m);
            }
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void send(const std::vector<uint8_t>& bytes) { net.send(host, bytes, true); }
    bool welcomed() {
        for (const vn::Message& m : got)
            if (std::holds_alternative<vn::Welcome>(m)) return true;
        return false;
    }
    // The whole introduction in its required order: connect, say hello, wait to be welcomed. The
    // two waits have 5 seconds each.
    bool join(int port) {
        if (!connect(port)) return false;
        send(vn::encode(vn::Hello{}));
        return pump([&] { return welcomed(); }, 5);
    }
};

// One host process serves all the cases in turn, so each new connection also shows that the host
// carried on after the drop before it. Every case ends with the peer disconnected and the reason
// in the host's output.
TEST(NetworkBattle, AHostilePeerIsDroppedWithOneLineEachAndTheHostPlaysOn) {
    test::ScenarioRun run;
    run.write("computer.json", kComputerPlays);
    const int port = test::test_port(3);
    GameProcess host;
    if (!host.start(game_args(run, "host", {"--host", std::to_string(port), "--verbose", "--seconds", "2000"}),
                    run.dir() / "host.txt"))
        GTEST_SKIP() << "the game program is not known";
    ASSERT_TRUE(host.wait_for_output("waiting for Player 2", 20)) << host.output();

    std::mt19937 random(5);
    std::vector<uint8_t> noise(300);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    // 0xC7 is 12 * 16 + 7 = 199, the number in the expected line. The other bytes are the same in
    // every run because the generator has a fixed seed.
    noise[0] = 0xC7;  // no message type
    ByteWriter flood_byte;
    // Each case breaks one rule and names a piece of the line the host should print. Those that do
    // not join first send straight after connecting, so the host has had no hello from them. In
    // the flood every message is good by itself and only their number is refused.
    struct Case {
        const char* name;
        bool join_first;
        std::vector<std::vector<uint8_t>> send;
        const char* line;
    } cases[] = {
        {"random bytes", false, {noise}, "unknown message type 199"},
        {"an order before the introduction", false, {vn::encode(vn::Deploy{2, 0, 30, 0})}, "before its introduction"},
        {"an oversized packet", true, {std::vector<uint8_t>(20000, static_cast<uint8_t>(vn::Type::deploy))}, "20000 bytes"},
        {"an order for the other side", true, {vn::encode(vn::Deploy{1, 0, -30, 0})}, "for side 1, not its own"},
        {"an unknown unit type", true, {vn::encode(vn::Deploy{2, 77, 30, 0})}, "unit type 77 of"},
        {"a point outside the field", true, {vn::encode(vn::Bomb{2, 30, 900})}, "outside the field"},
        {"a number that is not finite", true,
         {vn::encode(vn::Deploy{2, 0, std::numeric_limits<float>::quiet_NaN(), 0})}, "not finite"},
        {"a message only the host sends", true, {vn::encode(vn::End{})}, "which only the host sends"},
        {"a flood", true, std::vector<std::vector<uint8_t>>(200, vn::encode(vn::Mode{2, 0})), "messages a second"},
    };
    int drops = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer for each case, gone at the end of the turn, so the place of Player 2 is free
        // again for the next one.
        Peer p;
        if (c.join_first) ASSERT_TRUE(p.join(port)) << host.output();
        else ASSERT_TRUE(p.connect(port));
        for (const auto& bytes : c.send) p.send(bytes);
        EXPECT_TRUE(p.pump([&] { return p.gone; }, 10)) << "still connected";
        EXPECT_TRUE(host.wait_for_output(c.line, 10)) << host.output();
        ++drops;
    }

    // An order for the other side's units, by an id the host itself sent.
    {
        Peer p;
        ASSERT_TRUE(p.join(port));
        // Unit ids are taken from the snapshots the host sends, and 0 stands for none found yet.
        // The wait is long because the computer on the host's side first has to deploy something.
        uint32_t theirs = 0;
        ASSERT_TRUE(p.pump(
            [&] {
                for (const vn::Message& m : p.got)
                    if (const auto* s = std::get_if<vn::Snapshot>(&m))
                        for (const vn::UnitState& u : s->units)
                            if (u.side == 1) theirs = u.id;
                return theirs != 0;
            },
            60))
            << "the host's side deployed nothing";
        // The order names side 2, which is this peer's own, so a check of the side alone would let
        // it through. Only looking up the unit shows that it belongs to side 1.
        p.send(vn::encode(vn::Move{2, 20, 0, {theirs}}));
        EXPECT_TRUE(p.pump([&] { return p.gone; }, 10));
        EXPECT_TRUE(host.wait_for_output("which is not its own", 10)) << host.output();
        ++drops;
    }
    // A peer that never introduces itself.
    {
        Peer p;
        ASSERT_TRUE(p.connect(port));
        // Pumping without a hello keeps the connection alive and silent. The 15 seconds have to
        // outlast the time the host gives a peer to introduce itself.
        EXPECT_TRUE(p.pump([&] { return p.gone; }, 15));
        EXPECT_TRUE(host.wait_for_output("no introduction within", 5));
        ++drops;
    }
    // Another version of the game is refused with its reason.
    {
        Peer p;
        ASSERT_TRUE(p.connect(port));
        // A well-formed hello whose version alone is wrong. It is answered with a Refuse message,
        // and its line is not one of the dropped ones, so drops is not counted up here.
        vn::Hello other;
        other.version = vn::kProtocolVersion + 1;
        p.send(vn::encode(other));
        bool refused = p.pump(
            [&] {
                for (const vn::Message& m : p.got)
                    if (std::holds_alternative<vn::Refuse>(m)) return true;
                return false;
            },
            10);
        EXPECT_TRUE(refused);
        EXPECT_TRUE(host.wait_for_output("refused", 10)) << host.output();
    }

    // One line per dropped peer, and the host still takes a well-behaved game.
    const std::string out = host.output();
    // The nine cases and the two peers after them make 11 drops, and a second line for any of them
    // would break the equality. Each search starts one past the last find, or it would find the
    // same line for ever.
    size_t lines = 0;
    for (size_t at = out.find("Network: dropped"); at != std::string::npos; at = out.find("Network: dropped", at + 1)) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(drops)) << out;
    Peer good;
    EXPECT_TRUE(good.join(port)) << host.output();
    EXPECT_TRUE(host.running());
}

// A host of our own making that has a joining game introduce itself, then sends what it likes.
struct HandMadeHost {
    World world;
    Network net{world};
    PeerId peer = 0;
    bool listen() {
        std::string error;
        return net.listen(0, {}, error);
    }
    int port() const { return net.port(); }
    bool wait_for_hello(double seconds, vn::Hello* hello = nullptr) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            net.poll();
            for (NetEvent& e : net.take_events()) {
                if (e.kind == NetEvent::Kind::connected) peer = e.peer;
                vn::Message m;
                std::string why;
                if (e.kind == NetEvent::Kind::received && vn::decode(e.data, m, why) && std::holds_alternative<vn::Hello>(m)) {
                    if (hello) *hello = std::get<vn::Hello>(m);
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void pump(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            net.poll();
            net.take_events();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// What the host places far off is left out and counted with one line; the host stays.
TEST(NetworkBattle, AJoiningGameLeavesOutWhatAHostPlacesFarOffAndKeepsTheHost) {
    vn::Snapshot far;
    far.sequence = 1;
    far.units.push_back({1, 1, 0, {5000, 0, 0}, 0, 100, 0});
    far.units.push_back({2, 1, 0, {10, 0, 0}, 0, 100, 0});
    far.arrows.push_back({3, {0, 3, 72}, Quat::identity()});
    vn::Snapshot later = far;
    later.sequence = 2;
    const vn::Effects far_effect{{{vn::EffectState::explosion, 1, 0, {0, 0, -9000}}}};
    test::ScenarioRun run;
    run.write("computer.json", kComputerPlays);
    HandMadeHost host;
    ASSERT_TRUE(host.listen());
    GameProcess joiner;
    if (!joiner.start(game_args(run, "join", {"--join", "127.0.0.1:" + std::to_string(host.port()), "--seconds", "600"}),
                      run.dir() / "join.txt"))
        GTEST_SKIP() << "the game program is not known";
    ASSERT_TRUE(host.wait_for_hello(30)) << joiner.output();
    host.net.send(host.peer, vn::encode(vn::Welcome{vn::kProtocolVersion, 2, 99}), true);
    for (const vn::Message& m : std::vector<vn::Message>{far, far_effect, later}) host.net.send(host.peer, vn::encode(m), true);
    bool told = false;
    for (int i = 0; i < 100 && !told; ++i) {
        host.pump(0.2);
        told = joiner.output().find("left out 2 thing(s) the host placed far outside the field") != std::string::npos;
    }
    EXPECT_TRUE(told) << joiner.output();
    host.pump(2);
    const std::string out = joiner.output();
    EXPECT_EQ(count_of(out, "left out"), 1u) << "one line, however often: " << out;
    EXPECT_EQ(out.find("dropped the host"), std::string::npos) << out;
    EXPECT_TRUE(host.net.connected(host.peer)) << out;
    EXPECT_TRUE(joiner.running());
}

// Player 2 gone for good: the host wins and says why; the same device started again afterwards
// gets back in with its token and is shown its defeat, with the reason.
TEST(NetworkBattle, APlayerWhoLeftForGoodSeesTheDefeatWhenItComesBack) {
    test::ScenarioRun run;
    run.write("computer.json", kComputerPlays);
    const std::string port = std::to_string(test::test_port(6));
    GameProcess host, first, second;
    if (!host.start(game_args(run, "host", {"--host", port, "--verbose"}), run.dir() / "host.txt"))
        GTEST_SKIP() << "the game program is not known";
    const std::string device = (run.dir() / "device").string();
    auto joining = [&](const char* dump) {
        return std::vector<std::string>{"--headless", "--script", (run.dir() / "computer.json").string(), "--max-fps",
                                        "240", "--data-dir", device, "--dump", (run.dir() / dump).string(), "--join",
                                        "127.0.0.1:" + port};
    };
    ASSERT_TRUE(first.start(joining("first.jsonl"), run.dir() / "first.txt"));
    ASSERT_TRUE(host.wait_for_output("Player 2 joined", 20)) << host.output();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    first.kill();
    // 60 s of the host's time: 15 s at four times real time, longer on a slow machine.
    ASSERT_TRUE(host.wait_for_output("Player 2 left the battle; Player 1 wins", 150)) << host.output();
    ASSERT_TRUE(second.start(joining("second.jsonl"), run.dir() / "second.txt"));
    EXPECT_EQ(second.wait(60), 0) << second.output();
    EXPECT_EQ(host.wait(60), 0) << host.output();
    EXPECT_NE(host.output().find("Player 2 has seen the end of the battle"), std::string::npos) << host.output();
    std::vector<json> hd = read_dump(run.dir() / "host.jsonl"), sd = read_dump(run.dir() / "second.jsonl");
    ASSERT_FALSE(hd.empty());
    ASSERT_FALSE(sd.empty());
    EXPECT_EQ(result_title(hd.back()), "VICTORY");
    EXPECT_EQ(result_title(sd.back()), "DEFEAT");
    EXPECT_EQ(test::snapshot_behaviour(sd.back(), "result reason", "UiLabel")["text"], "Player 2 left the battle");
}

// The host's player leaves through the menu: its last word reaches the joining game, which wins
// and says why, and ends as after any battle.
TEST(NetworkBattle, AHostLeavingThroughTheMenuHandsTheWinToPlayer2) {
    test::ScenarioRun run;
    run.write("computer.json", kComputerPlays);
    run.write("leave.json", R"({"steps": [{"at": 0, "set": {"static": "VersusSession.localComputer", "value": true}},
        {"at": 20, "call": {"object": "GameManagerMultiplayer", "behaviour": "GameManagerMultiplayer",
                            "operation": "mainMenu"}}]})");
    const std::string port = std::to_string(test::test_port(6));
    GameProcess host, joiner;
    if (!host.start(game_args(run, "host", {"--host", port, "--verbose"}, "leave.json"), run.dir() / "host.txt"))
        GTEST_SKIP() << "the game program is not known";
    ASSERT_TRUE(joiner.start(game_args(run, "join", {"--join", "127.0.0.1:" + port, "--verbose"}), run.dir() / "join.txt"));
    EXPECT_EQ(joiner.wait(90), 0) << joiner.output();
    EXPECT_NE(host.output().find("Network: Player 1 left the battle; Player 2 wins"), std::string::npos) << host.output();
    EXPECT_NE(joiner.output().find("the host ended the battle: Player 1 left the battle"), std::string::npos)
        << joiner.output();
    host.kill();
    std::vector<json> jd = read_dump(run.dir() / "join.jsonl");
    ASSERT_FALSE(jd.empty());
    EXPECT_EQ(result_title(jd.back()), "VICTORY");
    EXPECT_EQ(test::snapshot_behaviour(jd.back(), "result reason", "UiLabel")["text"], "Player 1 left the battle");
}

// A host gone for good after the battle began: the joining game awards itself nothing. It reads
// "Connection lost" once the rejoin window closes, and a headless one ends with status 1.
TEST(NetworkBattle, AJoiningGameWhoseHostIsGoneForGoodReadsConnectionLost) {
    test::ScenarioRun run;
    run.write("computer.json", kComputerPlays);
    HandMadeHost host;
    ASSERT_TRUE(host.listen());
    GameProcess joiner;
    if (!joiner.start(game_args(run, "join", {"--join", "127.0.0.1:" + std::to_string(host.port()), "--verbose"}),
                      run.dir() / "join.txt"))
        GTEST_SKIP() << "the game program is not known";
    ASSERT_TRUE(host.wait_for_hello(30)) << joiner.output();
    host.net.send(host.peer, vn::encode(vn::Welcome{vn::kProtocolVersion, 2, 5}), true);
    vn::Snapshot s;
    s.sequence = 1;
    host.net.send(host.peer, vn::encode(s), true);
    host.pump(1);
    ASSERT_NE(joiner.output().find("joined the battle"), std::string::npos) << joiner.output();
    host.net.close();
    // The rejoin window is a minute of the joining game's time: 15 s here.
    EXPECT_EQ(joiner.wait(150), 1) << joiner.output();
    std::vector<json> jd = read_dump(run.dir() / "join.jsonl");
    ASSERT_FALSE(jd.empty());
    EXPECT_EQ(result_title(jd.back()), "Connection lost");
    EXPECT_EQ(jd.back()["audio"]["played"].value("victory", 0), 0);
    EXPECT_EQ(count_of(joiner.output(), "gave up joining"), 1u) << joiner.output();
}

// A headless joining game that cannot get into a battle ends with status 1 and one line: refused
// for good at once; a host that never answers after its bounded wait (a minute of its time, here at
// four times real time).
TEST(NetworkBattle, AJoiningGameThatCannotGetInEndsWithOneAndOneLine) {
    test::ScenarioRun run;
    run.write("computer.json", kComputerPlays);
    {
        HandMadeHost host;
        ASSERT_TRUE(host.listen());
        GameProcess joiner;
        if (!joiner.start(game_args(run, "refused", {"--join", "127.0.0.1:" + std::to_string(host.port())}),
                          run.dir() / "refused.txt"))
            GTEST_SKIP() << "the game program is not known";
        ASSERT_TRUE(host.wait_for_hello(30)) << joiner.output();
        host.net.send(host.peer, vn::encode(vn::Refuse{"The host speaks version 9", false}), true);
        int status = -1;
        for (int i = 0; i < 150 && status < 0; ++i) {
            host.pump(0.1);
            if (!joiner.running()) status = joiner.wait(0);
        }
        EXPECT_EQ(status, 1) << joiner.output();
        const std::string out = joiner.output();
        EXPECT_EQ(count_of(out, "refused"), 1u) << out;
        EXPECT_NE(out.find("gave up joining 127.0.0.1:" + std::to_string(host.port()) +
                           ": the host refused this game: The host speaks version 9"),
                  std::string::npos)
            << out;
    }
    {
        // Nothing listens at this port.
        GameProcess joiner;
        ASSERT_TRUE(joiner.start(game_args(run, "nobody", {"--join", "127.0.0.1:" + std::to_string(test::test_port(7))}),
                                 run.dir() / "nobody.txt"));
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(joiner.wait(150), 1) << joiner.output();
        EXPECT_GT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5)) << "it waited first";
        EXPECT_EQ(count_of(joiner.output(), "Network: "), 1u) << joiner.output();
        EXPECT_NE(joiner.output().find("Cannot reach the host at 127.0.0.1"), std::string::npos) << joiner.output();
    }
}

}  // namespace
}  // namespace cs
