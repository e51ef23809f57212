/*
 * An object created by name is found again as the same pointer.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace cs {
TEST(World, CreatesAndFinds) {
    World w;
    auto* o = w.create("a");
    EXPECT_TRUE(w.find("a").exists());
    EXPECT_EQ(w.find("a").get(), o);
}
}  // namespace cs
