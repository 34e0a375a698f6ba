// Entities, components and the handles that outlive them.
//
// An entity is a node of a scene: name, tag, active flag, transform, parent, ordered children and
// components. Entities are owned by their scene; everything else holds a Ref, which reads as empty
// once the entity is destroyed.
#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace salvo {

class Collider;
class Component;
class Engine;
class Entity;
class Routine;
class Scene;

// Shared between an entity and every handle to it; cleared when the entity is destroyed.
struct Life {
    bool alive = true;
};

// ---- kinds ----
//
// A kind is a class's own identity among the components (and among the engine's subsystems), and
// names the kind of its base. Each class declares it in its body, naming its nearest base that has
// a kind, and defines it once, in a .cpp of the library that defines the class:
//
//     class BoxCollider : public Collider {
//       public:
//         SALVO_KIND(BoxCollider, Collider);
//         ...
//     };
//     SALVO_DEFINE_KIND(BoxCollider);  // in physics.cpp
//
// The kind is that one object, never a name: two classes of one name in anonymous namespaces of
// two files are two kinds, and the window module, which takes the definition from the program as
// it takes any function, sees the same kinds as the program. A lookup of a class finds its derived
// classes too (Collider finds BoxCollider), and no runtime type information is read. A class that
// leaves out its line fails to compile where it is added or looked up; one that names a base that
// is not its nearest kind fails where its kind is defined; one without its definition fails to
// link.
//
// A component kind is registered when its first component is added: it gets a small number (the
// index of the engine's per-kind lists) and joins the family of each kind it derives from (the
// kinds seen so far that are it or derive from it). Components are added and looked up on one
// thread at a time (a scene built on a worker is handed over before the frames begin).
using KindId = uint32_t;
struct KindRecord;

class Kind {
  public:
    constexpr explicit Kind(const Kind* base) : _base(base) {}
    Kind(const Kind&) = delete;
    Kind& operator=(const Kind&) = delete;

    // The kind of the class's base; null for the roots (Component, Subsystem).
    const Kind* Base() const { return _base; }
    // Whether this is `kind` or derives from it.
    bool Is(const Kind& kind) const {
        for (const Kind* k = this; k; k = k->_base)
            if (k == &kind) return true;
        return false;
    }
    // A registered kind's number, and its family (empty while the kind is unregistered: no
    // component of it, or of a kind derived from it, was ever added).
    KindId Id() const;
    const std::vector<KindId>& Family() const;
    // Registers the kind and its bases, once.
    void Register() const;

  private:
    const Kind* _base;
    mutable std::atomic<const KindRecord*> _record{nullptr};
};

// What the registry keeps of a registered kind.
struct KindRecord {
    KindId id = 0;
    std::vector<KindId> family;
};

inline KindId Kind::Id() const {
    return _record.load(std::memory_order_acquire)->id;
}
inline const std::vector<KindId>& Kind::Family() const {
    static const std::vector<KindId> kNone;
    const KindRecord* record = _record.load(std::memory_order_acquire);
    return record ? record->family : kNone;
}

// For the check that a class names its nearest base with a kind: each class with a kind declares
// an overload taking a pointer to it, and overload resolution picks the most derived base that
// is not the class itself.
template <class>
struct KindExcluding {};
template <class T>
using NearestKindAbove =
    std::remove_pointer_t<decltype(SalvoNearestKind(static_cast<const T*>(nullptr), KindExcluding<T>{}))>;

// The kind of a class, checked to be its own.
template <class T>
constexpr const Kind& KindOf() {
    static_assert(std::is_same_v<typename T::KindSelf, T>,
                  "this class declares no kind of its own: add SALVO_KIND(Class, Base) to its body and "
                  "SALVO_DEFINE_KIND(Class) to its .cpp");
    return T::kKind;
}

// The kind's lines, declared in its class and defined once in a .cpp. The root ones are for the
// two classes all others derive from (Component, Subsystem).
#define SALVO_ROOT_KIND(Self)                                                                \
    using KindSelf = Self;                                                                   \
    template <class Excluded, std::enable_if_t<!std::is_same_v<Excluded, Self>, int> = 0>    \
    friend constexpr Self* SalvoNearestKind(const Self*, ::salvo::KindExcluding<Excluded>) { \
        return nullptr;                                                                      \
    }                                                                                        \
    static const ::salvo::Kind kKind
#define SALVO_KIND(Self, Base) \
    using KindBase = Base;     \
    SALVO_ROOT_KIND(Self)
#define SALVO_DEFINE_KIND(Self)                                                                         \
    static_assert(std::is_same_v<Self::KindSelf, Self>, #Self " declares no kind: add SALVO_KIND");     \
    static_assert(std::is_same_v<Self::KindBase, ::salvo::NearestKindAbove<Self>>,                      \
                  "SALVO_KIND(" #Self ", Base) names a Base that is not its nearest base with a kind"); \
    constinit const ::salvo::Kind Self::kKind(&Self::KindBase::kKind)
#define SALVO_DEFINE_ROOT_KIND(Self) constinit const ::salvo::Kind Self::kKind(nullptr)

// A handle to an entity or to a component: empty once its entity is gone.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object);
    Ref(T& object) : Ref(&object) {}

    T* Get() const { return (_life && _life->alive) ? _object : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* object = Get();
        if (!object) {
            std::fprintf(stderr, "salvo: use of a destroyed object through a handle\n");
            std::abort();
        }
        return object;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

  private:
    std::shared_ptr<const Life> _life;
    T* _object = nullptr;
};

// Base of every game and engine component. Fields are public per-scene values; behaviour lives in
// the hooks, which the engine calls at fixed moments of the frame (see loop.h).
class Component {
  public:
    SALVO_ROOT_KIND(Component);
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Runs once, the first time the entity is active after the component was added.
    virtual void OnCreate() {}
    // Runs each time the component becomes active and enabled.
    virtual void OnActivate() {}
    // Runs once, before the component's first frame tick.
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnDeactivate() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerContact(Collider& other) { (void)other; }
    // A trigger contact that OnTriggerContact reported has ended: the shapes parted, or one of
    // the colliders left the physics world while it still exists (see physics.h).
    virtual void OnTriggerExit(Collider& other) { (void)other; }

    Entity& GetEntity() const { return *_entity; }
    Engine& GetEngine() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // True between OnActivate and OnDeactivate.
    bool IsActiveAndEnabled() const { return _active; }

    template <class T>
    T* GetComponent() const;

    // The number of the component's own class's kind (registered when the component was added),
    // and whether it is of kind `kind` or derives from it.
    KindId KindIdOf() const { return _kind->Id(); }
    bool IsKind(const Kind& kind) const { return _kind->Is(kind); }
    // This component as a T, or null when it is of another kind.
    template <class T>
    T* As() {
        static_assert(std::is_base_of_v<Component, T>);
        return IsKind(KindOf<T>()) ? static_cast<T*>(this) : nullptr;
    }

    // The order the component was added in, among all components of the engine.
    uint64_t AddOrder() const { return _addOrder; }

    // Staged routines and delayed calls owned by this component: they end when its entity is
    // deactivated or destroyed. The first step of a routine runs inside StartRoutine. A disabled
    // component, or one whose entity is inactive, starts nothing: the id is 0 and a line is logged.
    int StartRoutine(Routine routine);
    void StopRoutine(int id);
    void StopAllRoutines();
    int Invoke(std::function<void()> call, float delaySeconds);
    int InvokeRepeating(std::function<void()> call, float delaySeconds, float intervalSeconds);
    int InvokeRealtime(std::function<void()> call, float delaySeconds);
    void CancelInvoke(int id);

  protected:
    // The place of the component in the list its kind keeps of its active members, for kinds
    // that keep one (see ordered_list.h).
    int32_t& KindSlot() { return _kindSlot; }

  private:
    friend class Entity;
    friend class Engine;
    bool CanOwnWork(const char* what) const;
    Entity* _entity = nullptr;
    const Kind* _kind = &KindOf<Component>();
    bool _enabled = true;
    bool _born = false;     // left the build queue: lifecycle calls may run
    bool _created = false;  // OnCreate has run
    bool _active = false;   // OnActivate has run and OnDeactivate has not
    bool _started = false;  // OnFirstFrame has run
    bool _queuedStart = false;
    // Which of the per-frame hooks this component's class overrides (bits of TickHook), set by
    // AddComponent; the engine's tick lists hold only those.
    uint8_t _tickHooks = 0;
    uint64_t _addOrder = 0;               // order of addition, the order components tick in
    int32_t _tickSlot[3] = {-1, -1, -1};  // place in each tick list
    int32_t _kindSlot = -1;
    int32_t _findSlot = -1;  // place in the engine's list of the active components of its kind
    size_t _startSlot = 0;   // place in the engine's first-frame queue
    size_t _buildSlot = 0;   // place in the engine's build queue
};

// The per-frame hooks, as bits of Component::_tickHooks.
enum TickHook : uint8_t { kTickPhysics = 0, kTickFrame = 1, kTickLate = 2 };

// The per-frame hooks a component class overrides. A hook named through the class resolves to
// the most derived declaration: its type names Component only when nothing overrides it.
template <class T>
constexpr uint8_t OverriddenTicks() {
    uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>)
        mask |= 1u << kTickPhysics;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) mask |= 1u << kTickFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) mask |= 1u << kTickLate;
    return mask;
}

class Entity {
  public:
    Entity(Scene& scene, std::string name);
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    // The scene keeps its tagged entities listed by tag, so finding one by tag costs the tagged.
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // Hierarchy. Sibling order is the order of Children().
    Entity* Parent() const { return _parent; }
    void SetParent(Entity* parent, bool keepWorldTransform = true);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Entity* Child(int index) const { return _children.at(static_cast<size_t>(index)); }
    const std::vector<Entity*>& Children() const { return _children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // A descendant by a path of names separated by '/', relative to this entity.
    Entity* Find(std::string_view path) const;
    // Names from the root down, separated by '/'.
    std::string Path() const;
    Entity* Root();

    // Transform. Rotations are quaternions; the Euler accessors use degrees (x, then y, then z).
    // World values are cached and rebuilt only after this entity or an ancestor moved: reading
    // them costs nothing while nothing changes.
    glm::vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(glm::vec3 position) {
        _localPosition = position;
        TransformChanged();
    }
    glm::quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(glm::quat rotation) {
        _localRotation = glm::normalize(rotation);
        TransformChanged();
    }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);
    glm::vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(glm::vec3 scale) {
        _localScale = scale;
        TransformChanged();
    }

    glm::vec3 Position() const { return glm::vec3(World().matrix[3]); }
    void SetPosition(glm::vec3 position);
    glm::quat Rotation() const { return World().rotation; }
    void SetRotation(glm::quat rotation);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    glm::vec3 LossyScale() const { return World().scale; }
    glm::mat4 LocalMatrix() const;
    const glm::mat4& LocalToWorld() const { return World().matrix; }
    const glm::mat4& WorldToLocal() const;
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    // Changes whenever the world transform may have changed (this entity's or an ancestor's
    // transform was set, or the entity moved to another parent): a reader that kept the value it
    // last saw knows whether to read the transform again.
    uint64_t TransformVersion() const { return _transformVersion; }

    // Components, in the order they were added.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        static_cast<Component&>(*component)._tickHooks = OverriddenTicks<T>();
        static_cast<Component&>(*component)._kind = &KindOf<T>();
        T& result = *component;
        Attach(std::move(component));
        return result;
    }
    template <class T>
    T* GetComponent() const {
        const Kind& kind = KindOf<T>();
        for (const auto& c : _components)
            if (c->IsKind(kind)) return static_cast<T*>(c.get());
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        const Kind& kind = KindOf<T>();
        for (const auto& c : _components)
            if (c->IsKind(kind)) found.push_back(static_cast<T*>(c.get()));
        return found;
    }
    // Depth first, this entity first; inactive descendants only when asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (Entity* child : _children)
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Entity* e = this; e; e = e->_parent)
            if (T* found = e->GetComponent<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    Scene& GetScene() const { return *_scene; }
    Engine& GetEngine() const;
    Ref<Entity> Handle() { return Ref<Entity>(this); }
    std::shared_ptr<const Life> LifeToken() const { return _life; }
    // Marked for destruction at the end of the frame.
    bool IsDestroying() const { return _destroying; }

  private:
    friend class Scene;
    friend class Engine;
    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        const Kind& kind = KindOf<T>();
        for (const auto& c : _components)
            if (c->IsKind(kind)) found.push_back(static_cast<T*>(c.get()));
        for (Entity* child : _children) child->CollectInChildren(found, includeInactive);
    }
    void Attach(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy();
    // Marks the cached world transform of this entity and its descendants stale.
    void TransformChanged();
    struct WorldTransform {
        glm::mat4 matrix{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    const WorldTransform& World() const;
    std::vector<Entity*>& SiblingList();

    Scene* _scene;
    std::string _name;
    std::string _tag = "Untagged";
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroying = false;
    Entity* _parent = nullptr;
    std::vector<Entity*> _children;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    // The cached world transform and its inverse; stale ones are rebuilt when read.
    mutable WorldTransform _world;
    mutable glm::mat4 _worldInverse{1.0f};
    mutable bool _worldStale = true;
    mutable bool _inverseStale = true;
    uint64_t _transformVersion = 0;
    std::vector<std::unique_ptr<Component>> _components;
    std::shared_ptr<Life> _life = std::make_shared<Life>();
    size_t _ownerIndex = 0;  // position in the scene's ownership list
};

template <class T>
Ref<T>::Ref(T* object) : _object(object) {
    if (!object) return;
    if constexpr (std::is_base_of_v<Entity, T>)
        _life = object->LifeToken();
    else
        _life = object->GetEntity().LifeToken();
}

template <class T>
T* Component::GetComponent() const {
    return _entity->GetComponent<T>();
}

// Sets the active flag of the entity behind a handle, if it still exists.
inline void SetActive(const Ref<Entity>& entity, bool active) {
    if (Entity* e = entity.Get()) e->SetActive(active);
}

// Euler angles in degrees to a rotation and back, applied z, then x, then y (yaw outermost), so
// that (x, y, z) reads as pitch, yaw and roll.
glm::quat EulerToQuat(glm::vec3 degrees);
glm::vec3 QuatToEuler(glm::quat rotation);

}  // namespace salvo
