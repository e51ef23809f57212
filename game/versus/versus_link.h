#pragma once
// What the two-player behaviours tell a battle carried between two games, and ask of it. With
// no link (one device) every operation runs locally as it always does. On the host the link
// hears of what happened (effects, deaths, the end) to pass it on; on the joining game the
// side's orders go to the host instead of running, and the host alone decides the battle.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace cs {

class SceneObject;

class VersusLink {
public:
    virtual ~VersusLink() = default;

    // The link of the running battle, or nullptr (one device).
    static VersusLink* active;

    // ---- what the battle asks ----
    // This game only shows the battle: the side's orders are sent to the host.
    virtual bool remote() const = 0;
    // Both sides are there (connected and in the battle); the battle waits otherwise.
    virtual bool both_sides_present() const = 0;

    // ---- orders of the joining game's side, sent to the host ----
    virtual void send_deploy(Vec3 point, int unit) = 0;
    virtual void send_bomb(Vec3 point) = 0;
    virtual void send_move(const std::vector<SceneObject*>& units, Vec3 point) = 0;
    virtual void send_modes() = 0;

    // ---- what happened on the host, passed on ----
    enum class Effect { new_unit, explosion, death, arrow_hit };
    virtual void effect(Effect kind, int side, int unit_type, Vec3 position) = 0;
    // A unit died (its tag and kind, where it stood): a kill report and its death effect.
    virtual void unit_died(const std::string& tag, const std::string& unitType, Vec3 position) = 0;
    virtual void battle_ended(float player1Castle, float player2Castle, float duration, int player1kills,
                              int player2kills) = 0;
};

}  // namespace cs
