#pragma once
// The physics world's broadphase: Bullet's two-tree broadphase, minus the pair searches that can
// only find pairs the collision filter throws away.
//
// Objects that do not simulate (static ones, and the kinematic solids that follow their
// transforms: every unit's capsule) are filtered so that they never pair with each other. The
// plain broadphase still searches both trees for every one of them that moves, and in a packed
// battle that search, which finds only unit-against-unit overlaps, is most of the physics cost.
// Here such a "passive" object that moves is matched against the few objects that can pair with
// it (dynamic bodies) only, through a small tree of their own. Everything else (the trees and
// their order, ray and box queries, the pairs that do form) is exactly as in the plain
// broadphase.

#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace cs {

class FilteredBroadphase : public btDbvtBroadphase {
public:
    FilteredBroadphase() = default;
    ~FilteredBroadphase();
    FilteredBroadphase(const FilteredBroadphase&) = delete;
    FilteredBroadphase& operator=(const FilteredBroadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;

    // How many objects can pair with passive ones (for tests).
    size_t active_count() const { return active_.size(); }

private:
    struct Active {
        btDbvtProxy* proxy;
        btDbvtNode* node;  // in active_tree_
    };
    static bool passive(const btBroadphaseProxy& p);
    // Pairs of a passive proxy with the active ones its leaf overlaps.
    void pair_with_actives(btDbvtProxy& proxy);
    // The active tree holds each active proxy's leaf volume of the main trees.
    void sync_active(Active& a);

    btDbvt active_tree_;
    std::vector<Active> active_;
};

}  // namespace cs
