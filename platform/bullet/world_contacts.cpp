// The physics world on Bullet: trigger contacts, found, tracked and delivered.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/bullet/primitives.h"
#include "platform/bullet/world_impl.h"
#include "platform/bullet/world_shared.h"

namespace salvo::detail {

// ---- trigger contacts ----

void WorldImpl::AddCandidate(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
    ObjectRecord* a = RecordOf(p0);
    ObjectRecord* b = RecordOf(p1);
    if (!a || !b || !(a->trigger || b->trigger)) return;
    if (a > b) {
        std::swap(a, b);
        std::swap(p0, p1);
    }
    PairKey key{a, b};
    if (_candidateIndex.count(key)) return;
    _candidateIndex.emplace(key, _candidates.size());
    _candidates.push_back({a,
                           b,
                           static_cast<btCollisionObject*>(p0->m_clientObject),
                           static_cast<btCollisionObject*>(p1->m_clientObject),
                           0,
                           0,
                           {},
                           {}});
}

void WorldImpl::DropCandidate(ObjectRecord* a, ObjectRecord* b) {
    if (a > b) std::swap(a, b);
    auto it = _candidateIndex.find(PairKey{a, b});
    if (it == _candidateIndex.end()) return;
    size_t index = it->second;
    _candidateIndex.erase(it);
    // Its contacts outlive it until the end of the step: an object rebuilt or re-filed gets a new
    // pair that takes them up again, without a second entry.
    for (Contact& contact : _candidates[index].contacts) {
        contact.touching = false;
        _loose.insert_or_assign(contact.key, std::move(contact));
    }
    if (index + 1 != _candidates.size()) {
        _candidates[index] = std::move(_candidates.back());
        _candidateIndex[PairKey{_candidates[index].a, _candidates[index].b}] = index;
    }
    _candidates.pop_back();
}

void WorldImpl::RemoveCandidate(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
    ObjectRecord* a = RecordOf(p0);
    ObjectRecord* b = RecordOf(p1);
    if (a && b) DropCandidate(a, b);
}

namespace {

using Touching = std::vector<std::pair<ColliderProxy*, ColliderProxy*>>;

// Notes that colliders p and q touch, when the pair holds a trigger and their layers meet: once,
// the older registration first.
void NoteTouching(const WorldImpl& world, Touching& touching, ColliderProxy* p, ColliderProxy* q) {
    if (!p || !q || p == q || !(p->trigger || q->trigger) || !world.LayersMeet(p->layerBits, q->layerBits))
        return;
    if (p->regId > q->regId) std::swap(p, q);
    if (std::find(touching.begin(), touching.end(), std::make_pair(p, q)) == touching.end())
        touching.emplace_back(p, q);
}

// Collects the collider pairs of two objects whose shapes overlap.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    explicit OverlapCollector(const WorldImpl& w, Touching& out) : world(w), touching(out) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() <= 0.0f)
            NoteTouching(world, touching, ProxyOfShape(w0->getCollisionShape()),
                         ProxyOfShape(w1->getCollisionShape()));
        return 0.0f;
    }
    const WorldImpl& world;
    Touching& touching;
};

// Collects what a moving collider's path crossed: only pairs that hold a trigger. A sphere's path
// is a capsule from where it was to where it is, so against a single sphere, capsule or box it is
// answered here in closed form, and Bullet's general cast runs only for the other shapes.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    SweepCollector(WorldImpl& w, ColliderProxy& m, const btTransform& from, const btTransform& to)
        : world(w), mover(m) {
        if (m.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
            path = SpherePath(from.getOrigin(), to.getOrigin(),
                              static_cast<const btSphereShape*>(m.shape.get())->getRadius());
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        ObjectRecord* r = RecordOf(proxy);
        if (!r || r->empty || r == &mover || (mover.part && r == mover.part)) return false;
        if (mover.owner && r->owner == mover.owner) return false;
        if (!(mover.trigger || r->trigger)) return false;
        if (!world.LayersMeet(mover.layerBits, r->layerBits)) return false;
        if (path.kind == Primitive::Kind::Other) return true;
        if (r->type == ObjectRecord::Type::Group) {
            // Each member the path's box reaches, as it stands.
            btVector3 lo = path.from, hi = path.from;
            lo.setMin(path.to);
            hi.setMax(path.to);
            const btVector3 reach(path.radius, path.radius, path.radius);
            world.MembersNear(static_cast<GroupRecord&>(*r), lo - reach, hi + reach, [&](ColliderProxy& m) {
                if (PrimitivesTouch(path, PrimitiveOf(*m.shape, world.MemberPose(m))).value_or(false))
                    Add(&m);
            });
            return false;
        }
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        std::optional<bool> crossed = PrimitivesTouch(path, PrimitiveOf(*object));
        if (!crossed) return true;
        if (*crossed) Add(ProxyOfHit(object, -1));
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
        int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        Add(ProxyOfHit(result.m_hitCollisionObject, child));
        return m_closestHitFraction;  // keep going: every crossing counts
    }
    void Add(ColliderProxy* q) const {
        if (q && q != &mover && (mover.trigger || q->trigger) &&
            world.LayersMeet(mover.layerBits, q->layerBits) &&
            std::find(hits.begin(), hits.end(), q) == hits.end())
            hits.push_back(q);
    }
    WorldImpl& world;
    ColliderProxy& mover;
    Primitive path;  // a sphere's path, else Other
    mutable std::vector<ColliderProxy*> hits;
};

}  // namespace

void WorldImpl::Narrow(Candidate& c) {
    // Each shape lies inside its object's box in the broadphase: boxes apart, shapes apart. The
    // broadphase pairs objects by wider boxes of its own, so many candidates stop here.
    const btBroadphaseProxy* ha = c.oa->getBroadphaseHandle();
    const btBroadphaseProxy* hb = c.ob->getBroadphaseHandle();
    if (ha && hb && !TestAabbAgainstAabb2(ha->m_aabbMin, ha->m_aabbMax, hb->m_aabbMin, hb->m_aabbMax)) return;
    if (c.a->type == ObjectRecord::Type::Group) return NarrowGroup(c, static_cast<GroupRecord&>(*c.a), *c.ob);
    if (c.b->type == ObjectRecord::Type::Group) return NarrowGroup(c, static_cast<GroupRecord&>(*c.b), *c.oa);
    // Most pairs are single spheres, capsules and boxes: those have tests in closed form, several
    // times cheaper than the general convex test for the same answer.
    if (std::optional<bool> touch = PrimitivesTouch(PrimitiveOf(*c.oa), PrimitiveOf(*c.ob))) {
        if (*touch)
            NoteTouching(*this, c.touching, ProxyOfShape(c.oa->getCollisionShape()),
                         ProxyOfShape(c.ob->getCollisionShape()));
        return;
    }
    OverlapCollector collector(*this, c.touching);
    _overlaps.contactPairTest(c.oa, c.ob, collector);
}

void WorldImpl::NarrowGroup(Candidate& c, GroupRecord& g, btCollisionObject& other) {
    // The members near the other object, each tested as it stands, after the layers: a member
    // whose layer does not meet the other's costs no shape test.
    const btBroadphaseProxy* h = other.getBroadphaseHandle();
    if (!h) return;
    const ObjectRecord* r = RecordOf(&other);
    const Primitive theirs = PrimitiveOf(other);
    ColliderProxy* q = ProxyOfShape(other.getCollisionShape());
    MembersNear(g, h->m_aabbMin, h->m_aabbMax, [&](ColliderProxy& m) {
        if (!r || !LayersMeet(m.layerBits, r->layerBits)) return;
        const btTransform pose = MemberPose(m);
        if (std::optional<bool> touch = PrimitivesTouch(PrimitiveOf(*m.shape, pose), theirs)) {
            if (*touch) NoteTouching(*this, c.touching, &m, q);
            return;
        }
        btCollisionObject probe;
        probe.setCollisionShape(m.shape.get());
        probe.setWorldTransform(pose);
        OverlapCollector collector(*this, c.touching);
        _overlaps.contactPairTest(&probe, &other, collector);
    });
}

size_t WorldImpl::CandidateIndexOf(const ColliderProxy& p, const ColliderProxy& q) const {
    // The records the broadphase pairs: a body's for a solid part of it, a group's for a member, the
    // collider's own else.
    auto objectOf = [](const ColliderProxy& c) -> const ObjectRecord* {
        if (c.part) return c.part;
        if (c.group) return c.group;
        return &c;
    };
    const ObjectRecord* a = objectOf(p);
    const ObjectRecord* b = objectOf(q);
    if (a > b) std::swap(a, b);
    auto it = _candidateIndex.find(PairKey{a, b});
    return it == _candidateIndex.end() ? kNoCandidate : it->second;
}

WorldImpl::Candidate* WorldImpl::CandidateOf(const ColliderProxy& p, const ColliderProxy& q) {
    const size_t index = CandidateIndexOf(p, q);
    return index == kNoCandidate ? nullptr : &_candidates[index];
}

void WorldImpl::Touch(ColliderProxy& p, ColliderProxy& q, bool swept, Candidate* pair) {
    const ContactKey key = KeyOf(p, q);
    // A path that crosses a collider it was already touching says nothing about the end pose.
    auto see = [&](Contact& contact) {
        if (swept) return;
        contact.seen = _step;
        contact.touching = true;
    };
    if (pair) {
        for (Contact& contact : pair->contacts) {
            if (contact.key == key) return see(contact);
        }
    }
    if (auto it = _loose.find(key); it != _loose.end()) {
        see(it->second);
        if (pair) {
            pair->contacts.push_back(std::move(it->second));
            _loose.erase(it);
        }
        return;
    }
    // The trigger's side hears first; between two triggers, the older collider.
    ColliderProxy* first = &p;
    ColliderProxy* second = &q;
    if (first->trigger != second->trigger ? !first->trigger : first->serial > second->serial)
        std::swap(first, second);
    const uint64_t lo = std::min(p.serial, q.serial), hi = std::max(p.serial, q.serial);
    _events.push_back({first, second, lo, hi});
    Contact contact{key, _step, !swept, Ref<Collider>(first->collider), Ref<Collider>(second->collider),
                    lo,  hi};
    if (pair)
        pair->contacts.push_back(std::move(contact));
    else
        _loose.emplace(key, std::move(contact));
}

void WorldImpl::Sweep(ColliderProxy& p) {
    float distance = (p.pose.getOrigin() - p.stepPose.getOrigin()).length();
    if (distance <= std::max(0.5f * p.minHalfExtent, kMinExtent) || distance > owner.maxSweepDistance) return;
    SweepCollector collector(*this, p, p.stepPose, p.pose);
    if (collector.path.kind == Primitive::Kind::Round) {
        // A sphere's path lies in one box: the broadphase names what overlaps it, which costs less
        // than casting a ray through it, and each leaf gets the same test the cast would give it.
        struct Leaves : btBroadphaseAabbCallback {
            Leaves(SweepCollector& c, const ColliderProxy& m) : collector(c), mover(m) {}
            bool process(const btBroadphaseProxy* proxy) override {
                auto* leaf = const_cast<btBroadphaseProxy*>(proxy);
                if (collector.needsCollision(leaf)) {
                    auto* object = static_cast<btCollisionObject*>(leaf->m_clientObject);
                    btCollisionWorld::objectQuerySingle(mover.shape.get(), mover.stepPose, mover.pose, object,
                                                        object->getCollisionShape(),
                                                        object->getWorldTransform(), collector, 0.0f);
                }
                return true;
            }
            SweepCollector& collector;
            const ColliderProxy& mover;
        } leaves(collector, p);
        const btVector3 reach(collector.path.radius, collector.path.radius, collector.path.radius);
        btVector3 low = collector.path.from, high = collector.path.from;
        low.setMin(collector.path.to);
        high.setMax(collector.path.to);
        _broadphase.aabbTest(low - reach, high + reach, leaves);
    } else {
        _world.convexSweepTest(p.shape.get(), p.stepPose, p.pose, collector);
    }
    for (ColliderProxy* q : collector.hits) Touch(p, *q, true, CandidateOf(p, *q));
}

void WorldImpl::EvaluateContacts() {
    for (Candidate& c : _candidates) {
        if (c.a->version != c.va || c.b->version != c.vb) {
            c.touching.clear();
            Narrow(c);
            c.va = c.a->version;
            c.vb = c.b->version;
            for (Contact& contact : c.contacts) contact.touching = false;
            for (auto& [p, q] : c.touching) Touch(*p, *q, false, &c);
        } else {
            // Nothing moved: what touched in the last step still does.
            for (Contact& contact : c.contacts)
                if (contact.touching) contact.seen = _step;
        }
    }
    if (_triggerObjects > 0) {
        for (ColliderProxy* p : _stepList)
            if (p->hasStepPose && p->alive && p->shape) Sweep(*p);
    }
    // A contact not seen in this step has ended: its shapes parted, or a collider left the world
    // (its pairs are gone, and a collider that joins again is a new one).
    for (Candidate& c : _candidates) EndUnseen(c.contacts);
    for (auto it = _loose.begin(); it != _loose.end();) {
        if (it->second.seen != _step) {
            End(it->second);
            it = _loose.erase(it);
        } else {
            ++it;
        }
    }
}

void WorldImpl::EndUnseen(std::vector<Contact>& contacts) {
    for (size_t i = 0; i < contacts.size();) {
        Contact& c = contacts[i];
        if (c.seen == _step) {
            ++i;
            continue;
        }
        End(c);
        if (&c != &contacts.back()) c = std::move(contacts.back());
        contacts.pop_back();
    }
}

namespace {

using TriggerHook = void (Component::*)(Collider&);

// Calls the hook (OnTriggerContact or OnTriggerExit) with `other` on each active component of
// `recipient`, while both stay alive.
void CallAll(const Ref<Entity>& recipient, const Ref<Entity>& otherEntity, Collider& other,
             TriggerHook hook = &Component::OnTriggerContact) {
    for (size_t i = 0;; ++i) {
        Entity* e = recipient.Get();
        if (!e || !otherEntity.Get() || i >= e->Components().size()) return;
        Component* c = e->Components()[i].get();
        if (c->IsActiveAndEnabled()) (c->*hook)(other);
    }
}

// The entity of a collider's body when the body sits on an ancestor, or null.
Ref<Entity> BodyEntityOf(const Collider& c) {
    RigidBody* body = c.AttachedRigidBody();
    if (!body || &body->GetEntity() == &c.GetEntity()) return {};
    return Ref<Entity>(body->GetEntity());
}

}  // namespace

void WorldImpl::DeliverExits() {
    if (_exits.empty()) return;
    std::vector<Contact> exits;
    exits.swap(_exits);
    std::sort(exits.begin(), exits.end(),
              [](const Contact& x, const Contact& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; });
    _delivering = true;
    // Each side that is still in the world hears that the other, which still exists, has gone; a
    // collider that was destroyed has nobody left to tell, and nothing left to name.
    for (const Contact& ev : exits) {
        Collider* a = ev.first.Get();
        Collider* b = ev.second.Get();
        if (!a || !b) continue;
        const Ref<Entity> ea(a->GetEntity()), eb(b->GetEntity());
        if (a->InWorld()) {
            CallAll(ea, eb, *b, &Component::OnTriggerExit);
            if (Ref<Entity> body = BodyEntityOf(*a)) CallAll(body, eb, *b, &Component::OnTriggerExit);
        }
        if (ev.second.Get() && ev.first.Get() && b->InWorld()) {
            CallAll(eb, ea, *a, &Component::OnTriggerExit);
            if (Ref<Entity> body = BodyEntityOf(*b)) CallAll(body, ea, *a, &Component::OnTriggerExit);
        }
    }
    _delivering = false;
}

void WorldImpl::Deliver() {
    DeliverExits();
    if (_events.empty()) return;
    std::vector<Event> events;
    events.swap(_events);
    std::sort(events.begin(), events.end(),
              [](const Event& x, const Event& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; });
    _delivering = true;
    struct Side {
        Ref<Entity> entity;
        Ref<Entity> bodyEntity;
    };
    auto sideOf = [](ColliderProxy& p) {
        Side s{Ref<Entity>(p.collider->GetEntity()), {}};
        if (p.owner && p.owner->alive && &p.owner->rb->GetEntity() != &p.collider->GetEntity())
            s.bodyEntity = Ref<Entity>(p.owner->rb->GetEntity());
        return s;
    };
    for (const Event& ev : events) {
        if (ev.sensor) {
            // Only the sensor's listener hears, while both are still in the world.
            Sensor* s = SensorOf(ev.sensor);
            if (s && ev.second->alive) s->listener->OnSensorContact(ev.sensor, *ev.second->collider);
            continue;
        }
        // A collider that left the world during an earlier contact of this step hears no more.
        if (!ev.first->alive || !ev.second->alive) continue;
        Collider& a = *ev.first->collider;
        Collider& b = *ev.second->collider;
        Side sa = sideOf(*ev.first), sb = sideOf(*ev.second);
        CallAll(sa.entity, sb.entity, b);
        if (sa.bodyEntity) CallAll(sa.bodyEntity, sb.entity, b);
        CallAll(sb.entity, sa.entity, a);
        if (sb.bodyEntity) CallAll(sb.bodyEntity, sa.entity, a);
    }
    _delivering = false;
}

bool WorldImpl::InContact(const ColliderProxy& a, const ColliderProxy& b) const {
    const ContactKey key = KeyOf(a, b);
    if (_loose.count(key)) return true;
    const size_t index = CandidateIndexOf(a, b);
    if (index == kNoCandidate) return false;
    const std::vector<Contact>& contacts = _candidates[index].contacts;
    return std::any_of(contacts.begin(), contacts.end(), [&](const Contact& c) { return c.key == key; });
}

}  // namespace salvo::detail
