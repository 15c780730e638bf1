// Contact and trigger pairs after each step, and their events to the components of the nodes.
#include <algorithm>

#include "engine/core/node.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

// Bullet keeps contact points a little beyond touching; these are the gaps that still count.
constexpr float kTouchGap = 0.01f;
constexpr float kTriggerGap = 0.f;

struct Touch {
    ColliderSlot* a = nullptr;  // lower serial
    ColliderSlot* b = nullptr;
    std::vector<ContactPoint> points;  // seen from a: normal from b toward a
};

enum class Kind { Enter, Stay, Exit };

struct Pending {
    Kind kind = Kind::Enter;
    bool trigger = false;
    Weak<Collider> self, other;
    Weak<Rigidbody> otherBody;
    Weak<Node> selfBodyNode;
    Collision collision;
};

btVector3 PointVelocity(const BodySlot* bs, const btVector3& p) {
    if (!bs || !bs->rb) return btVector3(0, 0, 0);
    return bs->preLinear + bs->preAngular.cross(p - bs->preCom);
}

Pending MakeEvent(Kind kind, bool trigger, ColliderSlot& self, ColliderSlot& other,
                  const std::vector<ContactPoint>& points, bool flip) {
    Pending e;
    e.kind = kind;
    e.trigger = trigger;
    e.self = Weak<Collider>(self.collider);
    e.other = Weak<Collider>(other.collider);
    Rigidbody* otherBody = other.owner ? other.owner->body : nullptr;
    e.otherBody = Weak<Rigidbody>(otherBody);
    if (self.owner) e.selfBodyNode = Weak<Node>(self.owner->body->node());
    Collision& c = e.collision;
    c.collider = other.collider;
    c.rigidbody = otherBody;
    c.node = otherBody ? otherBody->node() : other.collider->node();
    c.layer = other.layer;
    c.thisCollider = self.collider;
    c.contacts.reserve(points.size());
    for (const ContactPoint& p : points) {
        ContactPoint q = p;
        if (flip) q.normal = -q.normal;
        q.thisCollider = self.collider;
        q.otherCollider = other.collider;
        c.contacts.push_back(q);
    }
    if (!points.empty()) {
        btVector3 at = ToBt(points.front().point);
        c.relativeVelocity = FromBt(PointVelocity(other.owner, at) - PointVelocity(self.owner, at));
    }
    return e;
}

void Deliver(const Pending& e, Node* node) {
    std::vector<Weak<Component>> listeners;
    for (const auto& c : node->components())
        if (dynamic_cast<CollisionListener*>(c.get())) listeners.emplace_back(c.get());
    for (auto& w : listeners) {
        Component* c = w.get();
        if (!c || !c->isActiveAndEnabled() || !e.other) continue;
        auto* l = dynamic_cast<CollisionListener*>(c);
        Collider* other = e.other.get();
        if (e.trigger) {
            switch (e.kind) {
                case Kind::Enter:
                    l->OnTriggerEnter(other);
                    break;
                case Kind::Stay:
                    l->OnTriggerStay(other);
                    break;
                case Kind::Exit:
                    l->OnTriggerExit(other);
                    break;
            }
            continue;
        }
        // Handlers before this one may have destroyed the other body or node.
        Collision col = e.collision;
        col.rigidbody = e.otherBody.get();
        col.node = col.rigidbody ? col.rigidbody->node() : other->node();
        switch (e.kind) {
            case Kind::Enter:
                l->OnCollisionEnter(col);
                break;
            case Kind::Stay:
                l->OnCollisionStay(col);
                break;
            case Kind::Exit:
                l->OnCollisionExit(col);
                break;
        }
    }
}

}  // namespace

ColliderSlot* PhysicsImpl::ColliderAt(const btCollisionObject* object, int childIndex) const {
    auto* tag = object ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
    if (!tag) return nullptr;
    if (tag->collider) return tag->collider;
    const auto& kids = tag->body->children;
    if (childIndex >= 0 && size_t(childIndex) < kids.size()) return kids[size_t(childIndex)];
    return kids.size() == 1 ? kids.front() : nullptr;
}

ColliderSlot* PhysicsImpl::ColliderOfWrapper(const btCollisionObjectWrapper* wrap) {
    for (const btCollisionObjectWrapper* w = wrap; w; w = w->m_parent)
        if (auto* s = static_cast<ColliderSlot*>(w->getCollisionShape()->getUserPointer())) return s;
    auto* tag = wrap ? static_cast<const ObjectTag*>(wrap->getCollisionObject()->getUserPointer()) : nullptr;
    return tag ? tag->collider : nullptr;
}

void PhysicsImpl::CollectContacts() {
    std::map<std::pair<uint64_t, uint64_t>, Touch> now;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderSlot* c0 = ColliderAt(m->getBody0(), pt.m_index0);
            ColliderSlot* c1 = ColliderAt(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool trigger = c0->trigger || c1->trigger;
            if (pt.getDistance() > (trigger ? kTriggerGap : kTouchGap)) continue;
            const bool swap = c1->serial < c0->serial;
            ColliderSlot* a = swap ? c1 : c0;
            ColliderSlot* b = swap ? c0 : c1;
            Touch& t = now[{a->serial, b->serial}];
            t.a = a;
            t.b = b;
            ContactPoint p;
            p.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal lies on body 1 and points toward body 0.
            p.normal = FromBt(swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
            p.separation = pt.getDistance();
            t.points.push_back(p);
        }
    }

    std::vector<Pending> events;
    std::map<std::pair<uint64_t, uint64_t>, ContactPair> next;
    for (auto& [key, t] : now) {
        const bool trigger = t.a->trigger || t.b->trigger;
        const Kind kind = pairs.count(key) ? Kind::Stay : Kind::Enter;
        events.push_back(MakeEvent(kind, trigger, *t.a, *t.b, t.points, false));
        events.push_back(MakeEvent(kind, trigger, *t.b, *t.a, t.points, true));
        next.emplace(key, ContactPair{Weak<Collider>(t.a->collider), Weak<Collider>(t.b->collider), trigger});
    }
    for (auto& [key, old] : pairs) {
        if (now.count(key)) continue;
        Collider* a = old.a.get();
        Collider* b = old.b.get();
        if (!a || !b || !a->slot_ || !b->slot_) continue;
        events.push_back(MakeEvent(Kind::Exit, old.trigger, *a->slot_, *b->slot_, {}, false));
        events.push_back(MakeEvent(Kind::Exit, old.trigger, *b->slot_, *a->slot_, {}, true));
    }
    // Handlers that disable colliders drop their pairs from this new set.
    pairs = std::move(next);

    for (const Pending& e : events) {
        Collider* self = e.self.get();
        if (!self || !e.other) continue;
        Weak<Node> ownNode(self->node());
        Node* bodyNode = e.selfBodyNode.get();
        Deliver(e, self->node());
        if (bodyNode && bodyNode != ownNode.get() && e.selfBodyNode) Deliver(e, bodyNode);
    }
}

}  // namespace engine
