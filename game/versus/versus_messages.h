#pragma once
// The messages two games exchange in a two-player battle over the network, and their byte
// form. The joining game sends its side's orders; the host sends what both sides need to draw
// and decide. Decoding checks the form only (type, sizes, counts, finite numbers, known flags);
// what a message may ask for in the battle is checked by the session that reads it.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace cs::versus_net {

// Raised whenever a message's form changes; games of different versions refuse each other.
constexpr uint16_t kProtocolVersion = 3;
constexpr uint32_t kMagic = 0x56534343;  // "CCSV" on the wire

// Upper bounds of the counts a message may carry.
constexpr size_t kMaxUnits = 1024;
constexpr size_t kMaxCastles = 64;
constexpr size_t kMaxArrows = 1024;
constexpr size_t kMaxEffects = 64;
constexpr size_t kMaxOrderUnits = 1024;
constexpr size_t kMaxNameLength = 32;

enum class Type : uint8_t {
    hello = 1, welcome = 2, refuse = 3,
    deploy = 10, bomb = 11, move = 12, mode = 13, end_seen = 14, leave = 15,
    snapshot = 20, kill = 21, end = 22, effects = 23, answer = 24,
};

// Joining game -> host: who I am. `token` is the one the host gave this player at its first
// join (0 for none): with it a returning player takes its place back at once.
struct Hello {
    uint16_t version = kProtocolVersion;
    uint64_t token = 0;
};
// Host -> joining game: accepted, you play `side`; come back with `token`.
struct Welcome {
    uint16_t version = kProtocolVersion;
    uint8_t side = 2;
    uint64_t token = 0;
};
// Host -> a peer it will not have, with the reason it is shown. `retry`: the refusal may pass
// (the battle holds a silent player), so asking again later makes sense.
struct Refuse {
    std::string reason;
    bool retry = false;
};
// A side's order: deploy unit type `unit` at the ground point below (x, z). `order` numbers it
// for the host's answer.
struct Deploy {
    uint8_t side = 0;
    uint8_t unit = 0;
    float x = 0, z = 0;
    uint32_t order = 0;
};
// Host -> joining game, reliably: what became of deployment `order`.
struct Answer {
    enum : uint8_t { deployed = 0, no_gold = 1, refused = 2, results = 3 };
    uint32_t order = 0;
    uint8_t result = deployed;
};
// Joining game -> host: the end of the battle has been shown here.
struct EndSeen {};
// Joining game -> host: its player left the battle (the menu); it is not coming back.
struct Leave {};
// A side's order: drop the bomb at the ground point below (x, z).
struct Bomb {
    uint8_t side = 0;
    float x = 0, z = 0;
};
// A side's order: send its units (by id) to the ground point below (x, z).
struct Move {
    uint8_t side = 0;
    float x = 0, z = 0;
    std::vector<uint32_t> units;
};
// A side's modes changed: selection mode, deploy mode, move taps in selection mode.
struct Mode {
    enum : uint8_t { selection = 1, deploy = 2, move_taps = 4, all = 7 };
    uint8_t side = 0;
    uint8_t flags = 0;
};

struct SideState {
    float gold = 0;
    float bomb = 0;  // load, 0..1
    int32_t kills = 0;
    int32_t deployed = 0;  // units the host deployed for the side
};
struct CastleState {
    uint16_t index = 0;  // in the scene's own order of castle pieces
    float lives = 0;
};
struct UnitState {
    enum : uint8_t { attacking = 1, selected = 2, all = 3 };
    uint32_t id = 0;
    uint8_t side = 1;
    uint8_t type = 0;  // index into the side's unit types
    Vec3 position;
    float yaw = 0;  // degrees
    float lives = 0;
    uint8_t flags = 0;
};
struct ArrowState {
    uint32_t id = 0;
    Vec3 position;
    Quat rotation;
};
struct EffectState {
    enum : uint8_t { new_unit = 0, explosion = 1, death = 2, arrow_hit = 3, kinds = 4 };
    uint8_t kind = 0;
    uint8_t side = 1;
    uint8_t type = 0;  // unit type of a death
    Vec3 position;
};
// Host -> joining game, many times a second and unreliably (the next one makes up for a lost one):
// the battle as it stands.
struct Snapshot {
    uint32_t sequence = 0;
    float time = 0;  // the host's battle time
    SideState sides[2];
    std::vector<CastleState> castles;
    std::vector<UnitState> units;
    std::vector<ArrowState> arrows;
};
// Host -> joining game, reliably, with the state they came in: the one-off effects started since
// the previous state (deployments, blasts, deaths, arrow hits), each shown and heard once.
struct Effects {
    std::vector<EffectState> effects;
};
// Host -> joining game: a unit of side `side` and kind `unitType` died.
struct Kill {
    uint8_t side = 1;
    std::string unitType;
};
// Host -> joining game: the battle is over, decided by the host; `reason` says why when no
// castle fell (a player left).
struct End {
    float player1Castle = 0, player2Castle = 0, duration = 0;
    int32_t player1kills = 0, player2kills = 0;
    std::string reason;
};

using Message = std::variant<Hello, Welcome, Refuse, Deploy, Bomb, Move, Mode, Snapshot, Kill, End, Effects, Answer,
                             EndSeen, Leave>;

std::vector<uint8_t> encode(const Message& m);
// False with the reason when the bytes are not a well-formed message.
bool decode(const uint8_t* data, size_t size, Message& out, std::string& why);
inline bool decode(const std::vector<uint8_t>& bytes, Message& out, std::string& why) {
    return decode(bytes.data(), bytes.size(), out, why);
}
const char* type_name(const Message& m);

}  // namespace cs::versus_net
