#pragma once
// The shooting of a two-player archer (the archer core's), riding on the CharacterMultiplayer
// beside it; its arrows sound their first hit on the other side's units.

#include "game/shared/archer_core.h"

namespace cs {

class ArcherMultiplayer : public ArcherCore {
public:
    std::string validate() const override;

    // Spawns the arrow at the bow with `rotation`.
    void CmdShoot(Quat rotation);
    void RpcAssignArrow(const ObjectRef& a) { newArrow = a; }

protected:
    void release_arrow() override;
    bool aim_point(Vec3& at) const override;
};

}  // namespace cs
