#pragma once
// A tag's number in the world, kept between frames: looking it up hashes the name, and a unit
// asks for its enemies' tag every frame. It is looked up again only when the name changes.

#include <cstdint>
#include <string>

#include "engine/core/world.h"

namespace cs {

class KnownTag {
public:
    uint32_t id(World& world, const std::string& name) {
        if (!known_ || name != name_) {
            known_ = true;
            name_ = name;
            id_ = world.tag_id(name);
        }
        return id_;
    }

private:
    std::string name_;
    uint32_t id_ = 0;
    bool known_ = false;
};

}  // namespace cs
