// Colliders, rigid bodies, trigger contacts, ray casts, swept sensors and collider groups (Bullet
// behind this header).
//
// The world is a Subsystem: the engine's owner adds one with
//   engine.AddSubsystem(std::make_unique<PhysicsWorld>());
// and components reach it with Physics() or engine.FindSubsystem<PhysicsWorld>(). Colliders join the
// world when they become active and enabled and leave it when they are deactivated, disabled or
// destroyed; without a world they do nothing.
//
// Each fixed step (after the components' OnPhysicsStep) the world:
//   1. reads every collider's world transform, lossy scale and fields from its entity (a group's
//      members, only the group's);
//   2. moves kinematic bodies to their entities' transforms and steps the dynamic ones;
//   3. writes the dynamic bodies' poses back to their entities;
//   4. moves the sensors that have a velocity and tests every sensor;
//   5. tells the trigger and sensor contacts that began in this step (OnTriggerContact,
//      OnSensorContact).
//
// Kinds of collider:
//   - a collider on an entity with a RigidBody is part of that body (a trigger collider there rides
//     with the body but keeps its own trigger test); colliders on the entity's descendants ride
//     with it too and never meet that body;
//   - any other collider is static; one whose transform is moved by code is treated as kinematic
//     while it moves, and goes back to rest after it has stood still for a moment.
//
// Trigger contacts: a pair in which at least one collider is a trigger, whose layers may meet,
// whose colliders belong to different bodies, and whose shapes overlap (or, for a collider that
// moved far in one step, whose path crossed the other one). OnTriggerContact(other) runs once per
// entry, on every active and enabled component of each side's entity (and of its body's entity
// when the body sits on an ancestor), the trigger's side first. Entries of one step are delivered
// in the order of the colliders' creation. A contact ends when the shapes part or either collider
// leaves the world; entering again fires again. When it ends, OnTriggerExit(other) runs on the
// same components, in the step that finds it ended and before that step's entries, for each side
// still in the world whose other side still exists (a collider that was destroyed is named to
// nobody). A contact whose collider left the world during
// the delivery of an earlier contact of the same step is skipped. Motion does not matter: a trigger
// spawned or enabled where a static collider stands meets it too (use layers to keep, say, gates
// and the road apart).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/camera.h"
#include "platform/entity.h"
#include "platform/loop.h"

namespace salvo {

class PhysicsWorld;
class RigidBody;

namespace detail {
struct ColliderProxy;
struct BodyRecord;
struct GroupRecord;
struct WorldImpl;
}  // namespace detail

constexpr int kPhysicsLayerCount = 32;
constexpr uint32_t kAllLayers = 0xffffffffu;

// The nearest thing a ray met.
struct RaycastHit {
    Collider* collider = nullptr;
    Entity* entity = nullptr;
    RigidBody* rigidBody = nullptr;  // the body the collider belongs to, if any
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class Collider : public Component {
  public:
    SALVO_KIND(Collider, Component);
    // A trigger reports contacts and never blocks; it may turn solid (and back) at run time.
    bool isTrigger = false;
    // 0 to 31; which layers meet is the world's layer matrix.
    int layer = 0;
    // In the entity's local space (scaled by the entity's lossy scale).
    glm::vec3 center{0.0f};
    // Surface of a solid collider: friction coefficient and bounciness (0 to 1).
    float friction = 0.5f;
    float bounciness = 0.0f;

    ~Collider() override;

    void OnActivate() override;
    void OnDeactivate() override;

    // Creation order of colliders; contacts of one step are delivered in this order.
    uint64_t Serial() const { return _serial; }
    // True while the collider is in a physics world.
    bool InWorld() const { return _proxy != nullptr; }
    // The active body this collider moves with: on its entity or on the nearest ancestor.
    RigidBody* AttachedRigidBody() const;

    // The shape before scaling, as the world reads it each step.
    enum class ShapeKind { Box, Sphere, Capsule };
    struct ShapeDesc {
        ShapeKind kind = ShapeKind::Box;
        glm::vec3 size{1.0f};  // box: full size; sphere: x = radius; capsule: x = radius, y = height
        int axis = 1;          // capsule: 0 x, 1 y, 2 z
        bool operator==(const ShapeDesc&) const = default;
    };
    virtual ShapeDesc Shape() const = 0;

  protected:
    Collider();

  private:
    friend class PhysicsWorld;
    friend struct detail::WorldImpl;
    PhysicsWorld* _world = nullptr;
    detail::ColliderProxy* _proxy = nullptr;
    uint64_t _serial;
};

class BoxCollider : public Collider {
  public:
    SALVO_KIND(BoxCollider, Collider);
    glm::vec3 size{1.0f};  // full edge lengths
    ShapeDesc Shape() const override { return {ShapeKind::Box, size, 1}; }
};

class SphereCollider : public Collider {
  public:
    SALVO_KIND(SphereCollider, Collider);
    float radius = 0.5f;
    ShapeDesc Shape() const override { return {ShapeKind::Sphere, glm::vec3(radius, 0.0f, 0.0f), 1}; }
};

class CapsuleCollider : public Collider {
  public:
    SALVO_KIND(CapsuleCollider, Collider);
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int axis = 1;         // 0 x, 1 y, 2 z
    ShapeDesc Shape() const override { return {ShapeKind::Capsule, glm::vec3(radius, height, 0.0f), axis}; }
};

enum class ForceMode {
    Force,           // newtons, over the step
    Acceleration,    // units/s², over the step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // units/s, at once, whatever the mass
};

// Makes the colliders of its entity one body. A kinematic body follows its entity's transform; a
// dynamic one is moved by the world and writes its pose back to the entity after each step (moving
// the entity by code teleports it). Fields are read each step and may change at run time.
class RigidBody : public Component {
  public:
    SALVO_KIND(RigidBody, Component);
    bool isKinematic = false;
    float mass = 1.0f;
    bool useGravity = true;
    float drag = 0.0f;          // linear damping, per second
    float angularDrag = 0.05f;  // angular damping, per second
    bool freezeRotation = false;

    ~RigidBody() override;

    void OnActivate() override;
    void OnDeactivate() override;

    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 velocity);
    glm::vec3 AngularVelocity() const;  // radians per second
    void SetAngularVelocity(glm::vec3 velocity);
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddImpulse(glm::vec3 impulse) { AddForce(impulse, ForceMode::Impulse); }
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    // A dynamic body at rest sleeps until something touches it or it is pushed.
    bool IsSleeping() const;
    void WakeUp();

  private:
    friend class PhysicsWorld;
    friend struct detail::WorldImpl;
    // The record with its Bullet body built (syncing the world if the body was waiting), or null.
    detail::BodyRecord* Built() const;
    PhysicsWorld* _world = nullptr;
    detail::BodyRecord* _record = nullptr;
    // Kept while the body is outside a world (and handed to it on entry).
    glm::vec3 _velocity{0.0f};
    glm::vec3 _angularVelocity{0.0f};
};

// Pushes the body of its entity each step.
class ConstantForce : public Component {
  public:
    SALVO_KIND(ConstantForce, Component);
    glm::vec3 force{0.0f};          // world space
    glm::vec3 relativeForce{0.0f};  // the entity's local axes
    glm::vec3 torque{0.0f};
    void OnPhysicsStep() override;
};

// ---- sensors ----
//
// A sensor is a small sphere moved by code each step (a bullet, a shot) that the world keeps
// apart from its colliders and bodies: nothing integrates it and no broadphase re-files it as it
// flies. In each step it is tested where it stands against the colliders its layer meets, and,
// from its second step on, along the segment it travelled since the step before, as a trigger
// sphere moved that far by code would be (a move longer than maxSweepDistance is a teleport, not
// swept). A contact that begins goes to the sensor's listener, in the step's order of trigger
// contacts: a sensor ranks among colliders by when it was made, as a collider made at that moment
// would. The collider it meets hears nothing, and no exit is told. A contact lasts while they
// touch; touching again after parting is a new contact. A sensor removed while the step's
// contacts are told hears no more of them, and a collider that left the world is skipped, as
// with colliders. Candidates are found in a grid over the ground plane, filtered by layer before
// any shape is tested.

// A sensor's handle: its slot and the slot's use; a handle outlives its sensor harmlessly.
struct SensorId {
    uint32_t slot = UINT32_MAX;
    uint32_t use = 0;
    bool operator==(const SensorId&) const = default;
    explicit operator bool() const { return slot != UINT32_MAX; }
};

class SensorListener {
  public:
    virtual ~SensorListener() = default;
    // A contact of `sensor` with `other` began in this step.
    virtual void OnSensorContact(SensorId sensor, Collider& other) = 0;
};

// A sensor that stands where its entity stands (a pooled round moved by code): it joins the world
// when it becomes active and enabled and leaves when it stops being so. The contacts it begins are
// told to the components of its entity (OnTriggerContact), as a trigger's would be. Its radius
// (scaled by the entity's largest scale) and layer are read when it joins.
class SphereSensor : public Component, public SensorListener {
  public:
    SALVO_KIND(SphereSensor, Component);
    float radius = 0.5f;
    int layer = 0;

    SphereSensor();
    ~SphereSensor() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnSensorContact(SensorId sensor, Collider& other) override;
    bool InWorld() const { return static_cast<bool>(_id); }
    // Where it ranks among colliders: taken when it is made, as a collider's is.
    uint64_t Serial() const { return _serial; }

  private:
    friend struct detail::WorldImpl;
    PhysicsWorld* _world = nullptr;
    SensorId _id;
    uint64_t _serial;
};

// Holds the trigger colliders on its entity's descendants as one object of the world: a crowd that
// moves as one (a marching group) is filed, moved and polled once a step, not once a member. A
// member keeps the place it had in the group's frame when it joined (a member moved within the
// group is not followed), and its shape, layer and flags are read when it joins; a collider on a
// body does not join. Members are tested one by one only against what reaches the group, and meet
// what they would meet on their own: their contacts, and the order they are told in, are theirs.
class ColliderGroup : public Component {
  public:
    SALVO_KIND(ColliderGroup, Component);
    ~ColliderGroup() override;
    void OnActivate() override;
    void OnDeactivate() override;
    size_t MemberCount() const;

  private:
    friend struct detail::WorldImpl;
    PhysicsWorld* _world = nullptr;
    detail::GroupRecord* _record = nullptr;
};

class PhysicsWorld : public Subsystem {
  public:
    SALVO_KIND(PhysicsWorld, Subsystem);
    // Ray and sweep lengths are capped here: "unlimited" means this far.
    static constexpr float kFarDistance = 100000.0f;
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void PhysicsStep(float dt) override;
    // The layer matrix belongs to the scene: it is reset when the scene unloads.
    void SceneUnloading(Scene& scene) override;

    void SetGravity(glm::vec3 gravity);
    glm::vec3 Gravity() const;

    // Whether colliders of layers a and b meet (contacts and solid collisions). All pairs meet by
    // default. Layers outside 0..31 throw std::out_of_range.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayerCollision(int a, int b) const;
    void ResetLayerCollisions();

    // The nearest collider along the ray whose layer is in `layerMask`; triggers only when asked.
    // The direction need not be unit length but must not be zero (std::invalid_argument).
    bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance = kUnlimited,
                 uint32_t layerMask = kAllLayers, bool hitTriggers = true);
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kUnlimited,
                 uint32_t layerMask = kAllLayers, bool hitTriggers = true);
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kUnlimited,
                                       uint32_t layerMask = kAllLayers, bool hitTriggers = true);
    // Through the main camera at a screen point (pixels, origin bottom left). False without a camera.
    bool ScreenRaycast(glm::vec2 screenPoint, RaycastHit& hit, float maxDistance = kUnlimited,
                       uint32_t layerMask = kAllLayers, bool hitTriggers = true);
    // Colliders that overlap a sphere, in creation order.
    std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                         bool hitTriggers = true);

    // True when the two colliders were in trigger contact in the last step: overlapping at its end,
    // or (for a fast collider) crossed during it.
    bool InContact(const Collider& a, const Collider& b) const;

    // Sensors (above). The radius must be finite and not negative, the position finite and the
    // layer in 0..31 (std::invalid_argument, std::out_of_range); the listener must outlive the
    // sensor. The calls on a handle whose sensor is gone do nothing (and read zero).
    SensorId AddSensor(glm::vec3 position, float radius, int layer, SensorListener& listener);
    // Where the sensor stands now: the next step tests it here, and along its way from where the
    // step before left it.
    void MoveSensor(SensorId sensor, glm::vec3 position);
    // Each step first moves the sensor by its velocity times the step's length (units a second).
    void SetSensorVelocity(SensorId sensor, glm::vec3 velocity);
    glm::vec3 SensorPosition(SensorId sensor) const;
    bool HasSensor(SensorId sensor) const;
    void RemoveSensor(SensorId sensor);
    size_t SensorCount() const;
    // Every sensor's place and velocity, in the order they were made: part of the state of a step.
    std::vector<std::pair<glm::vec3, glm::vec3>> SensorStates() const;
    size_t ColliderCount() const;
    size_t BodyCount() const;
    int64_t StepCount() const;

    // A body's pose and motion as the world holds them after its last step.
    struct BodyState {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 velocity{0.0f};
        glm::vec3 angularVelocity{0.0f};
    };
    // Every body of the world, in the world's own order, appended to `out` (the state hash reads
    // them once a tick; nothing is synced or built for it).
    void ReadBodyStates(std::vector<BodyState>& out) const;
    // The world position and rotation of every collider's entity now, in the world's order.
    void ReadColliderPoses(std::vector<std::pair<glm::vec3, glm::quat>>& out) const;

    // A collider that moves farther than this in one step is taken to have been teleported: its
    // path is not swept for contacts.
    float maxSweepDistance = 20.0f;

  private:
    friend class Collider;
    friend class RigidBody;
    friend class SphereSensor;
    friend class ColliderGroup;
    std::unique_ptr<detail::WorldImpl> _impl;
};

// The world of the running engine; aborts with a message when the engine has none.
PhysicsWorld& Physics();
// The world of the running engine, or null.
PhysicsWorld* FindPhysics();

}  // namespace salvo
