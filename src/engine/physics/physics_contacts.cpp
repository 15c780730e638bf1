// Contact and trigger pairs after each step, and their events to the components of the nodes.
#include <algorithm>
#include <span>

#include "engine/core/node.h"
#include "engine/core/type_cast.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

// Bullet keeps contact points a little beyond touching; these are the gaps that still count.
constexpr float kTouchGap = 0.01f;
constexpr float kTriggerGap = 0.f;

using Kind = ContactEvent::Kind;

btVector3 PointVelocity(const BodySlot* bs, const btVector3& p) {
    if (!bs || !bs->rb) return btVector3(0, 0, 0);
    return bs->preLinear + bs->preAngular.cross(p - bs->preCom);
}

// Points a kept handle at an object. Most pairs touch again the next step, and a handle that still
// reads as that object needs no new share of its life block.
template <class T>
void Bind(Weak<T>& handle, T* object) {
    if (!object || handle.get() != object) handle = Weak<T>(object);
}

// Fills a record kept from an earlier step, so its list of contacts keeps its room.
void MakeEvent(ContactEvent& e, Kind kind, bool trigger, ColliderSlot& self, ColliderSlot& other,
               std::span<const TouchPoint> points, bool flip) {
    e.kind = kind;
    e.trigger = trigger;
    Bind(e.self, self.collider);
    Bind(e.other, other.collider);
    Rigidbody* otherBody = other.owner ? other.owner->body : nullptr;
    Bind(e.otherBody, otherBody);
    Bind(e.selfBodyNode, self.owner ? self.owner->body->node() : nullptr);
    Collision& c = e.collision;
    c.collider = other.collider;
    c.rigidbody = otherBody;
    c.node = otherBody ? otherBody->node() : other.collider->node();
    c.layer = other.layer;
    c.thisCollider = self.collider;
    c.contacts.clear();
    for (const TouchPoint& t : points) {
        ContactPoint q = t.point;
        if (flip) q.normal = -q.normal;
        q.thisCollider = self.collider;
        q.otherCollider = other.collider;
        c.contacts.push_back(q);
    }
    c.relativeVelocity = Vec3(0.f);
    if (!points.empty()) {
        btVector3 at = ToBt(points.front().point.point);
        c.relativeVelocity = FromBt(PointVelocity(other.owner, at) - PointVelocity(self.owner, at));
    }
}

void Deliver(ContactEvent& e, Node* node) {
    Lent<Weak<Component>> listeners;
    for (const auto& c : node->components())
        if (CachedCast<CollisionListener>(c.get())) listeners->emplace_back(c.get());
    for (auto& w : *listeners) {
        Component* c = w.get();
        // A listener before this one may have destroyed either collider at once; the event then
        // names freed memory, and the pair is over.
        if (!c || !c->isActiveAndEnabled() || !e.other || !e.self) continue;
        auto* l = CachedCast<CollisionListener>(c);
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
        Collision& col = e.collision;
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
    std::vector<TouchPoint> now = std::move(touches);
    std::vector<ContactEvent> pending = std::move(events);
    std::vector<std::pair<PairKey, ContactPair>> next = std::move(sparePairs);
    now.clear();
    next.clear();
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
            TouchPoint& t = now.emplace_back();
            t.a = swap ? c1 : c0;
            t.b = swap ? c0 : c1;
            t.key = {t.a->serial, t.b->serial};
            t.order = now.size();
            t.point.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal lies on body 1 and points toward body 0.
            t.point.normal = FromBt(swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
            t.point.separation = pt.getDistance();
        }
    }
    // Pairs in the order of their keys, each pair's points in Bullet's order.
    std::sort(now.begin(), now.end(), [](const TouchPoint& x, const TouchPoint& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });

    size_t count = 0;
    auto event = [&]() -> ContactEvent& {
        if (count == pending.size()) pending.emplace_back();
        return pending[count++];
    };
    // The last step's pairs are in key order too: walked alongside, a pair found again stays (and
    // keeps its handles), and one passed by is gone.
    Lent<size_t> goneLent;
    std::vector<size_t>& gone = *goneLent;
    size_t last = 0;
    for (size_t i = 0; i < now.size();) {
        size_t end = i + 1;
        while (end < now.size() && now[end].key == now[i].key)
            ++end;
        const std::span<const TouchPoint> points(now.data() + i, end - i);
        const PairKey& key = now[i].key;
        ColliderSlot& a = *now[i].a;
        ColliderSlot& b = *now[i].b;
        const bool trigger = a.trigger || b.trigger;
        while (last < pairs.size() && pairs[last].first < key)
            gone.push_back(last++);
        const bool stays = last < pairs.size() && pairs[last].first == key;
        const Kind kind = stays ? Kind::Stay : Kind::Enter;
        MakeEvent(event(), kind, trigger, a, b, points, false);
        MakeEvent(event(), kind, trigger, b, a, points, true);
        // The same key is the same two slots, so the same two colliders.
        if (stays)
            next.emplace_back(key, std::move(pairs[last++].second)).second.trigger = trigger;
        else
            next.emplace_back(key,
                              ContactPair{Weak<Collider>(a.collider), Weak<Collider>(b.collider), trigger});
        i = end;
    }
    while (last < pairs.size())
        gone.push_back(last++);
    for (size_t g : gone) {
        const ContactPair& old = pairs[g].second;
        Collider* a = old.a.get();
        Collider* b = old.b.get();
        if (!a || !b || !a->slot_ || !b->slot_) continue;
        MakeEvent(event(), Kind::Exit, old.trigger, *a->slot_, *b->slot_, {}, false);
        MakeEvent(event(), Kind::Exit, old.trigger, *b->slot_, *a->slot_, {}, true);
    }
    // Handlers that disable colliders drop their pairs from this new set.
    pairs.swap(next);
    next.clear();
    sparePairs = std::move(next);
    touches = std::move(now);

    for (size_t i = 0; i < count; ++i) {
        ContactEvent& e = pending[i];
        Collider* self = e.self.get();
        if (!self || !e.other) continue;
        Weak<Node> ownNode(self->node());
        Node* bodyNode = e.selfBodyNode.get();
        Deliver(e, self->node());
        if (bodyNode && bodyNode != ownNode.get() && e.selfBodyNode) Deliver(e, bodyNode);
    }
    events = std::move(pending);
}

}  // namespace engine
