/*
 * Keeps the entity tree with its cached world transforms and active flags, numbers component
 * kinds, and passes components' routines and delayed calls to the engine's scheduler. Transform
 * setters write only local values and mark the subtree stale; the world values are rebuilt from
 * the root down when next read. Changes of active state are worked out here but carried out by the
 * engine. A component is linked to its entity and its kind registered before the engine hears of
 * it.
 */
#include "platform/entity.h"

#include <algorithm>
#include <deque>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#include <mutex>
#include <string>

#include "platform/log.h"
#include "platform/loop.h"
#include "platform/maths.h"
#include "platform/scene.h"

namespace salvo {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;
}  // namespace

glm::quat EulerToQuat(glm::vec3 degrees) {
    glm::quat qx = AngleAxis(degrees.x * kDegToRad, glm::vec3(1, 0, 0));
    glm::quat qy = AngleAxis(degrees.y * kDegToRad, glm::vec3(0, 1, 0));
    glm::quat qz = AngleAxis(degrees.z * kDegToRad, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 QuatToEuler(glm::quat q) {
    // Inverse of y * x * z: read the rotation matrix's columns.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // With the order y * x * z, column 2 is (sin y cos x, -sin x, cos y cos x), so its middle
    // entry gives the pitch, and cos x cancels out of the ratio used for the yaw.
    float sx = -m[2][1];
    // Rounding can push the value just past 1, where the arcsine is undefined.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = Asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = Atan2(m[2][0], m[2][2]);
        z = Atan2(m[0][1], m[1][1]);
    } else {
        // Near a pitch of 90 or -90 degrees yaw and roll turn about the same axis and can't be
        // told apart, so roll is set to 0 and yaw takes the whole turn. For example (90, 30, 10)
        // reads back as (90, 20, 0), the same rotation.
        y = Atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        // -10 became 350 above. A tiny negative angle would land just under 360, so it is snapped
        // to 0.
        if (deg >= 359.9995f) deg = 0.0f;
        return deg;
    };
    return {wrap(x * kRadToDeg), wrap(y * kRadToDeg), wrap(z * kRadToDeg)};
}

// ---- kinds ----

SALVO_DEFINE_ROOT_KIND(Component);

namespace {

struct KindRegistry {
    std::mutex lock;
    std::deque<KindRecord> records;  // by id; a deque keeps them in place as it grows
};

KindRegistry& Kinds() {
    static KindRegistry registry;
    return registry;
}

}  // namespace

void Kind::Register() const {
    if (_record.load(std::memory_order_acquire)) return;
    KindRegistry& registry = Kinds();
    std::lock_guard<std::mutex> hold(registry.lock);
    // Checked again under the lock, because another thread may have registered the kind since the
    // first check.
    if (_record.load(std::memory_order_relaxed)) return;
    // The bases first, so that every family lists its kinds in the order they came.
    std::vector<const Kind*> line;
    for (const Kind* k = this; k; k = k->_base) line.push_back(k);
    for (auto k = line.rbegin(); k != line.rend(); ++k) {
        if ((*k)->_record.load(std::memory_order_relaxed)) continue;
        KindRecord& record = registry.records.emplace_back();
        record.id = static_cast<KindId>(registry.records.size() - 1);
        record.family.push_back(record.id);
        // Adds the new id to the family of every ancestor, which the root-first order has already
        // registered. If Component, Collider and BoxCollider get 0, 1 and 2, Component's family is
        // 0, 1, 2 and Collider's is 1, 2.
        for (const Kind* base = (*k)->_base; base; base = base->_base)
            registry.records[base->Id()].family.push_back(record.id);
        (*k)->_record.store(&record, std::memory_order_release);
    }
}

// ---- Component ----

Engine& Component::GetEngine() const {
    return _entity->GetEngine();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    Engine& engine = GetEngine();
    // Before the component is born, or while its entity is inactive, only the flag changes and the
    // engine is not called.
    if (!_born || !_entity->ActiveInHierarchy()) return;
    if (enabled)
        engine.Activate(*this);
    else
        engine.Deactivate(*this);
}

// Work is owned by a component that can run it: one whose entity is inactive or that is disabled
// would never be stopped by a deactivation, so it starts nothing (id 0, never running) and says so.
bool Component::CanOwnWork(const char* what) const {
    if (_enabled && _entity->ActiveInHierarchy()) return true;
    GetEngine().GetLog().Write(std::string(what) + ": " + _entity->Path() +
                               (_enabled ? " is inactive" : " is disabled") + "; nothing was started");
    return false;
}

int Component::StartRoutine(Routine routine) {
    if (!CanOwnWork("StartRoutine")) return 0;
    // Another component's routine would outlive the object it runs in when that one is
    // deactivated: it runs only on its own component's list.
    if (const Component* creator = routine.Creator(); creator && creator != this) {
        GetEngine().GetLog().Write("StartRoutine: " + _entity->Path() + " was given a routine of " +
                                   creator->GetEntity().Path() + "; it runs only on its own component");
        return 0;
    }
    return GetEngine().GetScheduler().Start(this, std::move(routine));
}
void Component::StopRoutine(int id) {
    GetEngine().GetScheduler().Stop(id);
}
void Component::StopAllRoutines() {
    GetEngine().GetScheduler().StopOwner(this);
}
int Component::Invoke(std::function<void()> call, float delaySeconds) {
    if (!CanOwnWork("Invoke")) return 0;
    return GetEngine().GetScheduler().Schedule(this, std::move(call), delaySeconds, -1.0, false);
}
int Component::InvokeRepeating(std::function<void()> call, float delaySeconds, float intervalSeconds) {
    if (!CanOwnWork("InvokeRepeating")) return 0;
    // The clamp keeps a negative interval from being mistaken for the -1 that Invoke passes for a
    // single call.
    return GetEngine().GetScheduler().Schedule(this, std::move(call), delaySeconds,
                                               std::max(intervalSeconds, 0.0f), false);
}
int Component::InvokeRealtime(std::function<void()> call, float delaySeconds) {
    if (!CanOwnWork("InvokeRealtime")) return 0;
    return GetEngine().GetScheduler().Schedule(this, std::move(call), delaySeconds, -1.0, true);
}
void Component::CancelInvoke(int id) {
    GetEngine().GetScheduler().Stop(id);
}

// ---- Entity ----

Entity::Entity(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {}

Entity::~Entity() {
    // Handles share this flag and keep it allocated, so they can still read it after the entity is
    // gone. It is cleared before the members are destroyed, so handles already read empty while
    // the components go.
    _life->alive = false;
}

Engine& Entity::GetEngine() const {
    return _scene->GetEngine();
}

void Entity::Attach(std::unique_ptr<Component> component) {
    component->_entity = this;
    component->_kind->Register();
    // The reference is taken before the move, which leaves the pointer null.
    Component& c = *component;
    _components.push_back(std::move(component));
    GetEngine().ComponentAdded(c);
}

void Entity::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActiveInHierarchy();
}

void Entity::RefreshActiveInHierarchy() {
    // An active entity under an inactive parent stays inactive, so SetActive(true) there changes
    // only its own flag.
    bool now = _activeSelf && (!_parent || _parent->_activeInHierarchy);
    if (now == _activeInHierarchy) return;
    if (now)
        GetEngine().ActivateTree(*this);
    else
        GetEngine().DeactivateTree(*this);
}

std::vector<Entity*>& Entity::SiblingList() {
    return _parent ? _parent->_children : _scene->_roots;
}

void Entity::SetParent(Entity* parent, bool keepWorldTransform) {
    if (parent == _parent) return;
    for (Entity* p = parent; p; p = p->_parent)
        if (p == this) return;  // never under one's own subtree
    // World values must be read before the parent changes, since they are computed through it.
    glm::vec3 worldPos = Position();
    glm::quat worldRot = Rotation();
    glm::vec3 worldScale = LossyScale();

    // SiblingList depends on _parent, so the old list is fetched before _parent is replaced. With
    // a null parent the entity joins the roots of the scene it is already in.
    auto& oldList = SiblingList();
    oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
    Scene* oldScene = _scene;
    _parent = parent;
    if (parent && &parent->GetScene() != oldScene) oldScene->MoveSubtreeTo(*this, parent->GetScene());
    SiblingList().push_back(this);
    TransformChanged();

    if (keepWorldTransform) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        // Divides by the size of the parent's scale and puts the sign back: a world scale of 6
        // under a parent scale of -2 gives -3. The floor of 1e-6 avoids dividing by zero.
        SetLocalScale(worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)) *
                      glm::sign(parentScale));
    }
    // Comes last, so that whatever the engine runs on activation finds the entity in its final
    // place.
    RefreshActiveInHierarchy();
}

void Entity::SetTag(std::string tag) {
    if (tag == _tag) return;
    // The scene lists entities by tag, so the entity is taken out while it still carries the old
    // one.
    _scene->Untag(*this);
    _tag = std::move(tag);
    _scene->Tag(*this);
}

int Entity::SiblingIndex() const {
    auto& list = const_cast<Entity*>(this)->SiblingList();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Entity::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The entity is already out of the list, so the size is the last valid place. In A, B, C,
    // moving A to 1 gives B, A, C, and any larger index puts it last.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

Entity* Entity::Find(std::string_view path) const {
    const Entity* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Entity* next = nullptr;
        for (Entity* child : at->_children)
            if (child->_name == name) {
                // Takes the first child of that name and never backtracks: with two children named
                // A, "A/B" fails if only the second has a B. An empty path returns this entity.
                next = child;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Entity*>(at);
}

std::string Entity::Path() const {
    return _parent ? _parent->Path() + "/" + _name : _name;
}

Entity* Entity::Root() {
    Entity* e = this;
    while (e->_parent) e = e->_parent;
    return e;
}

glm::vec3 Entity::LocalEulerAngles() const {
    return QuatToEuler(_localRotation);
}
void Entity::SetLocalEulerAngles(glm::vec3 degrees) {
    _localRotation = EulerToQuat(degrees);
    TransformChanged();
}

namespace {
// Every transform change gets a new number, so a version seen once is never seen again.
uint64_t g_transformChanges = 0;
}  // namespace

void Entity::TransformChanged() {
    // Numbered before the early return, so an entity that is already stale still reports a new
    // version.
    _transformVersion = ++g_transformChanges;
    // A stale entity has stale descendants (reading one rebuilds its ancestors first), so the walk
    // stops where it meets one: moving an entity again before anything reads it costs nothing.
    if (_worldStale) return;
    _worldStale = true;
    _inverseStale = true;
    for (Entity* child : _children) child->TransformChanged();
}

const Entity::WorldTransform& Entity::World() const {
    if (!_worldStale) return _world;
    if (_parent) {
        const WorldTransform& p = _parent->World();
        _world.matrix = p.matrix * LocalMatrix();
        _world.rotation = p.rotation * _localRotation;
        // Multiplies axis by axis and ignores rotation, so under an unevenly scaled parent a
        // rotated child's value can differ from the scale in the matrix.
        _world.scale = p.scale * _localScale;
    } else {
        _world.matrix = LocalMatrix();
        _world.rotation = _localRotation;
        _world.scale = _localScale;
    }
    _worldStale = false;
    return _world;
}

const glm::mat4& Entity::WorldToLocal() const {
    const glm::mat4& world = LocalToWorld();
    // The inverse has its own flag because reading the world matrix refreshes only that matrix;
    // the costlier inversion waits until it is asked for.
    if (_inverseStale) {
        _worldInverse = glm::inverse(world);
        _inverseStale = false;
    }
    return _worldInverse;
}

glm::mat4 Entity::LocalMatrix() const {
    // A point is scaled, then rotated, then moved. With scale 2, a 90 degree turn about y and
    // position (5, 0, 0), local (1, 0, 0) ends at (5, 0, -2).
    glm::mat4 m = glm::translate(glm::mat4(1.0f), _localPosition);
    m *= glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

void Entity::SetPosition(glm::vec3 position) {
    // Only the local position is stored, so the target is taken into the parent's space. Under an
    // unrotated parent at (10, 0, 0) with scale 2, world x = 14 is stored as 2.
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(position) : position);
}

void Entity::SetRotation(glm::quat rotation) {
    // World rotation is parent * local, so the parent's inverse has to be multiplied on the left.
    SetLocalRotation(_parent ? glm::inverse(_parent->Rotation()) * rotation : rotation);
}

glm::vec3 Entity::EulerAngles() const {
    return QuatToEuler(Rotation());
}
void Entity::SetEulerAngles(glm::vec3 degrees) {
    SetRotation(EulerToQuat(degrees));
}

glm::vec3 Entity::TransformPoint(glm::vec3 local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Entity::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

}  // namespace salvo
