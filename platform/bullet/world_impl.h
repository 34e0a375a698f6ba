// The Bullet side of the physics world: records that mirror colliders and bodies, and the world
// that owns them. Private to platform/bullet.
#pragma once

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexPenetrationDepthSolver.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/bullet/box_grid.h"
#include "platform/physics.h"

namespace salvo::detail {

inline btVector3 ToBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

struct BodyRecord;
struct GroupRecord;

// One link of an entity's parent chain as last read: when no link changed, the world transform
// did not change either, which is much cheaper to check than to recompute.
struct ChainLink {
    const Entity* entity = nullptr;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};
struct Chain {
    ChainLink self;             // kept inline: most colliders sit on root entities
    std::vector<ChainLink> up;  // ancestors, nearest first
    const Entity* Parent() const { return up.empty() ? nullptr : up.front().entity; }
};

// What every Bullet object's user pointer points to.
struct ObjectRecord {
    enum class Type { Collider, Body, Group };
    explicit ObjectRecord(Type t) : type(t) {}

    Type type;
    // Bumped whenever the object's pose or shape changes: trigger pairs whose objects kept their
    // versions keep their last answer.
    uint64_t version = 1;
    uint32_t layerBits = 1;
    bool trigger = false;
    bool dynamic = false;
    bool empty = false;  // a body with no solid part: meets nothing
    bool inWorld = false;
    bool inTriggerWorld = false;
    BodyRecord* owner = nullptr;  // the body this object belongs to (objects of one body never meet)
    btCollisionObject* bt = nullptr;
    Chain chain;
    // Its number in the grid sensors search, while it is filed there.
    uint32_t gridId = UINT32_MAX;
};

struct ColliderProxy : ObjectRecord {
    ColliderProxy() : ObjectRecord(Type::Collider) {}

    // Read in every step for every collider: kept together.
    Collider* collider = nullptr;
    Collider::ShapeDesc desc;
    glm::vec3 center{0.0f};
    int layer = 0;
    float friction = 0.5f;
    float bounciness = 0.0f;
    BodyRecord* part = nullptr;      // the body whose shape holds this collider's shape
    GroupRecord* group = nullptr;    // the group whose shape holds it (it has no object of its own)
    BodyRecord* wantPart = nullptr;  // where it should be, decided when placement is dirty
    int restSteps = 0;
    bool kinematic = false;  // a solid collider moved by code, without a body
    bool movedSinceStep = false;
    bool hasStepPose = false;
    bool inStepList = false;
    bool needsRebuild = true;
    bool placementDirty = true;
    bool shapeDirty = true;
    bool poseDirty = false;
    bool inPending = false;
    bool alive = true;

    size_t index = 0;     // in the world's lists
    uint64_t serial = 0;  // the collider's creation order
    uint64_t regId = 0;   // new each time the collider joins the world

    glm::vec3 scale{1.0f};
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    std::unique_ptr<btConvexShape> shape;
    float minHalfExtent = 0.0f;
    // Own object, when not a solid part of a body: a rigid body of zero mass for a solid collider
    // (so that moving it by code pushes bodies), a plain collision object for a trigger.
    std::unique_ptr<btCollisionObject> object;
    btTransform localInBody = btTransform::getIdentity();

    btTransform pose = btTransform::getIdentity();      // world transform of the shape now
    btTransform stepPose = btTransform::getIdentity();  // ... at the end of the last step
};

struct BodyRecord : ObjectRecord {
    BodyRecord() : ObjectRecord(Type::Body) { owner = this; }

    RigidBody* rb = nullptr;
    size_t index = 0;  // in the world's list of bodies
    bool alive = true;
    bool kinematicField = false;
    bool useGravity = true;
    bool freezeRotation = false;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.0f;

    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 offset{0.0f};  // entity-local, scaled: from the entity's origin to the body's
    std::vector<ColliderProxy*> parts;
    bool needsRebuild = true;
    // The entity's transform version when its chain was last read: while it stays the same, neither
    // the entity nor an ancestor moved, and the chain needs no walk.
    uint64_t chainVersion = UINT64_MAX;

    btEmptyShape emptyShape;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;  // last: it refers to the shapes above
};

// A ColliderGroup: one trigger object in the broadphase whose shape is a compound of its members'
// shapes, placed in the group's frame as they stood when they joined. The compound gives the group
// its box and answers the general queries (rays, casts); the contact tests take each member as it
// stands now, read from its entity, found through a grid of the members' boxes in the group's frame.
struct GroupRecord : ObjectRecord {
    GroupRecord() : ObjectRecord(Type::Group) { trigger = true; }

    ColliderGroup* component = nullptr;
    size_t index = 0;  // in the world's list of groups
    bool alive = true;
    uint64_t transformVersion = UINT64_MAX;  // the entity's, when its pose was last read
    btTransform pose = btTransform::getIdentity();
    btCompoundShape compound{true, 0};
    btCollisionObject object;
    // Members, by their place in this list (ColliderProxy::index), with their boxes in the group's
    // frame filed under the same numbers.
    std::vector<std::unique_ptr<ColliderProxy>> members;
    BoxGrid local{1.0f};
};

// A swept sensor (physics.h): a sphere outside Bullet, with the contacts it is in.
struct Sensor {
    struct Contact {
        uint64_t regId;  // the other collider's registration
        int64_t seen;    // the last step that found it where the sensor stands
    };
    uint32_t use = 0;
    bool alive = false;
    SensorListener* listener = nullptr;
    SphereSensor* follows = nullptr;  // the component whose entity it stands at
    BodyRecord* owner = nullptr;      // the body that entity rides, never met
    uint64_t serial = 0;
    btScalar radius = 0.0f;
    btScalar sweepFrom = 0.0f;  // the shortest path that is swept
    int layer = 0;
    uint32_t layerBits = 1;
    btVector3 position{0.0f, 0.0f, 0.0f};
    btVector3 velocity{0.0f, 0.0f, 0.0f};
    bool moving = false;                       // has a velocity
    btVector3 stepPosition{0.0f, 0.0f, 0.0f};  // where the last step left it
    bool hasStepPosition = false;
    // Whether the box a trigger sphere would hold here is grown by Bullet's contact threshold: a
    // new trigger's box is its shape's, and every move of it after its first step grows it.
    bool boxGrown = false;
    BoxGrid::EmptyRows emptyRows;  // where the grid last found nothing near it
    size_t live = 0;               // its place in the world's list of live sensors
    std::vector<Contact> contacts;
};

struct WorldImpl;

// Decides which broadphase pairs exist at all: objects of one body never meet; layers must meet;
// a pair with a trigger always may; solid pairs only when one side is dynamic.
struct PairFilter : btOverlapFilterCallback {
    explicit PairFilter(WorldImpl& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    WorldImpl& world;
};

// Keeps the list of broadphase pairs that hold a trigger.
struct PairTracker : btOverlappingPairCallback {
    explicit PairTracker(WorldImpl& w) : world(w) {}
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override;
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher* d) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* p, btDispatcher* d) override;
    WorldImpl& world;
};

// Bullet's pair cache, with each proxy's pairs listed beside it: taking an object out of the world
// then visits its own pairs instead of every pair in the world, so removing N objects costs O(N)
// and not O(N * pairs). Each pair keeps its slots in the two lists in its spare user field.
class PairCache : public btHashedOverlappingPairCache {
  public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override;
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher* d) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* p, btDispatcher* d) override;
    void cleanProxyFromPairs(btBroadphaseProxy* p, btDispatcher* d) override;
    // The proxies `p` shares a pair with (empty when it has none).
    const std::vector<btBroadphaseProxy*>& Partners(const btBroadphaseProxy* p) const;

  private:
    void Link(btBroadphasePair& pair);
    void Unlink(btBroadphasePair& pair);
    void EraseSlot(btBroadphaseProxy* owner, uint32_t slot);
    static uint32_t RecordOf(const btBroadphasePair& pair);
    // Where `owner` lists the pair's other proxy, in `owner`'s entry of _partners.
    uint32_t& SlotOf(const btBroadphasePair& pair, const btBroadphaseProxy* owner);
    std::unordered_map<const btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> _partners;
    // Each live pair's places in its two proxies' lists, by record number; freed numbers are reused.
    struct Slots {
        uint32_t first;   // in the list of the pair's first proxy
        uint32_t second;  // in the list of its second
    };
    std::vector<Slots> _slots;
    std::vector<uint32_t> _freeRecords;
    static const std::vector<btBroadphaseProxy*> kNone;
};

// The dynamics world, with each moving body's place in Bullet's list of them kept on the body:
// Bullet looks a body up there by a linear search on removal.
class DynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void updateAabbs() override;
    void saveKinematicState(btScalar timeStep) override;
};

// The broadphase, telling the world where each object's box goes, so the grid that sensors search
// follows every object without a walk of its own.
class Broadphase : public btDbvtBroadphase {
  public:
    using btDbvtBroadphase::btDbvtBroadphase;
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int group, int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    WorldImpl* world = nullptr;
};

// Bullet's narrow phase runs on solid pairs only; trigger pairs are tested by the world itself.
class Dispatcher : public btCollisionDispatcher {
  public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

// A trigger test asks only whether two shapes overlap, never how deep. Bullet calls a penetration
// solver only once it has found that the shapes' cores (the shapes less their margins) meet or
// touch, so the shapes overlap: this one says so at once, where the default one would spend most of
// the test's time measuring the depth.
class OverlapOnlySolver : public btConvexPenetrationDepthSolver {
  public:
    bool calcPenDepth(btSimplexSolverInterface&, const btConvexShape*, const btConvexShape*,
                      const btTransform& transA, const btTransform&, btVector3& v, btVector3& pa,
                      btVector3& pb, btIDebugDraw*) override {
        v = btVector3(0.0f, 1.0f, 0.0f);
        pa = transA.getOrigin();
        pb = pa - v * 1e-3f;  // any positive depth reads as "overlapping"
        return true;
    }
};

// The dispatcher of trigger tests: Bullet's own on the world's configuration (its pools and pair
// algorithms), with the overlap-only solver in every convex pair's test. A configuration of its own
// would make and clear a second set of pools at start.
class OverlapDispatcher : public btCollisionDispatcher {
  public:
    explicit OverlapDispatcher(btCollisionConfiguration* config);

  private:
    OverlapOnlySolver _solver;
    btConvexConvexAlgorithm::CreateFunc _convexConvex{&_solver};
};

// The creation order shared by colliders and sensors (physics.cpp).
uint64_t NextColliderSerial();

inline ObjectRecord* RecordOf(const btCollisionObject* o) {
    return o ? static_cast<ObjectRecord*>(o->getUserPointer()) : nullptr;
}
inline ObjectRecord* RecordOf(const btBroadphaseProxy* p) {
    return RecordOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

struct WorldImpl {
  public:
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl();

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(RigidBody& r);
    void RemoveBody(RigidBody& r);
    void AddGroup(ColliderGroup& g);
    void RemoveGroup(ColliderGroup& g);

    // Sensors (world_sensors.cpp).
    SensorId AddSensor(const btVector3& position, float radius, int layer, SensorListener& listener,
                       uint64_t serial, SphereSensor* follows);
    void AddFollower(SphereSensor& c);
    Sensor* SensorOf(SensorId id);
    const Sensor* SensorOf(SensorId id) const;
    void RemoveSensor(SensorId id);
    size_t SensorCount() const { return _liveSensors.size(); }
    std::vector<std::pair<glm::vec3, glm::vec3>> SensorStates() const;
    // The broadphase's word that an object's box was made, moved or dropped.
    void BoxPlaced(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi);
    void BoxDropped(btBroadphaseProxy* proxy);

    // Brings Bullet in line with the components. `step` is true at the start of a physics step
    // (motion is then judged against the last step); queries sync with it false.
    void Sync(bool step);
    // Builds one body that code is about to push, with the colliders on its entity, and leaves
    // the rest of the world to the next sync.
    void SyncBody(BodyRecord& b);
    void Step(float dt);
    bool LayersMeet(uint32_t a, uint32_t b) const;
    void SetMatrixDirty() { _matrixDirty = true; }
    void SetGravity(const btVector3& g);
    btVector3 Gravity() const { return _world.getGravity(); }

    // Queries.
    struct RayHitRaw {
        ColliderProxy* proxy;
        float fraction;
        btVector3 normal;
    };
    std::vector<RayHitRaw> RayTest(glm::vec3 origin, glm::vec3 dir, float length, uint32_t mask,
                                   bool triggers, bool all);
    float RayLength(glm::vec3 origin, glm::vec3 dir, float maxDistance);
    std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, uint32_t mask, bool triggers);
    bool InContact(const ColliderProxy& a, const ColliderProxy& b) const;

    // Pair bookkeeping (from the broadphase callbacks).
    void AddCandidate(btBroadphaseProxy* p0, btBroadphaseProxy* p1);
    void RemoveCandidate(btBroadphaseProxy* p0, btBroadphaseProxy* p1);
    void DropCandidate(ObjectRecord* a, ObjectRecord* b);

    size_t ColliderCount() const { return _proxies.size(); }
    size_t BodyCount() const { return _bodies.size(); }
    int64_t StepCount() const { return _step; }
    void ReadBodyStates(std::vector<PhysicsWorld::BodyState>& out) const;
    void ReadColliderPoses(std::vector<std::pair<glm::vec3, glm::quat>>& out) const;

    // A group member's pose as it stands now, read from its entity.
    btTransform MemberPose(const ColliderProxy& p) const;
    // Calls visit(member) for each member whose box in the group's frame meets the world box
    // [lo, hi] (widened a little for the rounding of the poses since its members joined).
    template <class Visit>
    void MembersNear(GroupRecord& g, const btVector3& lo, const btVector3& hi, Visit&& visit);

    PhysicsWorld& owner;
    uint32_t matrix[kPhysicsLayerCount];

  private:
    struct PairKey {
        const void* a;
        const void* b;
        bool operator==(const PairKey&) const = default;
    };
    struct PairKeyHash {
        size_t operator()(const PairKey& k) const {
            auto x = reinterpret_cast<uintptr_t>(k.a), y = reinterpret_cast<uintptr_t>(k.b);
            return std::hash<uintptr_t>()(x * 0x9E3779B97F4A7C15ull ^ (y + 0x632BE59BD9B4E019ull + (x << 6)));
        }
    };
    struct ContactKey {
        uint64_t lo;  // the two colliders' registrations, lower first: one that joins again is new
        uint64_t hi;
        bool operator==(const ContactKey&) const = default;
    };
    struct ContactKeyHash {
        size_t operator()(const ContactKey& k) const {
            return std::hash<uint64_t>()(k.lo * 0x9E3779B97F4A7C15ull ^ (k.hi + 0x632BE59BD9B4E019ull));
        }
    };
    struct Contact {
        ContactKey key;
        int64_t seen;   // the last step that found it
        bool touching;  // found by its pair's last overlap test (not only crossed by a path)
        // Who hears the exit, in the order they heard the entry, and the delivery order key.
        Ref<Collider> first;
        Ref<Collider> second;
        uint64_t lo;
        uint64_t hi;
    };
    // A broadphase pair that holds a trigger, with the contacts of its colliders.
    struct Candidate {
        ObjectRecord* a;
        ObjectRecord* b;
        btCollisionObject* oa;
        btCollisionObject* ob;
        uint64_t va = 0;
        uint64_t vb = 0;
        std::vector<std::pair<ColliderProxy*, ColliderProxy*>> touching;  // the last test's answer
        std::vector<Contact> contacts;
    };
    // A contact that began; for a sensor's, `first` is null and `sensor` names it.
    struct Event {
        ColliderProxy* first;
        ColliderProxy* second;
        uint64_t lo;
        uint64_t hi;
        SensorId sensor{};
    };

    static ContactKey KeyOf(const ColliderProxy& p, const ColliderProxy& q) {
        return p.regId < q.regId ? ContactKey{p.regId, q.regId} : ContactKey{q.regId, p.regId};
    }

    void Adopt();
    void PollCollider(ColliderProxy& p, bool step);
    void PollBody(BodyRecord& b, bool step);
    bool ReadChain(ObjectRecord& r, const Entity& e);
    void BuildShape(ColliderProxy& p);
    void BuildStandalone(ColliderProxy& p);
    void RebuildBody(BodyRecord& b);
    void DetachBody(BodyRecord& b);
    void UpdatePartPoses(BodyRecord& b, bool step);
    btTransform ColliderPose(const ColliderProxy& p) const;
    btTransform BodyTransform(const BodyRecord& b) const;
    BodyRecord* BodyOnEntity(const Entity& e) const;
    BodyRecord* BodyAbove(const Entity& e) const;
    void AddObject(ObjectRecord& r, btCollisionObject* object, int group);
    void UpdateAabb(ObjectRecord& r);
    void RemoveObject(ObjectRecord& r);
    void WakeTouching(btCollisionObject* o);
    void MarkStep(ColliderProxy& p);
    static constexpr size_t kNoCandidate = static_cast<size_t>(-1);
    size_t CandidateIndexOf(const ColliderProxy& p, const ColliderProxy& q) const;
    Candidate* CandidateOf(const ColliderProxy& p, const ColliderProxy& q);
    void Touch(ColliderProxy& p, ColliderProxy& q, bool swept, Candidate* pair);
    // Moves a contact that ended to the exits told at the end of the step.
    void End(Contact& contact) { _exits.push_back(std::move(contact)); }
    void EndUnseen(std::vector<Contact>& contacts);
    void Narrow(Candidate& c);
    void NarrowGroup(Candidate& c, GroupRecord& g, btCollisionObject& other);
    void Sweep(ColliderProxy& p);
    // Groups (world_groups.cpp).
    GroupRecord* GroupAbove(const Entity& e) const;
    void AddMember(GroupRecord& g, Collider& c);
    // A new proxy of `c`, its settings read and checked, not yet in the world.
    std::unique_ptr<ColliderProxy> NewProxy(Collider& c, bool trigger);
    void RemoveMember(ColliderProxy& p);
    void PollGroup(GroupRecord& g);
    // Sensors' step (world_sensors.cpp).
    void EvaluateSensors(float dt);
    bool SensorMeets(const Sensor& s, const ObjectRecord& r) const;
    bool SensorMeets(const Sensor& s, const ColliderProxy& q) const;
    void SensorTouch(Sensor& s, uint32_t slot, ColliderProxy& q, bool swept);
    // Tests the sensor where it stands, and along its path since the last step, against one object.
    void SensorAtRest(Sensor& s, uint32_t slot, ObjectRecord& r);
    void SensorPath(Sensor& s, ObjectRecord& r, std::vector<ColliderProxy*>& hits);
    void StartGrid();
    void EvaluateContacts();
    void Deliver();
    void DeliverExits();
    void FreeRetired();
    void Validate(const ColliderProxy& p) const;

    // Bullet's default pools hold 4,096 contact manifolds and pair algorithms, made and cleared at
    // start (several megabytes, a good part of a headless start); a level has far fewer pairs at
    // once, and past a pool's end Bullet allocates from the heap.
    static btDefaultCollisionConstructionInfo SmallPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }

    // Bullet, in the order it must be built (and torn down in reverse).
    PairFilter _filter{*this};
    PairTracker _tracker{*this};
    btDefaultCollisionConfiguration _config{SmallPools()};
    Dispatcher _dispatcher{&_config};
    PairCache _pairs;
    Broadphase _broadphase{&_pairs};
    btSequentialImpulseConstraintSolver _solver;
    DynamicsWorld _world{&_dispatcher, &_broadphase, &_solver, &_config};
    // Triggers live in the same broadphase but outside the dynamics world, whose per-step loops
    // visit every object it holds: resting triggers then cost nothing there.
    btCollisionWorld _triggers{&_dispatcher, &_broadphase, &_config};
    // Tests trigger pairs (it holds no objects of its own).
    OverlapDispatcher _overlapDispatcher{&_config};
    btCollisionWorld _overlaps{&_overlapDispatcher, &_broadphase, &_config};

    std::vector<std::unique_ptr<ColliderProxy>> _proxies;
    // Beside _proxies, in one array: what the per-step poll needs to see that a resting collider
    // has not changed, without touching its proxy. `quiet` says the proxy has nothing pending.
    struct Hot {
        ColliderProxy* proxy;
        Collider* collider;
        const Entity* entity;
        uint64_t transformVersion = 0;
        bool quiet = false;
        bool isTrigger = false;
        int layer = 0;
        float friction = 0.0f;
        float bounciness = 0.0f;
        glm::vec3 center{0.0f};
        Collider::ShapeDesc desc;
    };
    std::vector<Hot> _hot;
    static bool Unchanged(const Hot& h);
    void Snapshot(Hot& h);
    void Unquiet(const ColliderProxy& p) {
        if (!p.group) _hot[p.index].quiet = false;
    }
    std::vector<std::unique_ptr<BodyRecord>> _bodies;
    std::vector<std::unique_ptr<GroupRecord>> _groups;
    // Records that left the world; freed once nothing in flight can point at them.
    std::vector<std::unique_ptr<ColliderProxy>> _retiredProxies;
    std::vector<std::unique_ptr<BodyRecord>> _retiredBodies;
    std::vector<std::unique_ptr<GroupRecord>> _retiredGroups;
    std::vector<std::unique_ptr<btConvexShape>> _retiredShapes;

    std::vector<Candidate> _candidates;
    std::unordered_map<PairKey, size_t, PairKeyHash> _candidateIndex;
    // Contacts without a pair: their pair went away (an object left, was rebuilt or moved apart)
    // or a path crossed a collider it has no pair with. Each ends at the end of the step unless a
    // pair takes it up again.
    std::unordered_map<ContactKey, Contact, ContactKeyHash> _loose;
    std::vector<Event> _events;
    // Contacts that ended, told at the end of the step: their colliders are held by handle, as
    // either may be gone by then.
    std::vector<Contact> _exits;
    std::vector<ColliderProxy*> _stepList;
    std::vector<ColliderProxy*> _pending;  // colliders whose Bullet object must be rebuilt or moved

    // Sensors by slot (a removed one's slot is used again, with the next use), the live ones
    // listed apart, and the grid they search, kept from the first sensor on.
    std::vector<Sensor> _sensors;
    std::vector<uint32_t> _freeSensorSlots;
    std::vector<uint32_t> _liveSensors;
    BoxGrid _grid{4.0f};
    std::vector<ColliderProxy*> _sensorHits;  // a step's crossings of one sensor
    std::vector<ObjectRecord*> _gridRecords;  // by grid number
    std::vector<uint32_t> _freeGridIds;
    bool _gridOn = false;
    // The probe of a sensor's general tests (against shapes with no closed-form test).
    btSphereShape _probeShape{0.5f};
    btCollisionObject _probe;

    uint64_t _nextRegId = 0;
    int64_t _step = 0;
    int _triggerObjects = 0;
    bool _matrixDirty = false;
    bool _adopted = false;
    bool _delivering = false;
};

template <class Visit>
void WorldImpl::MembersNear(GroupRecord& g, const btVector3& lo, const btVector3& hi, Visit&& visit) {
    // The box, turned into the group's frame: its centre moved there, its extent along the group's
    // axes that of a box that holds it. The members stand where they stood when they joined, give or
    // take the rounding of the poses since.
    constexpr btScalar kSlack = 0.01f;
    const btVector3 centre = g.pose.invXform((lo + hi) * 0.5f);
    const btMatrix3x3 back = g.pose.getBasis().transpose().absolute();
    const btVector3 extent = back * ((hi - lo) * 0.5f) + btVector3(kSlack, kSlack, kSlack);
    g.local.Query(centre - extent, centre + extent, [&](uint32_t id) { visit(*g.members[id]); });
}

}  // namespace salvo::detail
