// The physics world on Bullet: collider groups, each one object of the broadphase that moves with
// its entity, holding its members' shapes.
#include <algorithm>
#include <stdexcept>

#include "platform/bullet/world_impl.h"
#include "platform/bullet/world_shared.h"

namespace salvo::detail {

GroupRecord* WorldImpl::GroupAbove(const Entity& e) const {
    const Kind& kind = KindOf<ColliderGroup>();
    for (const Entity* x = e.Parent(); x; x = x->Parent())
        for (const auto& c : x->Components())
            if (c->IsKind(kind)) {
                auto& g = static_cast<const ColliderGroup&>(*c);
                if (g._record && g._world == &owner) return g._record;
            }
    return nullptr;
}

void WorldImpl::PollGroup(GroupRecord& g) {
    const Entity& e = g.component->GetEntity();
    if (e.TransformVersion() == g.transformVersion) return;
    const glm::vec3 position = e.Position();
    const glm::quat rotation = e.Rotation();
    // Read while up to date: a stale entity's version does not change again until it is read.
    g.transformVersion = e.TransformVersion();
    if (!Finite(position) || !Finite(rotation))
        throw std::invalid_argument("ColliderGroup on " + Where(*g.component) +
                                    ": the entity's transform is not finite");
    const btTransform pose(ToBt(rotation), ToBt(position));
    if (pose == g.pose && g.inWorld) return;
    g.pose = pose;
    g.object.setWorldTransform(pose);
    g.object.setInterpolationWorldTransform(pose);
    ++g.version;
    UpdateAabb(g);
}

void WorldImpl::AddGroup(ColliderGroup& component) {
    auto owned = std::make_unique<GroupRecord>();
    GroupRecord& g = *owned;
    g.component = &component;
    g.index = _groups.size();
    g.layerBits = 0;
    g.empty = true;  // until its first member joins
    g.object.setCollisionShape(&g.compound);
    g.object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
    _groups.push_back(std::move(owned));
    component._record = &g;
    component._world = &owner;
    PollGroup(g);
    AddObject(g, &g.object, btBroadphaseProxy::SensorTrigger);
    // Triggers below it that joined the world on their own come into it.
    for (Collider* c : component.GetEntity().GetComponentsInChildren<Collider>()) {
        ColliderProxy* p = c->_proxy;
        if (!p || p->group || !c->isTrigger || &c->GetEntity() == &component.GetEntity()) continue;
        if (GroupAbove(c->GetEntity()) != &g || BodyAbove(c->GetEntity())) continue;
        RemoveCollider(*c);
        AddMember(g, *c);
    }
}

void WorldImpl::RemoveGroup(ColliderGroup& component) {
    GroupRecord* found = component._record;
    if (!found) return;
    GroupRecord& g = *found;
    component._record = nullptr;
    component._world = nullptr;
    // Members still in play go back to being colliders of their own.
    std::vector<Collider*> stay;
    while (!g.members.empty()) {
        Collider& c = *g.members.back()->collider;
        RemoveMember(*g.members.back());
        if (c.IsActiveAndEnabled()) stay.push_back(&c);
    }
    RemoveObject(g);
    g.alive = false;
    const size_t index = g.index;
    _retiredGroups.push_back(std::move(_groups[index]));
    if (index + 1 != _groups.size()) {
        _groups[index] = std::move(_groups.back());
        _groups[index]->index = index;
    }
    _groups.pop_back();
    for (Collider* c : stay) AddCollider(*c);
}

btTransform WorldImpl::MemberPose(const ColliderProxy& p) const {
    // As the collider would stand on its own (ColliderPose), read from its entity now.
    const Entity& e = p.collider->GetEntity();
    const glm::vec3 position = e.Position();
    const glm::quat rotation = e.Rotation();
    const glm::vec3 origin = position + rotation * (p.center * p.scale);
    return btTransform(ToBt(rotation), ToBt(origin));
}

void WorldImpl::AddMember(GroupRecord& g, Collider& c) {
    std::unique_ptr<ColliderProxy> owned = NewProxy(c, true);
    ColliderProxy& p = *owned;
    p.group = &g;
    p.needsRebuild = false;
    p.placementDirty = false;
    const Entity& e = c.GetEntity();
    p.position = e.Position();
    p.rotation = e.Rotation();
    if (!Finite(p.position) || !Finite(p.rotation))
        throw std::invalid_argument("collider on " + Where(c) + ": the entity's transform is not finite");
    p.scale = glm::abs(e.LossyScale());
    BuildShape(p);
    p.pose = ColliderPose(p);
    PollGroup(g);
    p.localInBody = g.pose.inverseTimes(p.pose);
    g.compound.addChildShape(p.localInBody, p.shape.get());
    btVector3 lo, hi;
    p.shape->getAabb(p.localInBody, lo, hi);
    p.index = g.members.size();
    g.local.Place(static_cast<uint32_t>(p.index), lo, hi);
    g.members.push_back(std::move(owned));
    // Pairs are filtered when they form: the first member, or one of a new layer, files the group
    // again so that it pairs with what its members meet.
    const uint32_t bits = g.layerBits | p.layerBits;
    const bool refilter = g.empty || bits != g.layerBits;
    g.layerBits = bits;
    g.empty = false;
    if (refilter) {
        RemoveObject(g);
        AddObject(g, &g.object, btBroadphaseProxy::SensorTrigger);
    } else {
        ++g.version;
        UpdateAabb(g);
    }
    c._proxy = &p;
    c._world = &owner;
}

void WorldImpl::RemoveMember(ColliderProxy& p) {
    GroupRecord& g = *p.group;
    const size_t index = p.index;
    // The compound's children are the members in the same places (both fill a gap with the last),
    // so the member's child goes by its index. The compound keeps the box it had: a group's box
    // holds what is left of it, which is all the broadphase needs, and it is not worked out anew
    // from every member at every fall.
    g.compound.removeChildShapeByIndex(static_cast<int>(index));
    const auto last = static_cast<uint32_t>(g.members.size() - 1);
    g.local.Remove(static_cast<uint32_t>(index));
    p.alive = false;
    p.collider->_proxy = nullptr;
    p.collider->_world = nullptr;
    _retiredProxies.push_back(std::move(g.members[index]));
    if (index != last) {
        // The last member takes the place, and its box the number.
        ColliderProxy& moved = *g.members[last];
        btVector3 lo, hi;
        moved.shape->getAabb(moved.localInBody, lo, hi);
        g.local.Remove(last);
        g.members[index] = std::move(g.members[last]);
        moved.index = index;
        g.local.Place(static_cast<uint32_t>(index), lo, hi);
    }
    g.members.pop_back();
    g.empty = g.members.empty();
    ++g.version;
    if (!g.empty) UpdateAabb(g);
}

}  // namespace salvo::detail

namespace salvo {

SALVO_DEFINE_KIND(ColliderGroup);

ColliderGroup::~ColliderGroup() {
    if (_world && _record) _world->_impl->RemoveGroup(*this);
}

void ColliderGroup::OnActivate() {
    if (_record || !IsActiveAndEnabled()) return;
    if (PhysicsWorld* world = GetEngine().FindSubsystem<PhysicsWorld>()) world->_impl->AddGroup(*this);
}

void ColliderGroup::OnDeactivate() {
    if (_world && _record) _world->_impl->RemoveGroup(*this);
}

size_t ColliderGroup::MemberCount() const {
    return _record ? _record->members.size() : 0;
}

}  // namespace salvo
