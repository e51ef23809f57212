// The type registry: component types with their fields and operations, records, class-level
// members, and the conversion of operation arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "support/must.h"

namespace cs {
namespace {

// A record held inside a component's list field. The false marks wait as optional, so data may
// leave it out and it keeps its initial 0, while a missing name is refused with a message.
struct Stop {
    std::string name;
    float wait = 0;
    static void describe(RecordFields<Stop>& f) { f.field("name", &Stop::name).field("wait", &Stop::wait, false); }
};

class Patrol : public Behaviour {
public:
    int speed = 0;
    float range = 3;
    std::vector<Stop> stops;
    bool alarmed = false;
    int hits = 0;
    std::string last;
    void Hit(int n) { hits += n; }
    void Say(const std::string& s) { last = s; }
};

// Plain storage behind the class-level members "Test.level" and "Test.ready". The registry works
// on its address, so tests see a write through data directly here.
int g_level = 0;

// Adding a name again replaces its entry, so a test that calls this first gets the whole type,
// whatever an earlier test left under the name.
TypeBuilder<Patrol> register_patrol() {
    return TypeRegistry::global()
        .add<Patrol>("TestPatrol")
        .setting("speed", &Patrol::speed)
        .option("range", &Patrol::range)
        .option("stops", &Patrol::stops)
        .state("alarmed", &Patrol::alarmed)
        .start_order(-5)
        .op("Hit", &Patrol::Hit)
        .op("Say", &Patrol::Say);
}

TEST(TypeRegistry, TypesAreFoundByNameAndTypeWithTheirFieldsOperationsAndStartOrder) {
    register_patrol();
    const TypeInfo* t = TypeRegistry::global().find("TestPatrol");
    ASSERT_NE(t, nullptr);
    // Compares addresses: the look-up by name and the one by C++ type must lead to one and the
    // same entry.
    EXPECT_EQ(TypeRegistry::global().find(typeid(Patrol)), t);
    EXPECT_EQ(t->start_order, -5);
    ASSERT_NE(t->field("speed"), nullptr);
    EXPECT_EQ(t->field("speed")->role, FieldRole::setting);
    EXPECT_EQ(t->field("range")->role, FieldRole::option);
    EXPECT_EQ(t->field("alarmed")->role, FieldRole::state);
    EXPECT_EQ(t->field("nothing"), nullptr);

    // Fields read from and write to data; a copy takes the values over.
    auto made = t->make();
    // make() hands back the base type. The cast holds because this entry was registered for
    // Patrol.
    auto& p = static_cast<Patrol&>(*made);
    LoadContext ctx;
    t->field("speed")->read(p, Data(7), ctx);
    // The 2 is an integer going into a float field, which is accepted, and the second stop leaves
    // its wait out.
    t->field("stops")->read(p, Data::list({Data{{"name", "gate"}, {"wait", 2}}, Data{{"name", "well"}}}), ctx);
    EXPECT_EQ(p.speed, 7);
    ASSERT_EQ(p.stops.size(), 2u);
    EXPECT_EQ(p.stops[1].name, "well");
    EXPECT_EQ(p.stops[1].wait, 0) << "a record's optional field may be left out";
    // Writing gives every field of the record, so the wait left out on reading comes back as 0.0,
    // and the integer 2 comes back as 2.0.
    EXPECT_EQ(t->field("stops")->write(p), Data::list({Data{{"name", "gate"}, {"wait", 2.0f}}, Data{{"name", "well"}, {"wait", 0.0f}}}));
    auto copy = t->make();
    // The target comes first and the source second; swapped, the fresh component's values would
    // overwrite p.
    for (const FieldInfo& f : t->fields) f.copy(*copy, p);
    EXPECT_EQ(static_cast<Patrol&>(*copy).speed, 7);

    // Operations take their argument converted to the parameter's kind.
    const OperationInfo* hit = t->operation("Hit");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->arg, ArgKind::integer);
    Value arg;
    // 3.0 has no fraction, so it passes as the integer 3, and the call below takes hits from 0 to
    // 3.
    ASSERT_TRUE(value_to_arg(Value(3.0f), hit->arg, arg));
    hit->call(p, arg);
    EXPECT_EQ(p.hits, 3);
    t->operation("Say")->call(p, Value(std::string("halt")));
    EXPECT_EQ(p.last, "halt");

    // Registering the name again starts the entry afresh.
    TypeRegistry::global().add<Patrol>("TestPatrol").setting("speed", &Patrol::speed);
    // Looked up anew instead of through t, since the entry was just replaced. One field and no
    // operation show that nothing of the old entry was merged in.
    EXPECT_EQ(TypeRegistry::global().find("TestPatrol")->fields.size(), 1u);
    EXPECT_EQ(TypeRegistry::global().find("TestPatrol")->operation("Hit"), nullptr);
    // The registry is global and outlives this test, so the full entry is put back.
    register_patrol();
}

// Each case gives one field a value it must refuse by throwing FieldError. The cases cover wrong
// kinds, a number too large, and records inside a list with a field missing or one too many.
TEST(TypeRegistry, FieldsRefuseDataOfTheWrongShapeWithAMessage) {
    register_patrol();
    const TypeInfo* t = TypeRegistry::global().find("TestPatrol");
    auto made = t->make();
    LoadContext ctx;
    struct Case {
        const char* field;
        Data value;
        const char* message;
    };
    // speed is an int: 2.5 is refused instead of being cut to 2, and 2 to the power 40 is an
    // integer but does not fit. In the last two cases the list itself is right and the error comes
    // from the record within it.
    const Case cases[] = {
        {"speed", Data("fast"), "expected an integer, got a string"},
        {"speed", Data(2.5), "expected an integer, got a number"},
        {"speed", Data(int64_t{1} << 40), "integer out of range"},
        {"range", Data(true), "expected a number, got a boolean"},
        {"stops", Data{{"name", "x"}}, "expected a list, got an object"},
        {"stops", Data::list({Data{{"wait", 1}}}), "missing field \"name\""},
        {"stops", Data::list({Data{{"name", "x"}, {"colour", 1}}}), "unknown field \"colour\""},
    };
    for (const Case& c : cases) {
        try {
            t->field(c.field)->read(*made, c.value, ctx);
            // Reached only when read returns without throwing, which would mean the bad value was
            // accepted.
            ADD_FAILURE() << c.field << " took bad data";
        } catch (const FieldError& e) {
            // Looks for the text anywhere in the message, so the message may say more around it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Conversion goes between integer and number where the value stays the same: 4.0 becomes 4 and 2
// becomes 2.0, but 4.5 is no integer. An integer is taken neither as a boolean nor as text.
TEST(TypeRegistry, OperationArgumentsConvertOnlyWhereNothingIsLost) {
    struct Case {
        Value given;
        ArgKind kind;
        bool ok;
        Value expected;
    };
    const Case cases[] = {
        {Value(4), ArgKind::integer, true, Value(4)},
        {Value(4.0f), ArgKind::integer, true, Value(4)},
        {Value(4.5f), ArgKind::integer, false, Value()},
        {Value(2), ArgKind::number, true, Value(2.0f)},
        {Value(true), ArgKind::boolean, true, Value(true)},
        {Value(1), ArgKind::boolean, false, Value()},
        {Value(std::string("a")), ArgKind::text, true, Value(std::string("a"))},
        {Value(3), ArgKind::text, false, Value()},
        {Value(3), ArgKind::none, true, Value()},  // an argument to a parameterless operation is ignored
    };
    for (const Case& c : cases) {
        Value out;
        EXPECT_EQ(value_to_arg(c.given, c.kind, out), c.ok) << arg_kind_name(c.kind);
        // The output is compared only after a successful conversion; what a refused one leaves in
        // it is not fixed here.
        if (c.ok) {
            EXPECT_EQ(out, c.expected) << arg_kind_name(c.kind);
        }
    }
}

TEST(TypeRegistry, ClassLevelMembersAreReadAndSetThroughData) {
    auto& r = TypeRegistry::global();
    r.add_static("Test.level", &g_level, 0);
    // This member has no storage of its own: its value is worked out at each read. The second
    // function is its reset, empty here because there is nothing to put back.
    r.add_static_reader("Test.ready", [] { return Data(g_level > 2); }, [] {});
    // Searches by exact name and gives null when no member has it. Callers search again for each
    // use instead of keeping the pointer while members are added.
    auto find = [&](const std::string& name) -> const StaticInfo* {
        for (const auto& s : r.statics())
            if (s.name == name) return &s;
        return nullptr;
    };
    ASSERT_NE(find("Test.level"), nullptr);
    LoadContext ctx;
    test::must(find("Test.level")).write(Data(4), ctx);
    EXPECT_EQ(g_level, 4);
    EXPECT_EQ(test::must(find("Test.level")).read(), Data(4));
    // The reader sees the write made through the other member: the level is now 4, and 4 > 2.
    EXPECT_EQ(test::must(find("Test.ready")).read(), Data(true));
    EXPECT_THROW(test::must(find("Test.level")).write(Data("high"), ctx), FieldError);
    // A member that only has a reader refuses every write, even of the right kind.
    EXPECT_THROW(test::must(find("Test.ready")).write(Data(false), ctx), FieldError);
    // The refused write of "high" must leave the earlier 4 in place.
    EXPECT_EQ(g_level, 4);
    // Registering a member of the same name replaces it.
    size_t n = r.statics().size();
    r.add_static("Test.level", &g_level, 0);
    EXPECT_EQ(r.statics().size(), n);
    g_level = 0;
}

// One call puts every class-level member back to the value it was registered with: plain
// members, members only reset (not dumped), and members behind a reader or a view.
TEST(TypeRegistry, ResetStaticsPutsEveryMemberBackToItsRegisteredValue) {
    auto& r = TypeRegistry::global();
    // These are static because the global registry keeps their addresses after the test returns,
    // and because the lambdas below can then use them without a capture.
    static int level = 0;
    static std::string name;
    static const void* live = nullptr;
    static bool view = false;  // stands for the members a dumped view shows
    static int reader_resets = 0;
    r.add_static("Reset.level", &level, 3);
    r.add_static("Reset.name", &name, std::string("first"));
    // Given a function in place of a value: the reset calls it instead of assigning.
    r.add_static("Reset.view", &view, [] { view = false; });
    r.add_static_reset("Reset.live", &live, nullptr);
    r.add_static_reader("Reset.ready", [] { return Data(level > 2); }, [] { ++reader_resets; });
    // Every member is moved off its registered value first, so the checks below can pass only if
    // the reset really ran.
    level = 9;
    name = "changed";
    live = &level;
    view = true;
    r.reset_statics();
    EXPECT_EQ(level, 3);
    EXPECT_EQ(name, "first");
    EXPECT_EQ(live, nullptr);
    EXPECT_FALSE(view);
    EXPECT_EQ(reader_resets, 1);
    // Registered again with another value: that one holds, and the reset runs once.
    r.add_static("Reset.level", &level, 5);
    // Replaces the earlier reader together with its reset function. Were both kept, the count
    // would go from 1 to 3 below instead of to 2.
    r.add_static_reader("Reset.ready", [] { return Data(level > 2); }, [] { ++reader_resets; });
    r.reset_statics();
    EXPECT_EQ(level, 5);
    EXPECT_EQ(reader_resets, 2);
    bool dumped_live = false;
    for (const auto& s : r.statics()) dumped_live |= s.name == "Reset.live";
    EXPECT_FALSE(dumped_live) << "a member only reset is not dumped";
}

}  // namespace
}  // namespace cs
