// Two real games on loopback under ordinary trouble: either game frozen for a while (a phone
// switching apps), the joining game killed and started again, a stray arrow off the field, a
// slow and lossy link, noise beside the link. In every case both games end, within their bounds,
// with one result: one "VICTORY" and one "DEFEAT", or the host's result and "Connection lost".
//
// A few cases run with the other tests; the whole matrix is DISABLED_ here and runs from
// scripts/net-faults.sh, which prints the README's table.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/game_process.h"
#include "support/scenario_run.h"
#include "support/udp_relay.h"

namespace cs {
namespace {

using nlohmann::json;
using test::GameProcess;
using Clock = std::chrono::steady_clock;

enum class Kind { stall, restart, stray, lossy, noise };
enum class When { start, mid, end };

struct Fault {
    const char* name;  // the test's name
    Kind kind;
    int side = 2;      // the game it happens to: 1 the host, 2 the joining game
    When when = When::mid;
    double seconds = 0;  // how long the game is frozen, or away before it starts again
};

// The host's side earns less, so that the battle is decided within a minute or two.
constexpr const char* kHostScript =
    R"({"steps": [{"at": 0, "set": {"static": "VersusSession.localComputer", "value": true}},
                  {"at": 0, "set": {"object": "GameManagerMultiplayer", "behaviour": "CharacterManagerMultiplayer",
                                    "field": "addGold", "value": 8}}%s]})";
constexpr const char* kStrayArrow = R"(, {"at": 30, "spawn": {"template": "Arrow", "position": [0, 3, 72]}})";
constexpr const char* kJoinScript =
    R"({"steps": [{"at": 0, "set": {"static": "VersusSession.localComputer", "value": true}}]})";

// Wall-clock seconds the test gives a whole case: a battle at four times real time, the fault,
// and each game's bounded waits after it.
constexpr double kCaseSeconds = 300;
// After the host has decided the battle, each game ends within this (its own waits at four times
// real time, the longest stall, the time to notice a silent peer and to rejoin), wall-clock.
constexpr double kEndBoundSeconds = 40;

std::string last_title(const std::filesystem::path& dump) {
    std::ifstream in(dump);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    if (last.empty()) return "";
    return test::snapshot_behaviour(json::parse(last), "result title", "UiLabel").value("text", "");
}

// "Player N: gold G, D unit(s) deployed, kills A : B" of a run's summary, as text.
std::string side_line(const std::string& out, int side) {
    std::smatch m;
    std::regex re("Player " + std::to_string(side) + R"(: gold [0-9.]+, \d+ unit\(s\) deployed, kills \d+ : \d+)");
    return std::regex_search(out, m, re) ? m[0].str() : "";
}

std::vector<std::string> args(const test::ScenarioRun& run, const std::string& name, const char* script,
                              std::vector<std::string> more) {
    std::vector<std::string> a{"--headless", "--verbose", "--script", (run.dir() / script).string(), "--max-fps", "240",
                               "--data-dir", (run.dir() / "data" / name).string(), "--dump",
                               (run.dir() / (name + ".jsonl")).string()};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void play(const Fault& f, int port_offset) {
    test::ScenarioRun run;
    char host_script[1024];
    std::snprintf(host_script, sizeof host_script, kHostScript, f.kind == Kind::stray ? kStrayArrow : "");
    run.write("host.json", host_script);
    run.write("join.json", kJoinScript);
    const int host_port = test::test_port(port_offset);
    const int relay_port = test::test_port(port_offset + 8);
    const bool lossy = f.kind == Kind::lossy;
    test::UdpRelay relay(relay_port, host_port, lossy ? 200 : 0, lossy ? 0.10 : 0, 17);
    ASSERT_TRUE(relay.ok());

    GameProcess host, joiner, again;
    if (!host.start(args(run, "host", "host.json", {"--host", std::to_string(host_port), "--seed", "3"}),
                    run.dir() / "host.txt"))
        GTEST_SKIP() << "the game program is not known";
    const std::vector<std::string> join_args = {"--join", "127.0.0.1:" + std::to_string(relay_port), "--seed", "4"};
    ASSERT_TRUE(joiner.start(args(run, "join", "join.json", join_args), run.dir() / "join.txt"));
    GameProcess* joining = &joiner;  // the joining game that runs now
    std::string joining_name = "join";

    std::mt19937 random(23);
    const auto begin = Clock::now();
    auto joined_at = Clock::time_point::max(), ended_at = Clock::time_point::max(), next_noise = begin;
    bool done_fault = false;
    auto pump_for = [&](double seconds) {
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < until) {
            relay.pump();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    };
    double host_exit = -1, join_exit = -1;
    int host_status = -1, join_status = -1;
    while (since(begin) < kCaseSeconds && (host_exit < 0 || join_exit < 0)) {
        relay.pump();
        if (joined_at == Clock::time_point::max() && host.output().find("Player 2 joined") != std::string::npos)
            joined_at = Clock::now();
        if (ended_at == Clock::time_point::max() && host.output().find("the battle is over") != std::string::npos)
            ended_at = Clock::now();
        if (f.kind == Kind::noise && Clock::now() >= next_noise) {
            // Random datagrams at both games' ports, from an address of their own.
            next_noise = Clock::now() + std::chrono::milliseconds(50);
            for (int port : {host_port, relay.client_port()}) {
                if (port == 0) continue;
                std::vector<uint8_t> junk(1 + random() % 200);
                for (uint8_t& b : junk) b = static_cast<uint8_t>(random());
                test::send_datagram(port, junk);
            }
        }
        const bool due = f.when == When::start ? joined_at != Clock::time_point::max()
                         : f.when == When::mid ? joined_at != Clock::time_point::max() && since(joined_at) > 8
                                               : ended_at != Clock::time_point::max();
        if (!done_fault && due && (f.kind == Kind::stall || f.kind == Kind::restart)) {
            done_fault = true;
            if (f.kind == Kind::stall) {
                GameProcess& frozen = f.side == 1 ? host : *joining;
                frozen.stop();
                pump_for(f.seconds);
                frozen.resume();
            } else {
                joining->kill();
                pump_for(f.seconds);
                // The same device: the same saved data, and so the token of its first join.
                std::filesystem::remove_all(run.dir() / "data" / "again");
                std::filesystem::copy(run.dir() / "data" / "join", run.dir() / "data" / "again",
                                      std::filesystem::copy_options::recursive);
                ASSERT_TRUE(again.start(args(run, "again", "join.json", join_args), run.dir() / "again.txt"));
                joining = &again;
                joining_name = "again";
            }
        }
        if (host_exit < 0 && !host.running()) {
            host_exit = since(begin);
            host_status = host.wait(0);
        }
        if (join_exit < 0 && !joining->running() && !(f.kind == Kind::restart && !done_fault)) {
            join_exit = since(begin);
            join_status = joining->wait(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const std::string h = host.output(), j = joining->output();
    ASSERT_GE(host_exit, 0) << "the host did not end\n" << h;
    ASSERT_GE(join_exit, 0) << "the joining game did not end\n" << j;
    ASSERT_NE(ended_at, Clock::time_point::max()) << h;
    const double battle_end = std::chrono::duration<double>(ended_at - begin).count();
    EXPECT_EQ(host_status, 0) << h;

    const std::string ht = last_title(run.dir() / "host.jsonl"), jt = last_title(run.dir() / (joining_name + ".jsonl"));
    const bool agree = (ht == "VICTORY" && jt == "DEFEAT") || (ht == "DEFEAT" && jt == "VICTORY");
    const bool lost = (ht == "VICTORY" || ht == "DEFEAT") && jt == "Connection lost";
    EXPECT_TRUE(agree || lost) << ht << " / " << jt << "\n" << h << "\n----\n" << j;
    EXPECT_EQ(join_status, agree ? 0 : 1) << j;
    if (agree) {
        // Both saw the end: the same gold, units and kills on both.
        EXPECT_EQ(side_line(h, 1), side_line(j, 1));
        EXPECT_EQ(side_line(h, 2), side_line(j, 2));
    }
    EXPECT_LE(host_exit - battle_end, kEndBoundSeconds) << h;
    EXPECT_LE(join_exit - battle_end, kEndBoundSeconds) << j;
    // A row of the README's table.
    std::printf("| %s | %s | %s | %.0f s | %.1f s | %.1f s |\n", f.name, ht.c_str(), jt.c_str(), battle_end,
                host_exit - battle_end, join_exit - battle_end);
    if (f.kind == Kind::stray) {
        EXPECT_NE(h.find("FieldBounds: an arrow"), std::string::npos) << "the host took the stray arrow out\n" << h;
    }
    if (f.kind == Kind::restart) {
        // Back at once in place of its own silent connection, or into the free place.
        EXPECT_NE(h.find(f.seconds < 3 ? "Player 2 came back" : "Player 2 is back"), std::string::npos) << h;
    }
}

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class NetworkFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(NetworkFaults, BothGamesEndWithOneResult) {
    play(GetParam(), 6);
}

std::string case_name(const ::testing::TestParamInfo<Fault>& info) { return info.param.name; }

std::vector<Fault> whole_matrix() {
    std::vector<Fault> all;
    const char* when_names[] = {"AtTheStart", "MidBattle", "AcrossTheEnd"};
    for (int side : {2, 1})
        for (When when : {When::start, When::mid, When::end})
            for (int s : {1, 3, 5, 10}) {
                static std::vector<std::string> names;  // the names outlive the cases
                names.push_back(std::string(side == 1 ? "Host" : "JoiningGame") + "Stalled" + std::to_string(s) + "s" +
                                when_names[static_cast<int>(when)]);
                all.push_back({names.back().c_str(), Kind::stall, side, when, static_cast<double>(s)});
            }
    all.push_back({"JoiningGameRestartedAfterHalfASecond", Kind::restart, 2, When::mid, 0.5});
    all.push_back({"JoiningGameRestartedAfter5s", Kind::restart, 2, When::mid, 5});
    all.push_back({"StrayArrowOffTheField", Kind::stray});
    all.push_back({"Delay200msAndLoss10Percent", Kind::lossy});
    all.push_back({"NoiseBesideTheLink", Kind::noise});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Short, NetworkFaults,
                         ::testing::Values(Fault{"JoiningGameStalled5sMidBattle", Kind::stall, 2, When::mid, 5},
                                           Fault{"HostStalled5sMidBattle", Kind::stall, 1, When::mid, 5},
                                           Fault{"StrayArrowOffTheField", Kind::stray}),
                         case_name);
INSTANTIATE_TEST_SUITE_P(DISABLED_Matrix, NetworkFaults, ::testing::ValuesIn(whole_matrix()), case_name);

}  // namespace
}  // namespace cs
