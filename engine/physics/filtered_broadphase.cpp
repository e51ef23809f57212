#include "engine/physics/filtered_broadphase.h"

#include <algorithm>

namespace cs {

namespace {

// How much further than its box the leaf of a moving passive proxy reaches (in metres).
constexpr btScalar kPassiveMargin = 0.3f;

bool same_volume(const btDbvtVolume& a, const btDbvtVolume& b) { return a.Mins() == b.Mins() && a.Maxs() == b.Maxs(); }

// Leaves of the active tree are active proxies; each becomes a pair candidate of `proxy`.
struct PairWith : btDbvt::ICollide {
    btDbvtProxy* proxy;
    btOverlappingPairCache* pairs;
    int found = 0;
    PairWith(btDbvtProxy* p, btOverlappingPairCache* c) : proxy(p), pairs(c) {}
    void Process(const btDbvtNode* leaf) override {
        auto* other = static_cast<btDbvtProxy*>(leaf->data);
        if (other == proxy) return;
        // Each pair in the order of the proxies' numbers, as the plain broadphase gives it.
        btDbvtProxy* a = proxy;
        btDbvtProxy* b = other;
        if (a->m_uniqueId > b->m_uniqueId) std::swap(a, b);
        pairs->addOverlappingPair(a, b);
        ++found;
    }
};

}  // namespace

FilteredBroadphase::~FilteredBroadphase() { active_tree_.clear(); }

bool FilteredBroadphase::passive(const btBroadphaseProxy& p) {
    // Two such proxies never pass the filter test (group of one against mask of the other).
    return p.m_collisionFilterGroup == btBroadphaseProxy::StaticFilter &&
           (p.m_collisionFilterMask & btBroadphaseProxy::StaticFilter) == 0;
}

void FilteredBroadphase::pair_with_actives(btDbvtProxy& proxy) {
    if (active_.empty()) return;
    PairWith collider(&proxy, m_paircache);
    active_tree_.collideTV(active_tree_.m_root, proxy.leaf->volume, collider);
    m_newpairs += collider.found;
}

void FilteredBroadphase::sync_active(Active& a) {
    btDbvtVolume v = a.proxy->leaf->volume;
    if (!same_volume(a.node->volume, v)) active_tree_.update(a.node, v);
}

btBroadphaseProxy* FilteredBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                   int shapeType, void* userPtr, int collisionFilterGroup,
                                                   int collisionFilterMask, btDispatcher* dispatcher) {
    btBroadphaseProxy probe(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    if (!passive(probe)) {
        auto* p = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(
            aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
        active_.push_back({p, active_tree_.insert(p->leaf->volume, p)});
        return p;
    }
    // The plain search would meet passive proxies only; the active ones are looked up instead.
    const bool deferred = m_deferedcollide;
    m_deferedcollide = true;
    auto* p = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(
        aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
    m_deferedcollide = deferred;
    if (!deferred) pair_with_actives(*p);
    return p;
}

void FilteredBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto it = std::find_if(active_.begin(), active_.end(), [&](const Active& a) { return a.proxy == proxy; });
    if (it != active_.end()) {
        active_tree_.remove(it->node);
        *it = active_.back();
        active_.pop_back();
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void FilteredBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                 btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    if (!passive(*proxy)) {
        btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
        for (Active& a : active_)
            if (a.proxy == proxy) {
                sync_active(a);
                break;
            }
        return;
    }
    if (proxy->stage == STAGECOUNT) {
        // A passive proxy that settled into the fixed tree stays there as it moves: the plain
        // broadphase would take it back into the dynamic tree and settle it again as soon as it
        // stands for a step, which costs more than moving its leaf. The leaf moves as there.
        // Its leaf is fattened by more than the plain margin, so that a walking unit leaves it
        // only every few steps: the leaf is only a first look, the shapes decide.
        btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
        const bool moved = !proxy->leaf->volume.Contain(volume);
        if (moved) {
            volume.Expand(btVector3(kPassiveMargin, kPassiveMargin, kPassiveMargin));
            m_sets[1].update(proxy->leaf, volume);
        }
        proxy->m_aabbMin = aabbMin;
        proxy->m_aabbMax = aabbMax;
        if (moved) {
            m_needcleanup = true;
            if (!m_deferedcollide) pair_with_actives(*proxy);
        }
        return;
    }
    // The plain broadphase searches both trees when the leaf changed; only that search is left
    // out here, and the leaf's pairs with active proxies are looked up in their own tree.
    const btDbvtNode* leaf_before = proxy->leaf;
    const btDbvtVolume volume_before = proxy->leaf->volume;
    const bool deferred = m_deferedcollide;
    m_deferedcollide = true;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    m_deferedcollide = deferred;
    if (!deferred && (proxy->leaf != leaf_before || !same_volume(proxy->leaf->volume, volume_before)))
        pair_with_actives(*proxy);
}

void FilteredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The plain search counts every overlap it meets, and the clean-up of pairs that no longer
    // overlap looks at that many pairs; without the search, every pair is looked at.
    m_newpairs = std::max(m_newpairs, m_paircache->getNumOverlappingPairs());
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    // Leaves that settled into the fixed tree took their exact boxes.
    for (Active& a : active_) sync_active(a);
}

}  // namespace cs
