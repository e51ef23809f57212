/*
 * Exercises the world from outside: the order of hooks within a frame, deferred removal, look-ups,
 * travel bounds for tags, spawning, parenting, scene loads and services. Most tests build a few
 * objects in a world of their own, call step to run whole frames, and then read a trace to which
 * recorder components add "label:hook" entries. That trace is shared, so it is cleared before each
 * test, and some tests clear it again to look at later frames alone. Other tests check handles,
 * positions or counts directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "support/recorder.h"
#include "support/must.h"

namespace cs {
namespace {

using test::EarlyRecorder;
using test::Recorder;
using test::trace;

// The test framework makes a new fixture for each test, so each one starts with an empty world.
// The trace and the log live outside it and have to be cleared by hand.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::register_test_types();
        trace().clear();
        Log::clear();
    }
    // Uses the label twice, as the object's name and as the component's trace label, so the same
    // text serves for world look-ups and for hooks_of. The object itself is reached through
    // object() on the result.
    template <class T = Recorder>
    T* recorder(const std::string& label, SceneObject* parent = nullptr) {
        SceneObject* o = world.create(label, parent);
        return o->add_component<T>(label);
    }
    // Matches the label with its colon, so "a" does not pick up entries of "a2". From "r:awake" it
    // keeps "awake", in the order the hooks ran.
    std::vector<std::string> hooks_of(const std::string& label) {
        std::vector<std::string> out;
        for (auto& t : trace())
            if (t.rfind(label + ":", 0) == 0) out.push_back(t.substr(label.size() + 1));
        return out;
    }
    // Turns the order of events into numbers to compare. It finds the first match only; a missing
    // entry fails the test and gives the trace's length, which is later than any real entry.
    size_t index_of(const std::string& entry) {
        auto it = std::find(trace().begin(), trace().end(), entry);
        EXPECT_NE(it, trace().end()) << entry;
        return static_cast<size_t>(it - trace().begin());
    }
    World world;
};

// Traces nothing before the wait, so its single entry marks the point in the frame at which
// routines are resumed.
Routine mark_after_frame(std::string label) {  // by value: the routine outlives the call
    co_await next_frame();
    trace().push_back(label + ":routine");
}

TEST_F(WorldTest, FrameRunsStartsFirstByStartOrderThenUpdatesRoutinesAndLateWork) {
    auto* a = recorder("a");
    recorder<EarlyRecorder>("early");
    a->start_routine(mark_after_frame("a"));
    // Drops what was traced while setting up, leaving the entries of one frame.
    trace().clear();
    world.step(0.1f);
    // Starts: lower start order first although created later; then per-frame work.
    EXPECT_LT(index_of("early:start"), index_of("a:start"));
    // Compares across the two objects: all starts come before the first update, not just each
    // object's own start before its own update.
    EXPECT_LT(index_of("a:start"), index_of("early:update"));
    EXPECT_LT(index_of("a:start"), index_of("a:update"));
    // Routines run after every update and before late work.
    EXPECT_LT(index_of("a:update"), index_of("a:routine"));
    EXPECT_LT(index_of("early:update"), index_of("a:routine"));
    EXPECT_LT(index_of("a:routine"), index_of("a:late"));
    // Checks both late hooks, as the routine must come before the whole late pass and not only
    // before that of its own object.
    EXPECT_LT(index_of("a:routine"), index_of("early:late"));
}

TEST_F(WorldTest, SpawnedDuringFrameStartsNextFrame) {
    struct Spawner : Behaviour {
        void update() override {
            // Spawns once only; without the flag each frame would add another child with the same
            // label and its hooks would mix in.
            if (done) return;
            done = true;
            world().create("child")->add_component<Recorder>("child");
        }
        bool done = false;
    };
    world.create("spawner")->add_component<Spawner>();
    world.step(0.1f);
    // Awake and enable run in the frame that made the child, while start, update and late wait for
    // the next one.
    EXPECT_EQ(hooks_of("child"), (std::vector<std::string>{"awake", "enable"}));
    world.step(0.1f);
    // The trace was not cleared in between, so this is the full list over both frames, with awake
    // and enable still there only once.
    EXPECT_EQ(hooks_of("child"), (std::vector<std::string>{"awake", "enable", "start", "update", "late"}));
}

// The per-frame passes keep creation order, then component order, however objects and
// components came: spawned copies, objects made by code, a component given to an object that
// had been running, a behaviour that leaves a pass, a removed object.
TEST_F(WorldTest, UpdatesRunInCreationThenComponentOrderAsObjectsComeAndGo) {
    struct Quiet : Behaviour {};  // leaves the update pass on its first call
    // Collects the labels of entries ending in ":update", which is 7 characters long, so
    // "a2:update" gives "a2". It also clears the trace, so each call covers only the steps since
    // the last one.
    auto updates = [&] {
        std::vector<std::string> out;
        for (auto& t : trace())
            if (t.size() > 7 && t.compare(t.size() - 7, 7, ":update") == 0) out.push_back(t.substr(0, t.size() - 7));
        trace().clear();
        return out;
    };
    using Names = std::vector<std::string>;
    // The template's own recorder must not update: "copy" is absent from the lists until the
    // template is spawned.
    SceneObject* proto = world.create_template("Unit");
    proto->add_component<Recorder>("copy");
    SceneObject* a = world.create("a");
    a->add_component<Recorder>("a");
    a->add_component<Quiet>();
    recorder("b");
    world.step(0.1f);
    EXPECT_EQ(updates(), (Names{"a", "b"}));

    recorder("c")->object().add_component<Quiet>();
    world.step(0.1f);
    EXPECT_EQ(updates(), (Names{"a", "b", "c"}));
    world.step(0.1f);  // the quiet one on "c" left the pass
    EXPECT_EQ(updates(), (Names{"a", "b", "c"}));

    // The newest component so far, but on the oldest object: object order decides first, then the
    // order of components on it.
    a->add_component<Recorder>("a2");  // at its object's place, not last
    world.step(0.1f);
    EXPECT_EQ(updates(), (Names{"a", "a2", "b", "c"}));

    world.spawn(*proto, {}, Quat::identity());
    recorder("d")->object().add_component<Recorder>("d2");
    world.step(0.1f);
    EXPECT_EQ(updates(), (Names{"a", "a2", "b", "c", "copy", "d", "d2"}));

    // Only marks b for removal. It still updates in the coming frame and is missing from the one
    // after.
    world.destroy(world.find("b"));
    world.step(0.1f);
    EXPECT_EQ(updates(), (Names{"a", "a2", "b", "c", "copy", "d", "d2"})) << "gone at the end of the frame";
    // Added after b is gone, to show that a new object goes to the end and does not take the place
    // that was freed.
    recorder("e");
    world.step(0.1f);
    EXPECT_EQ(updates(), (Names{"a", "a2", "c", "copy", "d", "d2", "e"}));
}

TEST_F(WorldTest, DisabledBehaviourStartsTheFrameAfterItIsEnabled) {
    auto* r = recorder("r");
    // The recorder was awake and enabled from the moment it was added, so disabling it before any
    // frame traces "disable" but must not use up its start.
    r->set_enabled(false);
    world.step(0.1f);
    world.step(0.1f);
    EXPECT_EQ(hooks_of("r"), (std::vector<std::string>{"awake", "enable", "disable"}));
    trace().clear();
    r->set_enabled(true);
    world.step(0.1f);
    // Start had been held back and now runs ahead of the first update. Awake is not repeated, as
    // it belongs to the component's first showing.
    EXPECT_EQ(hooks_of("r"), (std::vector<std::string>{"enable", "start", "update", "late"}));
}

TEST_F(WorldTest, HiddenObjectAwakesWhenFirstShown) {
    SceneObject* parent = world.create("parent");
    parent->set_active(false);
    // The object itself was never switched off; it is hidden through its parent alone, and that is
    // enough to hold back even awake.
    auto* r = recorder("r", parent);
    world.step(0.1f);
    EXPECT_TRUE(hooks_of("r").empty());
    parent->set_active(true);
    world.step(0.1f);
    // Showing the parent brings the child's whole sequence, from awake through to late, within a
    // single step.
    EXPECT_EQ(hooks_of("r"), (std::vector<std::string>{"awake", "enable", "start", "update", "late"}));
    EXPECT_TRUE(r->started());
}

TEST_F(WorldTest, DestructionIsDeferredToTheEndOfTheFrame) {
    struct Killer : Behaviour {
        void update() override {
            // Once the victim is gone the look-up gives an empty reference and the body is
            // skipped, so the flag keeps what it recorded in the frame of the destruction.
            if (ObjectRef v = world().find("victim")) {
                world().destroy(v);
                found_after_destroy = world().find("victim").exists() && v.exists();
            }
        }
        bool found_after_destroy = false;
    };
    recorder("victim");
    world.step(0.1f);
    auto* k = world.create("killer")->add_component<Killer>();
    // Taken while the victim still exists, so that the handle can be asked about it after the
    // removal.
    ObjectRef victim = world.find("victim");
    world.step(0.1f);  // the killer starts
    world.step(0.1f);  // and destroys
    EXPECT_TRUE(k->found_after_destroy);
    EXPECT_FALSE(victim.exists());
    EXPECT_FALSE(world.find("victim").exists());
    auto hooks = hooks_of("victim");
    ASSERT_GE(hooks.size(), 2u);
    // Removal disables the behaviour first and destroys it last. Only the end of the list is
    // checked, as the number of earlier frames does not matter here.
    EXPECT_EQ(hooks[hooks.size() - 2], "disable");
    EXPECT_EQ(hooks.back(), "destroy");
}

TEST_F(WorldTest, DestroyingAParentTakesItsChildrenAndEndsTheirRoutines) {
    SceneObject* parent = world.create("parent");
    auto* child = recorder("child", parent);
    child->start_routine(mark_after_frame("child"));
    // Holds the handle and not the component pointer, since the component will be gone when it is
    // checked.
    ObjectRef child_ref = child->object_ref();
    // Names the parent only; the child and its routine have to go with it.
    world.destroy(parent);
    world.step(0.1f);  // removed at the end of this frame: the routine was due and still ran
    EXPECT_FALSE(child_ref.exists());
    EXPECT_EQ(world.routine_count(), 0u);
    // A handle to a removed object stays safe even when its slot is reused.
    world.create("reuse");
    EXPECT_FALSE(child_ref.exists());
}

TEST_F(WorldTest, LookUpsFindOnlyShownObjectsInCreationOrder) {
    SceneObject* a = world.create("unit");
    a->set_tag("Enemy");
    SceneObject* hidden_parent = world.create("group");
    SceneObject* b = world.create("unit", hidden_parent);
    b->set_tag("Enemy");
    SceneObject* c = world.create("other");
    c->set_tag("Enemy");
    // Hides b without touching its own flag, so the look-ups must go by whether an object is
    // really shown.
    hidden_parent->set_active(false);

    auto all = world.find_all_with_tag("Enemy");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].get(), a);
    EXPECT_EQ(all[1].get(), c);
    // A slash leads from parent to child. The path is right, but nothing on it is shown.
    EXPECT_EQ(world.find("group/unit").get(), nullptr);

    a->set_active(false);
    // Both objects named "unit" are hidden now, one by itself and one through its parent.
    EXPECT_EQ(world.find("unit").get(), nullptr);
    EXPECT_EQ(world.find_with_tag("Enemy").get(), c);
    hidden_parent->set_active(true);
    // b is found by its plain name as well as by its path, although it is not a root object.
    EXPECT_EQ(world.find("unit").get(), b);
    EXPECT_EQ(world.find("group/unit").get(), b);
    // Re-tagging keeps creation order.
    a->set_active(true);
    a->set_tag("Knight");
    // a is now the last to have received the tag, yet must be listed first: its creation counts,
    // not the time of tagging.
    a->set_tag("Enemy");
    all = world.find_all_with_tag("Enemy");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].get(), a);
}

TEST_F(WorldTest, FindsBehavioursByTypeOnShownObjects) {
    auto* r1 = recorder("r1");
    auto* r2 = recorder("r2");
    r1->object().set_active(false);
    // r1 was created first, so getting r2 shows that the hidden object is passed over.
    EXPECT_EQ(world.find_first<Recorder>(), r2);
    EXPECT_EQ(world.find_all<Recorder>().size(), 1u);
}

// The bound on how far a tag's members went since a mark: the sum over frames of the furthest
// move in each (the mark's own frame counted whole), and no bound at all once a member was moved
// through its parent, shown, hidden or retagged, or one came.
// A service is made once and then found; a service set in its place later is found from then on,
// by both look-ups, also for a type already looked up.
TEST(WorldServices, MadeOnceAndReplacedBySetOnes) {
    // The world makes a service itself, handing over a reference to itself, hence this
    // constructor.
    struct Counter : Service {
        explicit Counter(World&) {}
        int id = 0;
    };
    World w;
    // find_service only looks: it gives null here, where service() makes one.
    EXPECT_EQ(w.find_service<Counter>(), nullptr);
    Counter& made = w.service<Counter>();
    made.id = 1;
    EXPECT_EQ(&w.service<Counter>(), &made);
    EXPECT_EQ(w.find_service<Counter>(), &made);
    // Built outside the world and then moved in, so the world owns it from the next call on.
    auto replacement = std::make_unique<Counter>(w);
    replacement->id = 2;
    w.set_service<Counter>(std::move(replacement));
    EXPECT_EQ(w.service<Counter>().id, 2);
    ASSERT_NE(w.find_service<Counter>(), nullptr);
    EXPECT_EQ(w.find_service<Counter>()->id, 2);
    // The replaced service is still counted beside the new one, so replacing does not shorten the
    // list.
    EXPECT_EQ(w.services().size(), 2u);  // the first stays, no longer found
}

TEST_F(WorldTest, TagTravelBoundsHowFarMembersWent) {
    using Change = std::function<void(World& w, SceneObject& a, SceneObject& b, SceneObject& holder)>;
    // One row of the table. Change receives the world, a, b and holder; the child is reached
    // through holder. An empty before means there is nothing to do ahead of the mark.
    struct Case {
        const char* what;
        Change change;
        double bound;      // infinity: no bound
        Change before{};   // done before the mark, when given
    };
    const double none = std::numeric_limits<double>::infinity();
    // Before each change, in the mark's frame and before the mark, b has gone 1.
    const std::vector<Case> cases = {
        {"no move", [](World&, SceneObject&, SceneObject&, SceneObject&) {}, 1},
        {"the same place again", [](World&, SceneObject& a, SceneObject&, SceneObject&) { a.set_position({1, 0, 0}); }, 1},
        {"two moves in the mark's frame: the further",
         [](World&, SceneObject& a, SceneObject& b, SceneObject&) {
             // a goes 3 and b goes from 1 to 6, which is 5. With b's earlier move of 1 in the same
             // frame the bound is still 5: the furthest move counts and moves within a frame are
             // not added up.
             a.set_position({1, 0, 3});
             b.set_position({0, 0, 6});
         },
         5},
        {"one member over two frames: the frames' sum",
         [](World& w, SceneObject& a, SceneObject&, SceneObject&) {
             // In the mark's frame a goes 0.5, less than the 1 that b went, so that frame counts
             // 1. In the next frame a goes 2, and 1 + 2 gives 3.
             a.set_position({1, 0, 0.5f});
             w.step(0.1f);
             a.set_position({1, 0, 2.5f});
         },
         3},
        {"a turn alone", [](World&, SceneObject& a, SceneObject&, SceneObject&) { a.set_rotation(Quat::euler(0, 90, 0)); }, 1},
        {"moved with its parent", [](World&, SceneObject&, SceneObject&, SceneObject& h) { h.set_position({0, 0, 1}); }, none},
        {"a member under a parent moved by itself: its distance in the world",
         [](World&, SceneObject&, SceneObject&, SceneObject& h) { h.children().front()->set_position({0, 0, 3}); }, 3},
        {"a member under a parent moved by itself, then with its parent before anything read it",
         [](World&, SceneObject&, SceneObject&, SceneObject& h) {
             // The child's own move would give a bound of 3. The parent's move after it must still
             // remove the bound, even though nobody read the child's position in between.
             h.children().front()->set_position({0, 0, 3});
             h.set_position({0, 0, 1});
         },
         none},
        {"hidden", [](World&, SceneObject& a, SceneObject&, SceneObject&) { a.set_active(false); }, none},
        {"retagged", [](World&, SceneObject& a, SceneObject&, SceneObject&) { a.set_tag("Other"); }, none},
        {"a new member", [](World& w, SceneObject&, SceneObject&, SceneObject&) { w.create("c")->set_tag("Unit"); }, none},
        // The parent had moved before the mark: a move tells again what was read since, and
        // what came under it since.
        {"moved with its parent again after its place was read",
         [](World&, SceneObject&, SceneObject&, SceneObject& h) { h.set_position({0, 0, 2}); }, none,
         [](World&, SceneObject&, SceneObject&, SceneObject& h) {
             // The first parent move falls before the mark, and reading the child's place
             // afterwards brings it up to date. The second move must be noticed afresh and not be
             // taken as already told.
             h.set_position({0, 0, 1});
             (void)h.children().front()->position();
         }},
        {"a member come under the moved parent, moved with it",
         [](World&, SceneObject&, SceneObject&, SceneObject& h) { h.set_position({0, 0, 2}); }, none,
         [](World& w, SceneObject&, SceneObject&, SceneObject& h) {
             // The new member arrives before the mark, so its coming does not remove the bound by
             // itself; only the parent's later move does.
             h.set_position({0, 0, 1});
             w.create("new", &h)->set_tag("Unit");
         }},
    };
    for (const Case& c : cases) {
        // A new world for each row keeps one case's moves and tags out of the next.
        World w;
        SceneObject* a = w.create("a");
        SceneObject* b = w.create("b");
        SceneObject* holder = w.create("holder");
        SceneObject* child = w.create("child", holder);
        // holder stays untagged, so its own moves do not count as a member's; they matter only
        // through the child below it.
        for (SceneObject* o : {a, b, child}) o->set_tag("Unit");
        a->set_position({1, 0, 0});
        b->set_position({0, 0, 2});
        // Ends the frame in which the objects were placed, so those first moves are not part of
        // the mark's frame.
        w.step(0.1f);
        // b goes from 2 to 1. This happens before the mark but in its frame, which is counted
        // whole, so a change that moves nothing still gives 1.
        b->set_position({0, 0, 1});
        if (c.before) c.before(w, *a, *b, *holder);
        const uint32_t tag = w.tag_id("Unit");
        const World::TagTravel mark = w.travel_mark(tag);
        c.change(w, *a, *b, *holder);
        const double since = w.travel_since(tag, mark);
        // Infinity needs its own check: the difference of two infinities is not a number, and
        // EXPECT_NEAR would fail on it.
        if (std::isinf(c.bound)) EXPECT_TRUE(std::isinf(since)) << c.what;
        else EXPECT_NEAR(since, c.bound, 1e-5) << c.what;
    }
}

TEST_F(WorldTest, SpawnCopiesTheTreeAndRepointsInnerReferences) {
    SceneObject* proto = world.create_template("Unit");
    SceneObject* health = world.create_inert("Health", proto);
    health->set_local_position({0, 2, 0});
    auto* rec = health->add_component<Recorder>("bar");
    auto* holder = proto->add_component<test::Holder>();
    SceneObject* outside = world.create("outside");
    // The references cover the cases a copy has to tell apart: an object inside the tree, a
    // component inside it, an object outside, and the root of the tree itself.
    holder->target = health->ref();
    holder->recorder = Ref<Recorder>(health->ref(), rec);
    holder->list = {outside->ref(), proto->ref()};
    holder->speed = 4;
    EXPECT_EQ(world.find("Health").get(), nullptr) << "templates are never found";

    SceneObject* copy = world.spawn(*proto, {10, 0, 0}, Quat::euler(0, 90, 0));
    auto* h = copy->get_component<test::Holder>();
    SceneObject* copied_health = copy->child("Health");
    ASSERT_NE(copied_health, nullptr);
    EXPECT_EQ(h->target.get(), copied_health);
    // The component reference must lead to the recorder on the copied child, not to the one left
    // in the template.
    EXPECT_EQ(h->recorder.get(), copied_health->get_component<Recorder>());
    EXPECT_EQ(h->list[0].get(), outside) << "a reference outside the copy stays";
    EXPECT_EQ(h->list[1].get(), copy);
    EXPECT_FLOAT_EQ(h->speed, 4);
    EXPECT_EQ(test::must(copied_health->get_component<Recorder>()).label, "bar");
    // Health sits 2 straight above the root, on the axis of the turn, so the 90 degrees do not
    // shift it: it ends up at x 10 and y 2.
    EXPECT_NEAR(copied_health->position().x, 10, 1e-5);
    EXPECT_NEAR(copied_health->position().y, 2, 1e-5);
    // The template's recorder carries the same label, so a single awake and enable also shows that
    // the template's own component ran no hooks.
    EXPECT_EQ(hooks_of("bar"), (std::vector<std::string>{"awake", "enable"}));
}

TEST_F(WorldTest, SetParentKeepsWorldPoseOrLocalValues) {
    SceneObject* p = world.create("p");
    p->set_position({10, 0, 0});
    p->set_rotation(Quat::euler(0, 90, 0));
    SceneObject* a = world.create("a");
    a->set_position({10, 0, 5});
    // With true the place in the world is kept and the local values are worked out anew: a stays 5
    // along z from p, which is -5 on p's turned x axis.
    a->set_parent(p, true);
    EXPECT_NEAR(a->position().z, 5, 1e-4);
    EXPECT_NEAR(a->local_position().x, -5, 1e-4) << "p's forward is +x: +z in the world is p's left";
    SceneObject* b = world.create("b");
    b->set_local_position({0, 0, 1});
    // With false the local values are kept and the place in the world changes: 1 along p's
    // forward, which points to +x, moves b to x 11.
    b->set_parent(p, false);
    EXPECT_NEAR(b->position().x, 11, 1e-4);
    EXPECT_EQ(p->child("a"), a);
    EXPECT_EQ(p->child("missing"), nullptr);
}

TEST_F(WorldTest, KeptObjectSurvivesASceneLoad) {
    // Offers two scenes, "A" and "B", and loads either by creating the single object "fresh". An
    // index outside the two gives an empty name, and an unknown name gives -1.
    struct OneScene : SceneSource {
        bool load_scene(World& w, const std::string&) override {
            w.create("fresh");
            return true;
        }
        int scene_count() const override { return 2; }
        std::string scene_name(int i) const override { return i == 0 ? "A" : i == 1 ? "B" : ""; }
        int scene_index(const std::string& n) const override { return n == "A" ? 0 : n == "B" ? 1 : -1; }
        ObjectRef find_template(World&, const std::string&) override { return {}; }
    } source;
    world.set_scene_source(&source);
    SceneObject* kept = world.create("kept");
    world.keep_across_loads(*kept);
    world.create("gone");
    // Asks for the scene by number; 1 is "B", as the checks at the end confirm by name and by
    // index.
    world.load_scene(1);
    EXPECT_TRUE(world.find("gone").exists()) << "the load waits for the end of the frame";
    world.step(0.1f);
    EXPECT_TRUE(world.find("kept").exists());
    EXPECT_FALSE(world.find("gone").exists());
    EXPECT_TRUE(world.find("fresh").exists());
    EXPECT_EQ(world.scene_name(), "B");
    EXPECT_EQ(world.scene_index(), 1);
}

// Every service hears once that a scene is loaded: those made before or while it loads with the
// others, one made later in the scene on creation; and each again at the next load.
TEST_F(WorldTest, AServiceMadeAfterTheSceneLoadedNoticeStillGetsIt) {
    // Counts its notices, so a notice that is missed and one that comes twice both show up as a
    // wrong number.
    struct Counting : Service {
        explicit Counting(World&) {}
        int notices = 0;
        void scene_loaded() override { ++notices; }
    };
    // Separate types though they behave alike, because the world keeps one service to be found for
    // each type.
    struct Late : Counting {
        using Counting::Counting;
    };
    struct DuringLoad : Counting {
        using Counting::Counting;
    };
    struct OneScene : SceneSource {
        bool load_scene(World& w, const std::string&) override {
            // Makes the service in the middle of a load, when the scene is not yet reported as
            // loaded. It must get one notice, not one for being made and another with the rest.
            w.service<DuringLoad>();
            return true;
        }
        int scene_count() const override { return 1; }
        std::string scene_name(int i) const override { return i == 0 ? "A" : ""; }
        int scene_index(const std::string& n) const override { return n == "A" ? 0 : -1; }
        ObjectRef find_template(World&, const std::string&) override { return {}; }
    } source;
    world.set_scene_source(&source);
    Counting& early = world.service<Counting>();
    EXPECT_EQ(early.notices, 0) << "no scene yet";
    ASSERT_TRUE(world.load_scene_now("A"));
    world.step(0.1f);
    // Created a whole frame after the load, so its only notice can come from its creation.
    Late& late = world.service<Late>();
    EXPECT_EQ(early.notices, 1);
    EXPECT_EQ(world.service<DuringLoad>().notices, 1);
    EXPECT_EQ(late.notices, 1);
    ASSERT_TRUE(world.load_scene_now("A"));
    // Checked without a step in between: load_scene_now has told every service by the time it
    // returns. Late is now told along with the others, so its count goes from 1 to 2 and not
    // further.
    EXPECT_EQ(early.notices, 2);
    EXPECT_EQ(late.notices, 2);
    EXPECT_EQ(world.service<DuringLoad>().notices, 2);
}

}  // namespace
}  // namespace cs
