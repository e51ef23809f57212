// Saved progress as the dump and the scenarios see it: three class-level members that read the
// shared object and write through its properties, so a change is saved at once.

#include <gtest/gtest.h>

#include "engine/core/type_registry.h"
#include "engine/platform/key_value_store.h"
#include "game/game_types.h"
#include "game/levels/preferences.h"
#include "support/temp_dir.h"

namespace cs {
namespace {

const StaticInfo* member(const std::string& name) {
    for (const auto& s : TypeRegistry::global().statics())
        if (s.name == name) return &s;
    return nullptr;
}

TEST(SavedProgressMembers, ADumpShowsThemAndASetSavesAtOnce) {
    register_game_types();
    reset_game_state();
    cs::testing::TempDir dir;
    KeyValueStore::set_device_directory(dir.path());
    const StaticInfo* level = member("Preferences.Level");
    const StaticInfo* unlock = member("Preferences.LevelUnlock");
    const StaticInfo* tutorial = member("Preferences.Tutorial");
    ASSERT_TRUE(level && unlock && tutorial);
    // Before the first use nothing is read: the dump shows null.
    EXPECT_TRUE(unlock->read().is_null());

    unlock->write(7);
    tutorial->write(1);
    EXPECT_EQ(unlock->read(), 7);
    EXPECT_EQ(level->read(), 0);
    EXPECT_EQ(tutorial->read(), 1);
    // A restart reads what the set wrote.
    Preferences::drop_instance();
    KeyValueStore::set_device_directory(dir.path());
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 7);
    EXPECT_EQ(Preferences::Instance().Tutorial(), 1);
    // A value that is not a whole number is refused and changes nothing.
    EXPECT_THROW(level->write("two"), FieldError);
    EXPECT_EQ(Preferences::Instance().Level(), 0);

    reset_game_state();
    KeyValueStore::set_device_directory({});
}

}  // namespace
}  // namespace cs
