#pragma once
// The visible shooting of an archer unit of the single-player battle (the archer core's), riding
// on the Character beside it; each arrow knows its owner.

#include "game/shared/archer_core.h"

namespace cs {

class archer : public ArcherCore {
public:
    std::string validate() const override;

protected:
    void release_arrow() override;
    bool aim_point(Vec3& at) const override;
};

}  // namespace cs
