// Components and the world's public face; the Bullet work is in world.cpp and the world_*.cpp beside it.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/bullet/world_impl.h"
#include "platform/camera.h"

namespace salvo {

SALVO_DEFINE_KIND(BoxCollider);
SALVO_DEFINE_KIND(CapsuleCollider);
SALVO_DEFINE_KIND(Collider);
SALVO_DEFINE_KIND(ConstantForce);
SALVO_DEFINE_KIND(PhysicsWorld);
SALVO_DEFINE_KIND(RigidBody);
SALVO_DEFINE_KIND(SphereCollider);

using detail::ToBt;
using detail::ToGlm;

namespace {

// Serials start at 1, so the first collider gets 1 and 0 is not handed out. The counter is atomic,
// so colliders constructed on different threads still get different numbers.
std::atomic<uint64_t> g_nextColliderSerial{1};

}  // namespace

uint64_t detail::NextColliderSerial() {
    return g_nextColliderSerial++;
}

namespace {

// Gives null for an inactive or disabled component as well as for an engine without a
// PhysicsWorld. OnActivate then simply leaves the component unregistered.
PhysicsWorld* WorldOf(const Component& c) {
    if (!c.IsActiveAndEnabled()) return nullptr;
    return c.GetEngine().FindSubsystem<PhysicsWorld>();
}

// A layer is used both as an index into the collision matrix and as a shift count on a 32-bit
// value, so a number outside 0..31 has to be stopped before either use.
void CheckLayer(int layer, const char* where) {
    if (layer < 0 || layer >= kPhysicsLayerCount)
        throw std::out_of_range(std::string(where) + ": layer " + std::to_string(layer) +
                                " is outside 0..31");
}

}  // namespace

// ---- Collider ----

Collider::Collider() : _serial(detail::NextColliderSerial()) {}

// The world clears both pointers when it is destroyed, so a collider that outlives its world skips
// this call instead of reaching into a dead one.
Collider::~Collider() {
    if (_world && _proxy) _world->_impl->RemoveCollider(*this);
}

void Collider::OnActivate() {
    // An existing proxy means the collider is already registered; adding it again would give it a
    // second record.
    if (_proxy) return;
    if (PhysicsWorld* world = WorldOf(*this)) world->_impl->AddCollider(*this);
}

void Collider::OnDeactivate() {
    if (_world && _proxy) _world->_impl->RemoveCollider(*this);
}

// A registered collider answers from its proxy, as long as the owning body is still alive.
// Otherwise the search starts at the collider's own entity and climbs the parents, so the nearest
// active body wins.
RigidBody* Collider::AttachedRigidBody() const {
    if (_proxy && _proxy->owner && _proxy->owner->alive) return _proxy->owner->rb;
    for (const Entity* e = &GetEntity(); e; e = e->Parent())
        for (RigidBody* r : e->GetComponents<RigidBody>())
            if (r->IsActiveAndEnabled()) return r;
    return nullptr;
}

// ---- RigidBody ----

RigidBody::~RigidBody() {
    // Same guard as for colliders: the world nulls both fields when it goes first, and then there
    // is nothing to unregister.
    if (_world && _record) _world->_impl->RemoveBody(*this);
}

void RigidBody::OnActivate() {
    if (_record) return;
    if (PhysicsWorld* world = WorldOf(*this)) world->_impl->AddBody(*this);
}

void RigidBody::OnDeactivate() {
    if (_world && _record) _world->_impl->RemoveBody(*this);
}

// Gives the record with an up-to-date Bullet body, building it now if a rebuild is pending, so
// setters and forces never act on a body about to be replaced. Null means there is no body to act
// on. The record is tested again after SyncBody rather than assumed to have survived it.
detail::BodyRecord* RigidBody::Built() const {
    if (!_world || !_record) return nullptr;
    if (_record->needsRebuild || !_record->body) _world->_impl->SyncBody(*_record);
    return _record && _record->body ? _record : nullptr;
}

// Reading does not trigger a build. Without a current Bullet body the answer is the stored field,
// which is also what SetVelocity writes before a body exists.
glm::vec3 RigidBody::Velocity() const {
    if (_record && _record->body && !_record->needsRebuild) return ToGlm(_record->body->getLinearVelocity());
    return _velocity;
}

void RigidBody::SetVelocity(glm::vec3 velocity) {
    // Stored before Built() is called, because a first build takes its starting velocity from this
    // field. It also lets the velocity be set before the body joins a world.
    _velocity = velocity;
    if (detail::BodyRecord* built = Built(); built && built->dynamic) {
        btRigidBody* body = built->body.get();
        body->setLinearVelocity(ToBt(velocity));
        // Bullet does not move a sleeping body and setting a velocity does not wake it, so without
        // this the new velocity would have no effect until something else woke the body.
        body->activate(true);
    }
}

glm::vec3 RigidBody::AngularVelocity() const {
    if (_record && _record->body && !_record->needsRebuild) return ToGlm(_record->body->getAngularVelocity());
    return _angularVelocity;
}

void RigidBody::SetAngularVelocity(glm::vec3 velocity) {
    _angularVelocity = velocity;
    if (detail::BodyRecord* built = Built(); built && built->dynamic) {
        btRigidBody* body = built->body.get();
        body->setAngularVelocity(ToBt(velocity));
        body->activate(true);
    }
}

// Force and Acceleration act over the next step, while Impulse and VelocityChange alter the
// velocity at once. Acceleration and VelocityChange give the same result whatever the mass.
void RigidBody::AddForce(glm::vec3 force, ForceMode mode) {
    detail::BodyRecord* built = Built();
    btRigidBody* body = built ? built->body.get() : nullptr;
    if (!body) {
        // Outside a world only the instant modes mean anything.
        if (mode == ForceMode::Impulse && mass > 0.0f) _velocity += force / mass;
        // The stored velocity collects the change and seeds the body when it is built. An impulse
        // of 10 on a mass of 2 adds 5, while a velocity change of 10 adds 10.
        if (mode == ForceMode::VelocityChange) _velocity += force;
        return;
    }
    // Kinematic bodies ignore forces and are not woken by them.
    if (!_record->dynamic) return;
    switch (mode) {
        case ForceMode::Force:
            body->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides a force by the mass, so multiplying first cancels that out: an
            // acceleration of 2 on a mass of 3 is applied as a force of 6 and comes back as 2.
            body->applyCentralForce(ToBt(force * mass));
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            body->setLinearVelocity(body->getLinearVelocity() + ToBt(force));
            break;
    }
    body->activate(true);
}

// Unlike AddForce, nothing is stored when there is no Bullet body: a torque given outside a world
// is dropped in every mode.
void RigidBody::AddTorque(glm::vec3 torque, ForceMode mode) {
    detail::BodyRecord* built = Built();
    btRigidBody* body = built ? built->body.get() : nullptr;
    if (!body || !_record->dynamic) return;
    switch (mode) {
        case ForceMode::Force:
            body->applyTorque(ToBt(torque));
            break;
        case ForceMode::Acceleration:
            // Bullet keeps the inverse inertia tensor, so inverting it gives the inertia itself.
            // Inertia times the wanted angular acceleration is the torque that produces it, the
            // turning counterpart of force times mass.
            body->applyTorque(body->getInvInertiaTensorWorld().inverse() * ToBt(torque));
            break;
        case ForceMode::Impulse:
            body->applyTorqueImpulse(ToBt(torque));
            break;
        case ForceMode::VelocityChange:
            body->setAngularVelocity(body->getAngularVelocity() + ToBt(torque));
            break;
    }
    body->activate(true);
}

bool RigidBody::IsSleeping() const {
    // Only a dynamic body can report sleep; a kinematic or unbuilt one gives false.
    return _record && _record->body && _record->dynamic && !_record->body->isActive();
}

void RigidBody::WakeUp() {
    if (detail::BodyRecord* built = Built()) built->body->activate(true);
}

// ---- ConstantForce ----

void ConstantForce::OnPhysicsStep() {
    RigidBody* body = GetComponent<RigidBody>();
    if (!body) return;
    // The relative force turns with the entity, while force and torque stay in world axes. Both
    // forces are summed so the body gets a single call.
    glm::vec3 total = force + GetEntity().Rotation() * relativeForce;
    // AddForce and AddTorque wake the body even for a zero vector, so calling them regardless
    // would keep it from ever falling asleep.
    if (total != glm::vec3(0.0f)) body->AddForce(total);
    if (torque != glm::vec3(0.0f)) body->AddTorque(torque);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<detail::WorldImpl>(*this)) {}

// Defined here, where WorldImpl is a complete type, because the unique_ptr needs that to delete
// it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::PhysicsStep(float dt) {
    _impl->Step(dt);
}

void PhysicsWorld::SceneUnloading(Scene&) {
    // Layer rules set by one scene do not carry over into the next. Gravity is left as it is.
    ResetLayerCollisions();
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    _impl->SetGravity(ToBt(gravity));
}

glm::vec3 PhysicsWorld::Gravity() const {
    return ToGlm(_impl->Gravity());
}

// The matrix is kept symmetric, so either layer's row gives the same answer. Allowing layers 1 and
// 3 sets bit 3 (value 8) in row 1 and bit 1 (value 2) in row 3. The same layer may be passed
// twice.
void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    CheckLayer(a, "SetLayerCollision");
    CheckLayer(b, "SetLayerCollision");
    uint32_t before = _impl->matrix[a];
    uint32_t beforeB = _impl->matrix[b];
    if (collide) {
        _impl->matrix[a] |= 1u << b;
        _impl->matrix[b] |= 1u << a;
    } else {
        _impl->matrix[a] &= ~(1u << b);
        _impl->matrix[b] &= ~(1u << a);
    }
    // Setting a rule that already holds does not mark the matrix dirty.
    if (before != _impl->matrix[a] || beforeB != _impl->matrix[b]) _impl->SetMatrixDirty();
}

bool PhysicsWorld::LayerCollision(int a, int b) const {
    CheckLayer(a, "LayerCollision");
    CheckLayer(b, "LayerCollision");
    return (_impl->matrix[a] >> b) & 1u;
}

void PhysicsWorld::ResetLayerCollisions() {
    bool changed = false;
    for (uint32_t& row : _impl->matrix) {
        changed = changed || row != kAllLayers;
        row = kAllLayers;
    }
    if (changed) _impl->SetMatrixDirty();
}

// The direction may have any length; distances are in world units along it. The hit is written
// only when the result is true, so a miss leaves the caller's value untouched.
bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, bool hitTriggers) {
    float length = glm::length(direction);
    // Negating the comparison also refuses NaN, which fails every ordered comparison.
    if (!(length > 1e-12f) || !std::isfinite(length))
        throw std::invalid_argument("Raycast: the direction must be a finite, non-zero vector");
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
        throw std::invalid_argument("Raycast: the origin is not finite");
    // Zero, negative and NaN distances count as a miss and not as an error.
    if (!(maxDistance > 0.0f)) return false;
    glm::vec3 dir = direction / length;
    _impl->Sync(false);
    float reach = _impl->RayLength(origin, dir, maxDistance);
    if (reach <= 0.0f) return false;
    auto hits = _impl->RayTest(origin, dir, reach, layerMask, hitTriggers, false);
    if (hits.empty()) return false;
    const auto& h = hits.front();
    hit.collider = h.proxy->collider;
    hit.entity = &hit.collider->GetEntity();
    // The owner can be a record whose body is no longer alive, in which case the hit reports no
    // rigid body.
    hit.rigidBody = h.proxy->owner && h.proxy->owner->alive ? h.proxy->owner->rb : nullptr;
    // The fraction is measured along the reach actually tested and not along maxDistance: with a
    // reach of 50, a fraction of 0.2 is a distance of 10.
    hit.distance = h.fraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(ToGlm(h.normal));
    return true;
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           bool hitTriggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, hitTriggers);
}

// Follows the steps of Raycast but passes true to RayTest to collect all hits, kept in the order
// RayTest returns them. An unusable distance gives an empty list.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                                 bool hitTriggers) {
    float length = glm::length(ray.direction);
    if (!(length > 1e-12f) || !std::isfinite(length))
        throw std::invalid_argument("RaycastAll: the direction must be a finite, non-zero vector");
    std::vector<RaycastHit> result;
    if (!(maxDistance > 0.0f)) return result;
    glm::vec3 dir = ray.direction / length;
    _impl->Sync(false);
    float reach = _impl->RayLength(ray.origin, dir, maxDistance);
    if (reach <= 0.0f) return result;
    for (const auto& h : _impl->RayTest(ray.origin, dir, reach, layerMask, hitTriggers, true)) {
        RaycastHit hit;
        hit.collider = h.proxy->collider;
        hit.entity = &hit.collider->GetEntity();
        hit.rigidBody = h.proxy->owner && h.proxy->owner->alive ? h.proxy->owner->rb : nullptr;
        hit.distance = h.fraction * reach;
        hit.point = ray.origin + dir * hit.distance;
        hit.normal = glm::normalize(ToGlm(h.normal));
        result.push_back(hit);
    }
    return result;
}

bool PhysicsWorld::ScreenRaycast(glm::vec2 screenPoint, RaycastHit& hit, float maxDistance,
                                 uint32_t layerMask, bool hitTriggers) {
    Camera* camera = Camera::Main();
    // Without a main camera there is no ray to cast, so this counts as a miss and the hit is not
    // touched.
    if (!camera) return false;
    return Raycast(camera->ScreenPointToRay(screenPoint), hit, maxDistance, layerMask, hitTriggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask,
                                                   bool hitTriggers) {
    // NaN and infinity fail the first test; a radius of 0 is accepted.
    if (!std::isfinite(radius) || radius < 0.0f)
        throw std::invalid_argument("OverlapSphere: the radius must be a finite value of 0 or more");
    _impl->Sync(false);
    return _impl->OverlapSphere(center, radius, layerMask, hitTriggers);
}

// Colliders that are unregistered or belong to another world are never in contact here. Unlike the
// ray and overlap queries, this does not sync first.
bool PhysicsWorld::InContact(const Collider& a, const Collider& b) const {
    if (!a._proxy || !b._proxy || a._world != this || b._world != this) return false;
    return _impl->InContact(*a._proxy, *b._proxy);
}

size_t PhysicsWorld::ColliderCount() const {
    return _impl->ColliderCount();
}
size_t PhysicsWorld::BodyCount() const {
    return _impl->BodyCount();
}
int64_t PhysicsWorld::StepCount() const {
    return _impl->StepCount();
}
void PhysicsWorld::ReadBodyStates(std::vector<BodyState>& out) const {
    _impl->ReadBodyStates(out);
}
void PhysicsWorld::ReadColliderPoses(std::vector<std::pair<glm::vec3, glm::quat>>& out) const {
    _impl->ReadColliderPoses(out);
}

PhysicsWorld* FindPhysics() {
    // Existence is checked before Engine::Get(), so this can be called while no engine is running.
    if (!Engine::Exists()) return nullptr;
    return Engine::Get().FindSubsystem<PhysicsWorld>();
}

// For callers that cannot go on without physics: it ends the program instead of returning null.
// Use FindPhysics where the world may be absent.
PhysicsWorld& Physics() {
    PhysicsWorld* world = FindPhysics();
    if (!world) {
        std::fprintf(stderr, "salvo: Physics() was called but the engine has no PhysicsWorld subsystem\n");
        std::abort();
    }
    return *world;
}

}  // namespace salvo
