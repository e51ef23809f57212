/*
 * Converts the network battle's messages to bytes and back. encode() visits the variant with
 * Encoder, which writes a type byte and then the fields; decode() switches on that byte and reads
 * the same fields in the same order, so the two must be changed together. Reading errors gather in
 * the reader's state and in `why`, and decode() checks both at the end before it accepts a
 * message. Counts are checked before memory is sized by them.
 */
#include "game/versus/versus_messages.h"

#include <fmt/format.h>

#include "engine/net/byte_stream.h"

namespace cs::versus_net {

namespace {

// One overload for each alternative of Message, picked by std::visit; a new alternative without an
// overload does not compile. The fields have no tags or names on the wire, so their order and
// widths are the whole format.
struct Encoder {
    ByteWriter& w;
    void vec(Vec3 v) {
        w.f32(v.x);
        w.f32(v.y);
        w.f32(v.z);
    }
    void operator()(const Hello& m) {
        w.u8(static_cast<uint8_t>(Type::hello));
        // The magic number comes before the version, so a foreign message is refused before its
        // other fields are read.
        w.u32(kMagic);
        w.u16(m.version);
        u64(m.token);
    }
    void operator()(const Welcome& m) {
        w.u8(static_cast<uint8_t>(Type::welcome));
        w.u32(kMagic);
        w.u16(m.version);
        w.u8(m.side);
        u64(m.token);
    }
    void operator()(const Refuse& m) {
        w.u8(static_cast<uint8_t>(Type::refuse));
        w.text(m.reason);
        w.u8(m.retry ? 1 : 0);
    }
    void operator()(const Deploy& m) {
        w.u8(static_cast<uint8_t>(Type::deploy));
        w.u8(m.side);
        w.u8(m.unit);
        w.f32(m.x);
        w.f32(m.z);
        w.u32(m.order);
    }
    void operator()(const Answer& m) {
        w.u8(static_cast<uint8_t>(Type::answer));
        w.u32(m.order);
        w.u8(m.result);
    }
    // The type byte is the whole message; decode() refuses anything after it.
    void operator()(const EndSeen&) { w.u8(static_cast<uint8_t>(Type::end_seen)); }
    void operator()(const Leave&) { w.u8(static_cast<uint8_t>(Type::leave)); }
    // High half first, as read_u64() expects.
    void u64(uint64_t v) {
        w.u32(static_cast<uint32_t>(v >> 32));
        w.u32(static_cast<uint32_t>(v));
    }
    void operator()(const Bomb& m) {
        w.u8(static_cast<uint8_t>(Type::bomb));
        w.u8(m.side);
        w.f32(m.x);
        w.f32(m.z);
    }
    void operator()(const Move& m) {
        w.u8(static_cast<uint8_t>(Type::move));
        w.u8(m.side);
        w.f32(m.x);
        w.f32(m.z);
        // The count goes before the items so the reader can size its list. It has 16 bits, which
        // holds the limits in the header (at most 1024); those limits are enforced in decode(),
        // not here.
        w.u16(static_cast<uint16_t>(m.units.size()));
        for (uint32_t id : m.units) w.u32(id);
    }
    void operator()(const Mode& m) {
        w.u8(static_cast<uint8_t>(Type::mode));
        w.u8(m.side);
        w.u8(m.flags);
    }
    void operator()(const Snapshot& m) {
        w.u8(static_cast<uint8_t>(Type::snapshot));
        w.u32(m.sequence);
        w.f32(m.time);
        // No count is written, since there are two sides in every snapshot.
        for (const SideState& s : m.sides) {
            w.f32(s.gold);
            w.f32(s.bomb);
            w.i32(s.kills);
            w.i32(s.deployed);
        }
        w.u16(static_cast<uint16_t>(m.castles.size()));
        for (const CastleState& c : m.castles) {
            w.u16(c.index);
            w.f32(c.lives);
        }
        w.u16(static_cast<uint16_t>(m.units.size()));
        for (const UnitState& u : m.units) {
            w.u32(u.id);
            w.u8(u.side);
            w.u8(u.type);
            vec(u.position);
            w.f32(u.yaw);
            w.f32(u.lives);
            w.u8(u.flags);
        }
        w.u16(static_cast<uint16_t>(m.arrows.size()));
        for (const ArrowState& a : m.arrows) {
            w.u32(a.id);
            vec(a.position);
            w.f32(a.rotation.x);
            w.f32(a.rotation.y);
            w.f32(a.rotation.z);
            w.f32(a.rotation.w);
        }
    }
    void operator()(const Effects& m) {
        w.u8(static_cast<uint8_t>(Type::effects));
        w.u16(static_cast<uint16_t>(m.effects.size()));
        for (const EffectState& e : m.effects) {
            w.u8(e.kind);
            w.u8(e.side);
            w.u8(e.type);
            vec(e.position);
        }
    }
    void operator()(const Kill& m) {
        w.u8(static_cast<uint8_t>(Type::kill));
        w.u8(m.side);
        w.text(m.unitType);
    }
    void operator()(const End& m) {
        w.u8(static_cast<uint8_t>(Type::end));
        w.f32(m.player1Castle);
        w.f32(m.player2Castle);
        w.f32(m.duration);
        w.i32(m.player1kills);
        w.i32(m.player2kills);
        w.text(m.reason);
    }
};

bool side_ok(uint8_t s) { return s == 1 || s == 2; }

uint64_t read_u64(ByteReader& r) {
    // The high half is read in a statement of its own, because the operands of | have no fixed
    // order of evaluation and two reads in one expression could swap.
    const uint64_t high = r.u32();
    return (high << 32) | r.u32();
}

// A byte that may only be 0 or 1.
bool read_flag(ByteReader& r, std::string& why) {
    // Any value above 1 is refused rather than taken as true. Failing the reader as well stops
    // later checks from judging the rest.
    const uint8_t b = r.u8();
    if (r.ok() && b > 1) {
        why = fmt::format("a flag of {} (0 or 1)", b);
        r.fail();
    }
    return b == 1;
}

Vec3 read_vec(ByteReader& r) {
    Vec3 v;
    v.x = r.f32();
    v.y = r.f32();
    v.z = r.f32();
    return v;
}

// A count that is within `max` and whose items, of at least `item_bytes` each, fit in what is left.
bool count_ok(ByteReader& r, size_t n, size_t max, size_t item_bytes, const char* what, std::string& why) {
    // Returns false without a reason when the reader had already failed; callers tell this case by
    // the empty `why` and leave the wording to the end of decode().
    if (!r.ok()) return false;
    if (n > max) {
        why = fmt::format("{} {} (at most {})", n, what, max);
        return false;
    }
    // Keeps a short message from causing a large allocation: 1000 units need at least 27000 bytes,
    // so with 270 left the count is refused before the resize. As `n` is already within `max`, the
    // product stays small.
    if (n * item_bytes > r.remaining()) {
        why = fmt::format("{} {} do not fit in the message", n, what);
        return false;
    }
    return true;
}

bool decode_snapshot(ByteReader& r, Snapshot& m, std::string& why) {
    m.sequence = r.u32();
    m.time = r.f32();
    for (SideState& s : m.sides) {
        s.gold = r.f32();
        s.bomb = r.f32();
        s.kills = r.i32();
        s.deployed = r.i32();
    }
    size_t n = r.u16();
    // 6 bytes a piece: a 2-byte index and 4-byte lives. This and the sizes below must follow the
    // Encoder when a field is added.
    if (!count_ok(r, n, kMaxCastles, 6, "castle pieces", why)) return false;
    m.castles.resize(n);
    for (CastleState& c : m.castles) {
        c.index = r.u16();
        c.lives = r.f32();
    }
    n = r.u16();
    // 27 bytes a unit: id 4, side and type 2, position 12, yaw and lives 8, flags 1.
    if (!count_ok(r, n, kMaxUnits, 27, "units", why)) return false;
    m.units.resize(n);
    for (UnitState& u : m.units) {
        u.id = r.u32();
        u.side = r.u8();
        u.type = r.u8();
        u.position = read_vec(r);
        u.yaw = r.f32();
        u.lives = r.f32();
        u.flags = r.u8();
        // Values are judged only while the reader is good, so a message cut short is reported as
        // such and not as a bad side. Flags 0 to 3 pass; 4 has a bit outside `all` and is refused.
        if (r.ok() && (!side_ok(u.side) || (u.flags & ~UnitState::all) != 0)) {
            why = "a unit with a bad side or flags";
            return false;
        }
    }
    n = r.u16();
    // 32 bytes an arrow: id 4, position 12, rotation 16.
    if (!count_ok(r, n, kMaxArrows, 32, "arrows", why)) return false;
    m.arrows.resize(n);
    for (ArrowState& a : m.arrows) {
        a.id = r.u32();
        a.position = read_vec(r);
        a.rotation.x = r.f32();
        a.rotation.y = r.f32();
        a.rotation.z = r.f32();
        a.rotation.w = r.f32();
    }
    return true;
}

bool decode_effects(ByteReader& r, Effects& m, std::string& why) {
    size_t n = r.u16();
    // 15 bytes an effect: three single bytes and a position of 12.
    if (!count_ok(r, n, kMaxEffects, 15, "effects", why)) return false;
    m.effects.resize(n);
    for (EffectState& e : m.effects) {
        e.kind = r.u8();
        e.side = r.u8();
        e.type = r.u8();
        e.position = read_vec(r);
        // `kinds` is one past the last kind, so 0 to 3 pass.
        if (r.ok() && (e.kind >= EffectState::kinds || !side_ok(e.side))) {
            why = "an effect of an unknown kind or side";
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<uint8_t> encode(const Message& m) {
    ByteWriter w;
    std::visit(Encoder{w}, m);
    return w.take();
}

// `out` may be assigned before the closing checks, so its content counts only when the result is
// true. On false, `why` holds the reason.
bool decode(const uint8_t* data, size_t size, Message& out, std::string& why) {
    why.clear();
    if (size == 0) {
        why = "an empty message";
        return false;
    }
    ByteReader r(data, size);
    const uint8_t type = r.u8();
    // Passes the byte through so it can be used inside an assignment. A bad side is recorded in
    // `why` and fails the reader, and the refusal itself comes later.
    auto side = [&](uint8_t s) {
        if (r.ok() && !side_ok(s)) {
            why = fmt::format("side {} is neither 1 nor 2", s);
            r.fail();
        }
        return s;
    };
    // The enum's underlying type is uint8_t, so any byte may be cast; one without a case ends in
    // the default.
    switch (static_cast<Type>(type)) {
    case Type::hello: {
        Hello m;
        // The read comes first and r.ok() second: a message too short for the number goes on to
        // the "cut short" reason instead of being called foreign.
        if (r.u32() != kMagic && r.ok()) {
            why = "not a message of this game";
            return false;
        }
        // Only read here: comparing it with kProtocolVersion is left to the caller.
        m.version = r.u16();
        m.token = read_u64(r);
        out = m;
        break;
    }
    case Type::welcome: {
        Welcome m;
        if (r.u32() != kMagic && r.ok()) {
            why = "not a message of this game";
            return false;
        }
        m.version = r.u16();
        m.side = side(r.u8());
        m.token = read_u64(r);
        out = m;
        break;
    }
    case Type::refuse: {
        Refuse m;
        m.reason = r.text();
        m.retry = read_flag(r, why);
        out = m;
        break;
    }
    case Type::answer: {
        Answer m;
        m.order = r.u32();
        m.result = r.u8();
        // `results` is the number of known results, so 0, 1 and 2 pass and 3 is refused.
        if (r.ok() && m.result >= Answer::results) {
            why = fmt::format("an answer of unknown result {}", m.result);
            return false;
        }
        out = m;
        break;
    }
    case Type::end_seen: out = EndSeen{}; break;
    case Type::leave: out = Leave{}; break;
    case Type::deploy: {
        Deploy m;
        m.side = side(r.u8());
        m.unit = r.u8();
        m.x = r.f32();
        m.z = r.f32();
        m.order = r.u32();
        out = m;
        break;
    }
    case Type::bomb: {
        Bomb m;
        m.side = side(r.u8());
        m.x = r.f32();
        m.z = r.f32();
        out = m;
        break;
    }
    case Type::move: {
        Move m;
        m.side = side(r.u8());
        m.x = r.f32();
        m.z = r.f32();
        size_t n = r.u16();
        // With an empty `why` the message was merely cut short, and goes on to the general check
        // below. A bad side found above also stops here, with its own reason kept.
        if (!count_ok(r, n, kMaxOrderUnits, 4, "units in an order", why) && why.size()) return false;
        if (r.ok()) {
            m.units.resize(n);
            for (uint32_t& id : m.units) id = r.u32();
        }
        out = m;
        break;
    }
    case Type::mode: {
        Mode m;
        m.side = side(r.u8());
        m.flags = r.u8();
        if (r.ok() && (m.flags & ~Mode::all) != 0) {
            why = fmt::format("unknown mode flags {}", m.flags);
            return false;
        }
        out = m;
        break;
    }
    case Type::snapshot: {
        Snapshot m;
        // Same split as for a move: a specific reason returns at once, a short message falls
        // through to the closing checks.
        if (!decode_snapshot(r, m, why) && !why.empty()) return false;
        out = std::move(m);
        break;
    }
    case Type::effects: {
        Effects m;
        if (!decode_effects(r, m, why) && !why.empty()) return false;
        out = std::move(m);
        break;
    }
    case Type::kill: {
        Kill m;
        m.side = side(r.u8());
        m.unitType = r.text();
        // The limit is in bytes of the name: 32 pass, 33 are refused.
        if (r.ok() && m.unitType.size() > kMaxNameLength) {
            why = "a unit kind's name too long";
            return false;
        }
        out = m;
        break;
    }
    case Type::end: {
        End m;
        m.player1Castle = r.f32();
        m.player2Castle = r.f32();
        m.duration = r.f32();
        m.player1kills = r.i32();
        m.player2kills = r.i32();
        m.reason = r.text();
        out = m;
        break;
    }
    default: why = fmt::format("unknown message type {}", type); return false;
    }
    // Comes before the reader's check, so a specific reason such as a bad side is not overwritten
    // by the general one.
    if (!why.empty()) return false;
    if (!r.ok()) {
        why = fmt::format("a message of type {} cut short or with a number that is not finite", type);
        return false;
    }
    // The bytes must be used up exactly: a "leave" message of two bytes is refused with one left
    // over.
    if (!r.done()) {
        why = fmt::format("{} byte(s) left over after a message of type {}", r.remaining(), type);
        return false;
    }
    return true;
}

const char* type_name(const Message& m) {
    // Indexed by the position in the Message variant, not by the Type value: "kill" is entry 8
    // though its type is 21. A new alternative needs its name at the same position here.
    static const char* const names[] = {"hello", "welcome", "refuse", "deploy", "bomb",   "move",     "mode",
                                        "snapshot", "kill", "end", "effects", "answer", "end seen", "leave"};
    return names[m.index()];
}

}  // namespace cs::versus_net
