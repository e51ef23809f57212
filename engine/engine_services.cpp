/*
 * Asks the world for each service by type and ignores the result; frame order follows creation
 * order, so moving a line changes the frame.
 */
#include "engine/engine_services.h"

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/effects/particle_effect.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/platform/application.h"
#include "engine/ui/gui.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_events.h"

namespace cs {

void make_engine_services(World& world) {
    world.service<Input>();
    world.service<UiEvents>();
    world.service<TextFieldFocus>();
    world.service<Gui>();
    world.service<Physics>();
    world.service<Navigation>();
    world.service<AnimationService>();
    // ParticleEffect::awake() requests this service too; asking here first fixes its place after
    // animation.
    world.service<EffectsService>();
    world.service<Application>();
}

}  // namespace cs
