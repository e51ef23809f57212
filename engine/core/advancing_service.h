#pragma once
// The shape of a service that advances every enabled component of one type once a frame, in game
// time, after per-frame work: animators, particle effects. T provides advance(float dt).

#include "engine/core/world.h"

namespace cs {

template <class T>
class AdvancingService : public Service {
public:
    explicit AdvancingService(World& world) : world_(world) {}
    void frame_update(float dt) override {
        for (T* c : world_.find_all<T>())
            if (c->enabled()) c->advance(dt);
    }

private:
    World& world_;
};

}  // namespace cs
