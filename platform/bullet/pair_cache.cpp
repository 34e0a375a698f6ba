// Bullet's pair cache and dynamics world with removal in constant time per pair and per body.
#include <cstdint>

#include "platform/bullet/world_impl.h"

namespace salvo::detail {

// A pair's record number lives in the pair's spare pointer-sized field (the hashed cache moves the
// field with the pair when it compacts its array). A number fits a pointer of any width, where two
// 32-bit slots would not fit the 32-bit pointers of a WebAssembly build.
uint32_t PairCache::RecordOf(const btBroadphasePair& pair) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pair.m_internalInfo1));
}

uint32_t& PairCache::SlotOf(const btBroadphasePair& pair, const btBroadphaseProxy* owner) {
    Slots& slots = _slots[RecordOf(pair)];
    return owner == pair.m_pProxy0 ? slots.first : slots.second;
}

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(p0, p1);
    if (pair && getNumOverlappingPairs() != before) Link(*pair);
    return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher* d) {
    btBroadphasePair* pair = findPair(p0, p1);
    if (!pair) return nullptr;
    Unlink(*pair);
    _freeRecords.push_back(RecordOf(*pair));
    pair->m_internalInfo1 = nullptr;  // what the base class hands back as the pair's user data
    return btHashedOverlappingPairCache::removeOverlappingPair(p0, p1, d);
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* p, btDispatcher* d) {
    auto it = _partners.find(p);
    if (it == _partners.end()) return;
    // Each removal takes the last partner off this list; the list itself goes with the proxy.
    while (!it->second.empty()) removeOverlappingPair(p, it->second.back(), d);
    _partners.erase(it);
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* p, btDispatcher* d) {
    auto it = _partners.find(p);
    if (it == _partners.end()) return;
    for (btBroadphaseProxy* other : it->second)
        if (btBroadphasePair* pair = findPair(p, other)) cleanOverlappingPair(*pair, d);
}

const std::vector<btBroadphaseProxy*> PairCache::kNone;

const std::vector<btBroadphaseProxy*>& PairCache::Partners(const btBroadphaseProxy* p) const {
    auto it = _partners.find(p);
    return it == _partners.end() ? kNone : it->second;
}

void PairCache::Link(btBroadphasePair& pair) {
    std::vector<btBroadphaseProxy*>& first = _partners[pair.m_pProxy0];
    std::vector<btBroadphaseProxy*>& second = _partners[pair.m_pProxy1];
    const Slots slots{static_cast<uint32_t>(first.size()), static_cast<uint32_t>(second.size())};
    uint32_t record;
    if (_freeRecords.empty()) {
        record = static_cast<uint32_t>(_slots.size());
        _slots.push_back(slots);
    } else {
        record = _freeRecords.back();
        _freeRecords.pop_back();
        _slots[record] = slots;
    }
    pair.m_internalInfo1 = reinterpret_cast<void*>(static_cast<uintptr_t>(record));
    first.push_back(pair.m_pProxy1);
    second.push_back(pair.m_pProxy0);
}

void PairCache::Unlink(btBroadphasePair& pair) {
    // Read both slots before either list changes: moving an entry rewrites another pair's slots.
    btBroadphaseProxy* p0 = pair.m_pProxy0;
    btBroadphaseProxy* p1 = pair.m_pProxy1;
    const uint32_t slot0 = SlotOf(pair, p0), slot1 = SlotOf(pair, p1);
    EraseSlot(p0, slot0);
    EraseSlot(p1, slot1);
}

void PairCache::EraseSlot(btBroadphaseProxy* owner, uint32_t slot) {
    std::vector<btBroadphaseProxy*>& list = _partners[owner];
    const uint32_t last = static_cast<uint32_t>(list.size() - 1);
    if (slot != last) {
        // The last entry fills the gap, and its pair learns its new slot.
        btBroadphaseProxy* moved = list[last];
        list[slot] = moved;
        if (btBroadphasePair* pair = findPair(owner, moved)) SlotOf(*pair, owner) = slot;
    }
    list.pop_back();
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    const int last = m_nonStaticRigidBodies.size() - 1;
    body->setUserIndex3(last >= 0 && m_nonStaticRigidBodies[last] == body ? last : -1);
}

void DynamicsWorld::updateAabbs() {
    // A body with no solid part (what it carries are triggers of their own) pairs with nothing, so
    // its box in the broadphase is never read: refreshing it each step would only re-file it.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if ((m_forceUpdateAllAabbs || object->isActive()) &&
            object->getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE)
            updateSingleAabb(object);
    }
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    // A kinematic body that stood still since the last step has no speed. Bullet would work that out
    // from its two poses (through a rotation matrix and back) for every such body in every step.
    const btVector3 still(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
        if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
        if (timeStep != 0.0f && !body->getMotionState() &&
            body->getWorldTransform() == body->getInterpolationWorldTransform()) {
            body->setLinearVelocity(still);
            body->setAngularVelocity(still);
            body->setInterpolationLinearVelocity(still);
            body->setInterpolationAngularVelocity(still);
        } else {
            body->saveKinematicState(timeStep);
        }
    }
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    const int index = body->getUserIndex3();
    if (index < 0 || index >= m_nonStaticRigidBodies.size() || m_nonStaticRigidBodies[index] != body) {
        // Not where it was filed (or never filed as moving): Bullet's own search finds it if it is there.
        btDiscreteDynamicsWorld::removeRigidBody(body);
        return;
    }
    // The same swap with the last entry that Bullet does, without the search.
    const int last = m_nonStaticRigidBodies.size() - 1;
    if (index != last) {
        m_nonStaticRigidBodies.swap(index, last);
        m_nonStaticRigidBodies[index]->setUserIndex3(index);
    }
    m_nonStaticRigidBodies.pop_back();
    body->setUserIndex3(-1);
    btCollisionWorld::removeCollisionObject(body);
}

}  // namespace salvo::detail
