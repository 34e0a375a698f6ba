// The physics world on Bullet: swept sensors, tested each step against what the grid of the
// broadphase's boxes puts near them.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/bullet/primitives.h"
#include "platform/bullet/world_impl.h"
#include "platform/bullet/world_shared.h"

namespace salvo::detail {

// ---- the grid of boxes ----

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                           void* userPtr, int group, int mask, btDispatcher* dispatcher) {
    // The base call comes first because BoxPlaced reads the box from the leaf that it creates.
    btBroadphaseProxy* proxy =
        btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
    if (world) world->BoxPlaced(proxy, aabbMin, aabbMax);
    return proxy;
}

void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    // Dropped before the base call, while the proxy still exists: BoxDropped finds the record
    // through it.
    if (world) world->BoxDropped(proxy);
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher* dispatcher) {
    // The base updates the leaf first, so that BoxPlaced files the new volume and not the previous
    // one.
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    if (world) world->BoxPlaced(proxy, aabbMin, aabbMax);
}

// Files a record in the grid, or files it again after a move. A record gets its grid id the first
// time it is filed and keeps it until BoxDropped, which puts the id up for reuse.
void WorldImpl::BoxPlaced(btBroadphaseProxy* proxy, const btVector3&, const btVector3&) {
    // Until StartGrid runs nothing is filed; it then catches up on what is already in the world.
    if (!_gridOn) return;
    ObjectRecord* r = RecordOf(proxy);
    if (!r) return;
    if (r->empty) {
        // An empty record can touch nothing, so it also gives up the place it may have held;
        // without an id this does nothing.
        BoxDropped(proxy);
        return;
    }
    if (r->gridId == UINT32_MAX) {
        if (_freeGridIds.empty()) {
            // The id is the record's index in _gridRecords: with 3 entries there the new id is 3,
            // and the push fills that index.
            r->gridId = static_cast<uint32_t>(_gridRecords.size());
            _gridRecords.push_back(r);
        } else {
            r->gridId = _freeGridIds.back();
            _freeGridIds.pop_back();
            _gridRecords[r->gridId] = r;
        }
    }
    // Filed by its leaf in the broadphase's tree, which holds its box (and is wider while it moves):
    // the tree may shrink a leaf later, never grow it without a call here.
    const btDbvtVolume& leaf = static_cast<btDbvtProxy*>(proxy)->leaf->volume;
    _grid.Place(r->gridId, leaf.Mins(), leaf.Maxs());
}

void WorldImpl::BoxDropped(btBroadphaseProxy* proxy) {
    ObjectRecord* r = RecordOf(proxy);
    // UINT32_MAX marks a record that is not filed, so a second drop does not free the same id
    // twice.
    if (!r || r->gridId == UINT32_MAX) return;
    // Out of the grid before its entry is nulled: the query in EvaluateSensors dereferences the
    // entry of each id it is given.
    _grid.Remove(r->gridId);
    _gridRecords[r->gridId] = nullptr;
    _freeGridIds.push_back(r->gridId);
    r->gridId = UINT32_MAX;
}

void WorldImpl::StartGrid() {
    // Set before filing, since BoxPlaced returns at once while it is false.
    _gridOn = true;
    auto file = [&](ObjectRecord& r) {
        // A record outside the world has no box yet; it is filed through createProxy when it is
        // added.
        if (!r.inWorld || !r.bt) return;
        btBroadphaseProxy* proxy = r.bt->getBroadphaseHandle();
        if (proxy) BoxPlaced(proxy, proxy->m_aabbMin, proxy->m_aabbMax);
    };
    for (auto& p : _proxies) file(*p);
    for (auto& b : _bodies) file(*b);
    for (auto& g : _groups) file(*g);
}

namespace {

// The box a trigger sphere at `at` would hold in the broadphase.
void SphereBox(const Sensor& s, const btVector3& at, btVector3& lo, btVector3& hi) {
    const btVector3 extent(s.radius, s.radius, s.radius);
    lo = at - extent;
    hi = at + extent;
    // Bullet pads an object's box by this threshold when it updates it, but not when it first adds
    // the object. So a sensor that has not moved yet is tested with the tight box, and one that
    // has moved with the padded one.
    if (s.boxGrown) {
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                  gContactBreakingThreshold);
        lo -= threshold;
        hi += threshold;
    }
}

// True if the box meets the record's leaf in the tree, which can be wider than the proxy's own
// box. Boxes that only share a face count as meeting; a record without a proxy meets nothing.
bool LeafMeets(const ObjectRecord& r, const btVector3& lo, const btVector3& hi) {
    const btBroadphaseProxy* proxy = r.bt ? r.bt->getBroadphaseHandle() : nullptr;
    if (!proxy) return false;
    const btDbvtVolume& leaf = static_cast<const btDbvtProxy*>(proxy)->leaf->volume;
    const btVector3 &mi = leaf.Mins(), &mx = leaf.Maxs();
    return mi.x() <= hi.x() && mx.x() >= lo.x() && mi.y() <= hi.y() && mx.y() >= lo.y() && mi.z() <= hi.z() &&
           mx.z() >= lo.z();
}

}  // namespace

// ---- sensors ----

SensorId WorldImpl::AddSensor(const btVector3& position, float radius, int layer, SensorListener& listener,
                              uint64_t serial, SphereSensor* follows) {
    // The first sensor switches the grid on; a world without sensors does not keep one.
    if (!_gridOn) StartGrid();
    uint32_t slot;
    if (_freeSensorSlots.empty()) {
        slot = static_cast<uint32_t>(_sensors.size());
        _sensors.emplace_back();
    } else {
        slot = _freeSensorSlots.back();
        _freeSensorSlots.pop_back();
    }
    // The slot may have held another sensor, so its state is set anew here. Only `use` is left
    // alone: RemoveSensor raised it, which keeps old ids from matching.
    Sensor& s = _sensors[slot];
    s.alive = true;
    s.listener = &listener;
    s.follows = follows;
    s.owner = nullptr;
    s.serial = serial;
    s.radius = std::max(radius, kMinExtent);
    // A path no longer than half the sphere's radius is not swept, as a collider's is not.
    s.sweepFrom = std::max(0.5f * s.radius, kMinExtent);
    s.layer = layer;
    // Defined only for layers 0 to 31, which both callers check first.
    s.layerBits = 1u << layer;
    s.position = position;
    s.velocity.setZero();
    s.moving = false;
    s.stepPosition = position;
    // With no earlier position to start from, the first step tests only where the sensor stands.
    s.hasStepPosition = false;
    s.boxGrown = false;
    s.emptyRows = {};
    s.contacts.clear();
    // The index this slot is about to get in _liveSensors, kept so that RemoveSensor needs no
    // search.
    s.live = _liveSensors.size();
    _liveSensors.push_back(slot);
    return {slot, s.use};
}

// An id is good only while its slot is in range, alive and on the same use count. An id kept after
// removal gives null, even once the slot holds a new sensor.
Sensor* WorldImpl::SensorOf(SensorId id) {
    if (id.slot >= _sensors.size()) return nullptr;
    Sensor& s = _sensors[id.slot];
    return s.alive && s.use == id.use ? &s : nullptr;
}

const Sensor* WorldImpl::SensorOf(SensorId id) const {
    return const_cast<WorldImpl*>(this)->SensorOf(id);
}

void WorldImpl::RemoveSensor(SensorId id) {
    Sensor* found = SensorOf(id);
    if (!found) return;
    Sensor& s = *found;
    s.alive = false;
    ++s.use;
    s.listener = nullptr;
    s.follows = nullptr;
    s.contacts.clear();
    // The last live entry fills the gap. With live slots 4, 7, 9, removing 7 leaves 4, 9, and
    // sensor 9 now has live index 1. Removing the last entry writes it onto itself before the pop.
    const uint32_t moved = _liveSensors.back();
    _liveSensors[s.live] = moved;
    _sensors[moved].live = s.live;
    _liveSensors.pop_back();
    _freeSensorSlots.push_back(id.slot);
}

std::vector<std::pair<glm::vec3, glm::vec3>> WorldImpl::SensorStates() const {
    std::vector<const Sensor*> live;
    for (uint32_t slot : _liveSensors) live.push_back(&_sensors[slot]);
    // Removal reorders _liveSensors and slots are reused, so the serial gives an order that does
    // not depend on either.
    std::sort(live.begin(), live.end(),
              [](const Sensor* a, const Sensor* b) { return a->serial < b->serial; });
    std::vector<std::pair<glm::vec3, glm::vec3>> out;
    for (const Sensor* s : live) out.emplace_back(ToGlm(s->position), ToGlm(s->velocity));
    return out;
}

void WorldImpl::AddFollower(SphereSensor& c) {
    const Entity& e = c.GetEntity();
    // All checks come before AddSensor, so a component that is refused takes no slot and keeps its
    // empty id.
    if (!std::isfinite(c.radius) || c.radius < 0.0f)
        throw std::invalid_argument("SphereSensor on " + Where(c) + ": radius is negative or not finite");
    if (c.layer < 0 || c.layer >= kPhysicsLayerCount)
        throw std::invalid_argument("SphereSensor on " + Where(c) + ": layer " + std::to_string(c.layer) +
                                    " is outside 0..31");
    const glm::vec3 position = e.Position();
    if (!Finite(position))
        throw std::invalid_argument("SphereSensor on " + Where(c) + ": the entity's transform is not finite");
    // Scaled as a sphere collider is: by the entity's largest scale.
    const glm::vec3 s = glm::abs(e.LossyScale());
    // Radius, scale and layer are read here once; EvaluateSensors rereads only the position. A
    // radius of 0.5 under scale (1, -2, 1) gives 1.0.
    const SensorId id =
        AddSensor(ToBt(position), c.radius * std::max({s.x, s.y, s.z}), c.layer, c, c._serial, &c);
    // Set after the call, because AddSensor clears the owner.
    _sensors[id.slot].owner = BodyAbove(e);
    c._id = id;
    c._world = &owner;
}

namespace {

// Collects what a general test found touching the probe, on the other object's side.
struct ProbeOverlap : btCollisionWorld::ContactResultCallback {
    explicit ProbeOverlap(const btCollisionObject& p) : probe(p) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet also reports points that are near but still apart; a positive distance is such a
        // gap, not a touch.
        if (cp.getDistance() > 0.0f) return 0.0f;
        // The probe may come as either side of the pair. One collider can be found several times,
        // once per point; SensorTouch records it once.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == &probe ? w1 : w0;
        if (ColliderProxy* q = ProxyOfShape(other->getCollisionShape())) found.push_back(q);
        return 0.0f;
    }
    const btCollisionObject& probe;
    std::vector<ColliderProxy*> found;
};

// Collects what Bullet's cast of the probe met: every crossing counts.
struct ProbeCast : btCollisionWorld::ConvexResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        if (ColliderProxy* q = ProxyOfHit(result.m_hitCollisionObject, child)) found.push_back(q);
        // Returning the fraction unchanged keeps the cast from being cut short at the nearest hit,
        // so farther ones are reported too.
        return m_closestHitFraction;
    }
    std::vector<ColliderProxy*> found;
};

}  // namespace

bool WorldImpl::SensorMeets(const Sensor& s, const ObjectRecord& r) const {
    if (r.empty || !LayersMeet(s.layerBits, r.layerBits)) return false;
    // A sensor that follows an entity never meets the body it rides.
    return !(s.owner && r.owner == s.owner);
}

bool WorldImpl::SensorMeets(const Sensor& s, const ColliderProxy& q) const {
    if (!q.alive || !LayersMeet(s.layerBits, q.layerBits)) return false;
    // Colliders on the followed entity itself are left out, also when there is no body above it.
    return !(s.follows && &q.collider->GetEntity() == &s.follows->GetEntity());
}

// Tests the sensor where it stands now, in up to three ways: group members one by one, then the
// exact primitive test, and Bullet's contact test when that has no answer.
void WorldImpl::SensorAtRest(Sensor& s, uint32_t slot, ObjectRecord& r) {
    if (!SensorMeets(s, r)) return;
    // A trigger's pair is tested only while the two boxes in the broadphase overlap.
    btVector3 lo, hi;
    SphereBox(s, s.position, lo, hi);
    const btBroadphaseProxy* proxy = r.bt->getBroadphaseHandle();
    if (!proxy || !TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) return;
    // Both ends are the same point, so this path is just the sphere.
    const Primitive here = SpherePath(s.position, s.position, s.radius);
    if (r.type == ObjectRecord::Type::Group) {
        const btVector3 reach(s.radius, s.radius, s.radius);
        MembersNear(static_cast<GroupRecord&>(r), s.position - reach, s.position + reach,
                    [&](ColliderProxy& m) {
                        if (!SensorMeets(s, m)) return;
                        if (PrimitivesTouch(here, PrimitiveOf(*m.shape, MemberPose(m))).value_or(false))
                            SensorTouch(s, slot, m, false);
                    });
        return;
    }
    btCollisionObject& o = *r.bt;
    // An empty result means the primitives cannot decide, and the probe below does; a plain false
    // is final.
    if (std::optional<bool> touch = PrimitivesTouch(here, PrimitiveOf(o))) {
        ColliderProxy* q = ProxyOfShape(o.getCollisionShape());
        if (*touch && q && SensorMeets(s, *q)) SensorTouch(s, slot, *q, false);
        return;
    }
    // The probe is shared by all sensors, so its radius and place are set before each use.
    _probeShape.setUnscaledRadius(s.radius);
    _probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), s.position));
    ProbeOverlap overlap(_probe);
    _overlaps.contactPairTest(&_probe, &o, overlap);
    for (ColliderProxy* q : overlap.found)
        if (SensorMeets(s, *q)) SensorTouch(s, slot, *q, false);
}

void WorldImpl::SensorPath(Sensor& s, ObjectRecord& r, std::vector<ColliderProxy*>& hits) {
    if (!SensorMeets(s, r)) return;
    // A trigger's path is tested against the leaves of the broadphase's tree that its box meets.
    const btVector3 reach(s.radius, s.radius, s.radius);
    // The box around the whole path: from x = 0 to x = 3 with radius 0.5 it spans -0.5 to 3.5.
    btVector3 lo = s.stepPosition, hi = s.stepPosition;
    lo.setMin(s.position);
    hi.setMax(s.position);
    lo -= reach;
    hi += reach;
    if (!LeafMeets(r, lo, hi)) return;
    // Skips null and anything already in the list, which gathers the hits of all records for one
    // sensor.
    auto add = [&](ColliderProxy* q) {
        if (q && SensorMeets(s, *q) && std::find(hits.begin(), hits.end(), q) == hits.end())
            hits.push_back(q);
    };
    const Primitive path = SpherePath(s.stepPosition, s.position, s.radius);
    if (r.type == ObjectRecord::Type::Group) {
        MembersNear(static_cast<GroupRecord&>(r), lo, hi, [&](ColliderProxy& m) {
            if (PrimitivesTouch(path, PrimitiveOf(*m.shape, MemberPose(m))).value_or(false)) add(&m);
        });
        return;
    }
    btCollisionObject& o = *r.bt;
    if (std::optional<bool> crossed = PrimitivesTouch(path, PrimitiveOf(o))) {
        // -1 names no child, so a compound would give null here, which `add` ignores.
        if (*crossed) add(ProxyOfHit(&o, -1));
        return;
    }
    _probeShape.setUnscaledRadius(s.radius);
    ProbeCast cast;
    // Casts against this one object, without a broadphase search. Only the sensor's way is swept;
    // the object is taken at its current transform.
    btCollisionWorld::objectQuerySingle(&_probeShape,
                                        btTransform(btQuaternion::getIdentity(), s.stepPosition),
                                        btTransform(btQuaternion::getIdentity(), s.position), &o,
                                        o.getCollisionShape(), o.getWorldTransform(), cast, 0.0f);
    for (ColliderProxy* q : cast.found) add(q);
}

void WorldImpl::SensorTouch(Sensor& s, uint32_t slot, ColliderProxy& q, bool swept) {
    // A path that crosses what the sensor already touches says nothing of where it stands.
    for (Sensor::Contact& c : s.contacts)
        if (c.regId == q.regId) {
            // Only standing in it renews a contact. One that was merely crossed again is left
            // unseen and ends in this step.
            if (!swept) c.seen = _step;
            return;
        }
    // Queued, not called: listeners hear of it after the evaluation. The two serials go in smaller
    // first, so sensor 12 and collider 5 give 5, 12.
    _events.push_back(
        {nullptr, &q, std::min(s.serial, q.serial), std::max(s.serial, q.serial), {slot, s.use}});
    s.contacts.push_back({q.regId, _step});
}

// Runs after the simulation and after moved boxes are filed again, so the grid shows where things
// are now. It must not change _liveSensors while walking it.
void WorldImpl::EvaluateSensors(float dt) {
    std::vector<ColliderProxy*>& hits = _sensorHits;
    const btScalar sweepMost = owner.maxSweepDistance;
    const btVector3 grow(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    for (const uint32_t slot : _liveSensors) {
        Sensor& s = _sensors[slot];
        if (s.follows) {
            const glm::vec3 position = s.follows->GetEntity().Position();
            if (!Finite(position))
                throw std::invalid_argument("SphereSensor on " + Where(*s.follows) +
                                            ": the entity's transform is not finite");
            s.position = ToBt(position);
        }
        if (s.hasStepPosition && s.position != s.stepPosition) s.boxGrown = true;
        if (s.moving) {
            // As a body's integration moves it: its velocity over the step, added to where it was.
            const btVector3 before = s.position;
            s.position += s.velocity * dt;
            // A velocity too small to change the position leaves the box as it was.
            if (s.position != before) s.boxGrown = true;
        }
        // One search of the grid serves both tests: where it stands, and along its way.
        const btVector3 extent(s.radius, s.radius, s.radius);
        btVector3 lo = s.position - extent, hi = s.position + extent;
        if (s.boxGrown) {
            lo -= grow;
            hi += grow;
        }
        bool sweep = false;
        if (s.hasStepPosition) {
            const btScalar distance = (s.position - s.stepPosition).length();
            // Covers moves by code and by velocity alike. With radius 0.5 sweepFrom is 0.25: a
            // move of 0.2 is not swept, one of 0.3 is. Beyond maxSweepDistance it counts as a
            // jump, and only its end is tested.
            sweep = distance > s.sweepFrom && distance <= sweepMost;
            if (sweep) {
                lo.setMin(s.stepPosition - extent);
                hi.setMax(s.stepPosition + extent);
            }
        }
        _grid.Query(
            lo, hi,
            [&](uint32_t id) {
                ObjectRecord& r = *_gridRecords[id];
                SensorAtRest(s, slot, r);
                if (sweep) SensorPath(s, r, hits);
            },
            &s.emptyRows);
        // What its way crossed, after what it stands in: a crossing says nothing of where it stands.
        if (!hits.empty()) {
            for (ColliderProxy* q : hits) SensorTouch(s, slot, *q, true);
            hits.clear();
        }
        // Updated only after the sweep, which needs the previous step's end as its start.
        s.stepPosition = s.position;
        s.hasStepPosition = true;
        // A contact not found in this step has ended.
        if (!s.contacts.empty())
            std::erase_if(s.contacts, [&](const Sensor::Contact& c) { return c.seen != _step; });
    }
}

}  // namespace salvo::detail

namespace salvo {

SALVO_DEFINE_KIND(SphereSensor);

SphereSensor::SphereSensor() : _serial(detail::NextColliderSerial()) {}

SphereSensor::~SphereSensor() {
    if (_world && _id) _world->_impl->RemoveSensor(_id);
}

void SphereSensor::OnActivate() {
    // An id already held means the sensor is registered; adding it again would leave two.
    if (_id || !IsActiveAndEnabled()) return;
    if (PhysicsWorld* world = GetEngine().FindSubsystem<PhysicsWorld>()) world->_impl->AddFollower(*this);
}

void SphereSensor::OnDeactivate() {
    if (_world && _id) _world->_impl->RemoveSensor(_id);
    // Cleared so that OnActivate can register it anew and the destructor does not remove it again.
    _id = {};
    _world = nullptr;
}

void SphereSensor::OnSensorContact(SensorId, Collider& other) {
    // As a trigger's side hears a contact: each active component of its entity, while both sides
    // are still there.
    const Ref<Entity> self(GetEntity()), them(other.GetEntity());
    for (size_t i = 0;; ++i) {
        // Looked up anew each round, since a handler may destroy either entity or change the
        // component list.
        Entity* e = self.Get();
        if (!e || !them.Get() || i >= e->Components().size()) return;
        Component* c = e->Components()[i].get();
        if (c->IsActiveAndEnabled()) c->OnTriggerContact(other);
    }
}

// ---- the world's face ----

SensorId PhysicsWorld::AddSensor(glm::vec3 position, float radius, int layer, SensorListener& listener) {
    if (!std::isfinite(radius) || radius < 0.0f)
        throw std::invalid_argument("AddSensor: the radius must be a finite value of 0 or more");
    if (!detail::Finite(position)) throw std::invalid_argument("AddSensor: the position is not finite");
    if (layer < 0 || layer >= kPhysicsLayerCount)
        throw std::out_of_range("AddSensor: layer " + std::to_string(layer) + " is outside 0..31");
    return _impl->AddSensor(detail::ToBt(position), radius, layer, listener, detail::NextColliderSerial(),
                            nullptr);
}

// Only sets the position; contacts change at the next step, which sweeps the way there if its
// length allows. An outdated id is ignored.
void PhysicsWorld::MoveSensor(SensorId sensor, glm::vec3 position) {
    if (!detail::Finite(position)) throw std::invalid_argument("MoveSensor: the position is not finite");
    if (detail::Sensor* s = _impl->SensorOf(sensor)) s->position = detail::ToBt(position);
}

void PhysicsWorld::SetSensorVelocity(SensorId sensor, glm::vec3 velocity) {
    if (!detail::Finite(velocity))
        throw std::invalid_argument("SetSensorVelocity: the velocity is not finite");
    if (detail::Sensor* s = _impl->SensorOf(sensor)) {
        s->velocity = detail::ToBt(velocity);
        // The velocity stays in force step after step; setting zero stops the motion.
        s->moving = !s->velocity.isZero();
    }
}

glm::vec3 PhysicsWorld::SensorPosition(SensorId sensor) const {
    const detail::Sensor* s = _impl->SensorOf(sensor);
    // An outdated id reads as the origin, which is also a valid place; HasSensor tells the two
    // apart.
    return s ? detail::ToGlm(s->position) : glm::vec3(0.0f);
}

bool PhysicsWorld::HasSensor(SensorId sensor) const {
    return _impl->SensorOf(sensor) != nullptr;
}

void PhysicsWorld::RemoveSensor(SensorId sensor) {
    _impl->RemoveSensor(sensor);
}

size_t PhysicsWorld::SensorCount() const {
    return _impl->SensorCount();
}

std::vector<std::pair<glm::vec3, glm::vec3>> PhysicsWorld::SensorStates() const {
    return _impl->SensorStates();
}

}  // namespace salvo
