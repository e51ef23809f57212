/*
 * Checks the wire form of the versus messages by playing encode and decode against each other. One
 * shared list of sample messages goes out and back, is cut at each shorter length and is
 * lengthened by a byte; a table of malformed inputs must then be turned down with a reason. The
 * round trip compares the second encoding with the first, so the message types need no equality
 * operator. Bad input comes either from encoding a message with one field spoiled or from bytes
 * written by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/net/byte_stream.h"
#include "game/versus/versus_messages.h"

namespace cs {
namespace {

namespace vn = versus_net;

// The lists are filled so that the cut-short test also cuts inside their elements. Castles and
// units hold two entries, so a wrong element size would show up in the second one.
vn::Snapshot full_snapshot() {
    vn::Snapshot s;
    s.sequence = 42;
    s.time = 12.5f;
    s.sides[0] = {30, 0.5f, 3, 6};
    s.sides[1] = {75, 1, 4, 2};
    s.castles = {{0, 900}, {7, 0}};
    s.units = {{5, 1, 2, {-10, 0, 3}, 90, 80, vn::UnitState::attacking},
               {9, 2, 0, {12, 0, -4}, -45, 20, vn::UnitState::selected}};
    s.arrows = {{11, {1, 2, 3}, Quat::euler(10, 20, 0)}};
    return s;
}

// Both the round trip and the cut-short test walk this list, so a kind left out of it is covered
// by neither.
std::vector<vn::Message> every_kind() {
    return {vn::Hello{vn::kProtocolVersion, 0x0123456789abcdefULL}, vn::Welcome{vn::kProtocolVersion, 2, ~0ULL},
            vn::Refuse{"The battle has both its players", true},
            vn::Deploy{2, 1, -20.5f, 3, 77}, vn::Bomb{2, 15, -7}, vn::Move{2, 10, 4, {1, 2, 3}},
            vn::Mode{2, vn::Mode::selection | vn::Mode::move_taps}, full_snapshot(), vn::Kill{1, "archer"},
            vn::End{0, 1200, 83.4f, 7, 3, "Player 2 left the battle"}, vn::Answer{77, vn::Answer::no_gold},
            vn::EndSeen{}, vn::Leave{},
            vn::Effects{{{vn::EffectState::death, 2, 1, {4, 0, 4}}, {vn::EffectState::arrow_hit, 1, 0, {-3, 1, 2}}}}};
}

TEST(VersusMessages, EveryKindComesBackAsItWent) {
    for (const vn::Message& m : every_kind()) {
        std::vector<uint8_t> bytes = vn::encode(m);
        vn::Message back;
        std::string why;
        ASSERT_TRUE(vn::decode(bytes, back, why)) << vn::type_name(m) << ": " << why;
        EXPECT_EQ(back.index(), m.index());
        // A field that encode itself left out would pass this comparison, so the checks after the
        // loop read some decoded values directly.
        EXPECT_EQ(vn::encode(back), bytes) << vn::type_name(m);
    }
    vn::Message back;
    std::string why;
    ASSERT_TRUE(vn::decode(vn::encode(full_snapshot()), back, why));
    const auto& s = std::get<vn::Snapshot>(back);
    EXPECT_EQ(s.units[1].id, 9u);
    EXPECT_EQ(s.units[1].position.x, 12);
    EXPECT_EQ(s.sides[1].kills, 4);
    EXPECT_EQ(s.sides[0].deployed, 6);
    // A separate variable, because s refers into back and is still read below; decoding over back
    // would leave that reference stale.
    vn::Message hello;
    ASSERT_TRUE(vn::decode(vn::encode(vn::Hello{vn::kProtocolVersion, 0x0123456789abcdefULL}), hello, why));
    EXPECT_EQ(std::get<vn::Hello>(hello).token, 0x0123456789abcdefULL) << "all 64 bits of the token";
    EXPECT_EQ(s.castles[1].index, 7);
}

TEST(VersusMessages, EveryCutShortOrOverlongFormIsRefused) {
    for (const vn::Message& m : every_kind()) {
        std::vector<uint8_t> bytes = vn::encode(m);
        // Takes each proper prefix, from no bytes at all to one byte short of the whole.
        for (size_t n = 0; n < bytes.size(); ++n) {
            vn::Message out;
            std::string why;
            EXPECT_FALSE(vn::decode(bytes.data(), n, out, why)) << vn::type_name(m) << " cut to " << n;
            EXPECT_FALSE(why.empty());
        }
        bytes.push_back(0);
        vn::Message out;
        std::string why;
        EXPECT_FALSE(vn::decode(bytes, out, why)) << vn::type_name(m) << " with a byte too many";
    }
}

TEST(VersusMessages, BadFieldsAreRefusedWithAReason) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Writes a header and a count but no elements. A count of 5000 or 65 therefore tests the limit
    // on the count, while 10 or 3 tests the check that the elements are really there.
    auto with_count = [](vn::Type type, uint16_t count) {
        ByteWriter w;
        w.u8(static_cast<uint8_t>(type));
        if (type == vn::Type::move) {
            w.u8(2);
            w.f32(0);
            w.f32(0);
        } else {  // a snapshot's header, then its castle count
            w.u32(1);
            w.f32(0);
            // Two sides of four values each make the eight words; zero bits read as 0 both as an
            // integer and as a float.
            for (int i = 0; i < 8; ++i) w.u32(0);
        }
        w.u16(count);
        return w.take();
    };
    ByteWriter bad_magic;
    bad_magic.u8(static_cast<uint8_t>(vn::Type::hello));
    bad_magic.u32(0x12345678);
    bad_magic.u16(1);
    // Starts from a snapshot that the round trip accepts and spoils one field, so a refusal can be
    // put down to that field.
    vn::Snapshot bad_unit_side = full_snapshot();
    bad_unit_side.units[0].side = 3;
    vn::Effects bad_effect{{{vn::EffectState::death, 2, 1, {4, 0, 4}}}};
    bad_effect.effects[0].kind = 9;
    vn::Effects bad_effect_side{{{vn::EffectState::new_unit, 0, 0, {4, 0, 4}}}};
    // The rows in raw bytes follow the field order. The answer has its type, four bytes of number
    // (0, 0, 0, 1) and the result 9; the refusal has its type, the text length 1, the text 'x' and
    // the flag 2.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"unknown type", {99, 1, 2}},
        {"not this game's", bad_magic.take()},
        {"deploy with a NaN", vn::encode(vn::Deploy{2, 0, nan, 0})},
        {"bomb at infinity", vn::encode(vn::Bomb{2, 0, inf})},
        {"deploy for side 3", vn::encode(vn::Deploy{3, 0, 1, 1})},
        {"mode with unknown flags", vn::encode(vn::Mode{2, 0x80})},
        {"move of too many units", with_count(vn::Type::move, 5000)},
        {"move whose units are not there", with_count(vn::Type::move, 10)},
        {"snapshot of too many castles", with_count(vn::Type::snapshot, 65)},
        {"snapshot whose castles are not there", with_count(vn::Type::snapshot, 3)},
        {"unit of side 3", vn::encode(bad_unit_side)},
        {"effect of an unknown kind", vn::encode(bad_effect)},
        {"effect of side 0", vn::encode(bad_effect_side)},
        {"kill of a long name", vn::encode(vn::Kill{1, std::string(40, 'k')})},
        {"answer of an unknown result", {static_cast<uint8_t>(vn::Type::answer), 0, 0, 0, 1, 9}},
        {"refusal whose retry flag is 2", {static_cast<uint8_t>(vn::Type::refuse), 1, 'x', 2}},
    };
    for (const Case& c : cases) {
        vn::Message out;
        std::string why;
        EXPECT_FALSE(vn::decode(c.bytes, out, why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

}  // namespace
}  // namespace cs
