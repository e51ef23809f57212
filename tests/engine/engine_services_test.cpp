// The engine's services are made in one order whatever the scene holds, and the frame calls
// them in that order.

#include <gtest/gtest.h>

#include <typeindex>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/effects/particle_effect.h"
#include "engine/engine_services.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/platform/application.h"
#include "engine/ui/gui.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_events.h"

namespace cs {
namespace {

TEST(EngineServices, AreMadeInOneFixedOrderBeforeAnySceneAsksForThem) {
    World world;
    make_engine_services(world);
    std::vector<std::type_index> made;
    for (const auto& s : world.services()) made.push_back(typeid(*s));
    // Input takes the frame's events first; the interface reads them next, then the focused text
    // field takes the typed text (after the press that may have moved the focus).
    const std::vector<std::type_index> expected = {typeid(Input),          typeid(UiEvents),    typeid(TextFieldFocus),
                                                   typeid(Gui),            typeid(Physics),     typeid(Navigation),
                                                   typeid(AnimationService), typeid(EffectsService), typeid(Application)};
    EXPECT_EQ(made, expected);
    EXPECT_NE(world.find_service<Physics>(), nullptr) << "a scene without bodies still has physics";
}

}  // namespace
}  // namespace cs
