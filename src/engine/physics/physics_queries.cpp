// Rays, shape casts and overlaps.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/query_geometry.h"
#include "engine/physics/ray_walk.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btTransformUtil.h>

namespace engine {

namespace {

// Bullet works in floats: an "endless" ray is this long, and a long one is refined near its hit.
constexpr float kMaxQueryDistance = 10000.f;
constexpr float kRefineBeyond = 100.f;
constexpr float kProbeRadius = 1e-4f;

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

const ObjectTag* TagOf(const btCollisionObject* o) {
    return static_cast<const ObjectTag*>(o->getUserPointer());
}

// Object-level part of a query filter; per-collider checks follow once the child is known.
bool ObjectPasses(const btBroadphaseProxy* proxy, const PhysicsImpl::QueryFilter& f) {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const ObjectTag* tag = obj ? TagOf(obj) : nullptr;
    if (!tag) return false;
    if (!(LayerMask(proxy->m_collisionFilterGroup) & f.mask)) return false;
    if (tag->collider) return f.Accepts(*tag->collider);
    return tag->body != f.skipBody;
}

struct Candidate {
    const btCollisionObject* object = nullptr;
    int child = -1;
    float fraction = 0.f;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
};

// A hit worked out here rather than by Bullet.
struct Direct {
    ColliderSlot* collider;
    float distance;
    btVector3 normal;
};

struct RayCollect : btCollisionWorld::RayResultCallback {
    // Into the lists given, cleared first.
    RayCollect(const PhysicsImpl::QueryFilter& f, std::vector<Candidate>& h, std::vector<Direct>& d,
               const PhysicsImpl* i = nullptr, btVector3 o = {}, btVector3 dn = {}, float len = 0.f)
        : filter(f), impl(i), from(o), dir(dn), length(len), hits(h), direct(d) {
        hits.clear();
        direct.clear();
    }
    const PhysicsImpl::QueryFilter& filter;
    const PhysicsImpl* impl;  // when set, boxes, spheres and capsules are answered here
    btVector3 from, dir;
    float length;
    std::vector<Candidate>& hits;
    std::vector<Direct>& direct;  // filled from the const needsCollision

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ObjectPasses(proxy, filter)) return false;
        return !impl || !AnswerDirectly(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    bool AnswerDirectly(const btCollisionObject* object) const;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Candidate c;
        c.object = r.m_collisionObject;
        c.child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        c.fraction = r.m_hitFraction;
        c.normal = normalInWorldSpace
                       ? r.m_hitNormalLocal
                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back(c);
        // Keep looking past this hit: it may be one the query leaves out.
        return m_closestHitFraction;
    }
};

struct SweepCollect : btCollisionWorld::ConvexResultCallback {
    // Into the list given, cleared first.
    SweepCollect(const PhysicsImpl::QueryFilter& f, const std::vector<const btCollisionObject*>& skip,
                 std::vector<Candidate>& into)
        : filter(f), left(skip), hits(into) {
        hits.clear();
    }
    const PhysicsImpl::QueryFilter& filter;
    // Objects whose every hit would be left out.
    const std::vector<const btCollisionObject*>& left;
    std::vector<Candidate>& hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ObjectPasses(proxy, filter)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return std::find(left.begin(), left.end(), object) == left.end();
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        Candidate c;
        c.object = r.m_hitCollisionObject;
        c.child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        c.fraction = r.m_hitFraction;
        c.normal = normalInWorldSpace
                       ? r.m_hitNormalLocal
                       : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        c.point = r.m_hitPointLocal;  // Bullet's name; it is in world space
        hits.push_back(c);
        return m_closestHitFraction;
    }
};

struct OverlapCollect : btCollisionWorld::ContactResultCallback {
    // Into the list given, cleared first.
    OverlapCollect(const PhysicsImpl::QueryFilter& f, std::vector<ColliderSlot*>& into)
        : filter(f), found(into) {
        found.clear();
    }
    const PhysicsImpl::QueryFilter& filter;
    std::vector<ColliderSlot*>& found;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectPasses(proxy, filter); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0.f) return 0;
        ColliderSlot* s = PhysicsImpl::ColliderOfWrapper(w0);
        if (!s) s = PhysicsImpl::ColliderOfWrapper(w1);
        if (s && filter.Accepts(*s) && std::find(found.begin(), found.end(), s) == found.end())
            found.push_back(s);
        return 0;
    }
};

// Objects whose broadphase box meets the box a cast sweeps through: those that also meet its start
// box (as an overlap query finds them before its exact test) and the rest, which only the sweep can
// reach.
struct NearCollect : btBroadphaseAabbCallback {
    // Into the lists given, cleared first.
    NearCollect(const PhysicsImpl::QueryFilter& f, const btVector3& lo, const btVector3& hi,
                std::vector<const btCollisionObject*>& met, std::vector<const btCollisionObject*>& beyond)
        : filter(f), start(btDbvtVolume::FromMM(lo, hi)), objects(met), ahead(beyond) {
        objects.clear();
        ahead.clear();
    }
    const PhysicsImpl::QueryFilter& filter;
    const btDbvtVolume start;
    std::vector<const btCollisionObject*>& objects;
    std::vector<const btCollisionObject*>& ahead;
    bool process(const btBroadphaseProxy* proxy) override {
        if (!ObjectPasses(proxy, filter)) return true;
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The broadphase tests the start box against the same leaf box.
        if (Intersect(static_cast<const btDbvtProxy*>(proxy)->leaf->volume, start))
            objects.push_back(object);
        else
            ahead.push_back(object);
        return true;
    }
};

// Sweeps a box over an object's colliders, of those the filter lets through, adding each one met
// (the distance in place of the fraction); false, adding nothing, when they are not all boxes or
// one already overlaps the box where it starts.
bool SweepBoxesOf(const ObjectTag& tag, const btBoxShape& box, const btTransform& from, const btVector3& dir,
                  float length, const PhysicsImpl::QueryFilter& f, const btCollisionObject* object,
                  std::vector<Candidate>& out) {
    auto isBox = [](const ColliderSlot* cs) {
        return cs->shape && cs->shape->shape && cs->shape->shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
    };
    const size_t before = out.size();
    bool inside = false;
    auto sweep = [&](const ColliderSlot& cs, int child, const btTransform& pose) {
        BoxSweep hit;
        if (!SweepBoxes(box, from, dir, length, static_cast<const btBoxShape&>(*cs.shape->shape), pose,
                        hit)) {
            inside = inside || hit.startsInside;
            return;
        }
        Candidate c;
        c.object = object;
        c.child = child;
        c.fraction = hit.distance;  // the caller makes it a fraction
        c.normal = hit.normal;
        c.point = hit.point;
        out.push_back(c);
    };
    if (ColliderSlot* cs = tag.collider) {
        if (!cs->object || !isBox(cs)) return false;
        if (f.Accepts(*cs)) sweep(*cs, -1, cs->object->getWorldTransform());
        return !inside;
    }
    const BodySlot* bs = tag.body;
    if (!bs || !bs->rb || !bs->compound || bs->dirty || bs->refit) return false;
    for (const ColliderSlot* cs : bs->children)
        if (f.Accepts(*cs) && !isBox(cs)) return false;
    const btTransform& at = bs->rb->getWorldTransform();
    for (size_t i = 0; i < bs->children.size(); ++i)
        if (f.Accepts(*bs->children[i]))
            sweep(*bs->children[i], int(i), at * bs->compound->getChildTransform(int(i)));
    if (inside) out.resize(before);
    return !inside;
}

struct ProbeCollect : btCollisionWorld::ContactResultCallback {
    explicit ProbeCollect(const ColliderSlot* w) : want(w) {}
    const ColliderSlot* want;
    bool inside = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() < 0.f &&
            (PhysicsImpl::ColliderOfWrapper(w0) == want || PhysicsImpl::ColliderOfWrapper(w1) == want))
            inside = true;
        return 0;
    }
};

bool Analytic(const ColliderSlot* cs) {
    if (!cs || !cs->shape || !cs->shape->shape) return false;
    const int type = cs->shape->shape->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

bool RayCollect::AnswerDirectly(const btCollisionObject* object) const {
    const ObjectTag* tag = TagOf(object);
    auto answer = [&](ColliderSlot* cs, const btTransform& pose) {
        Exact exact;
        ExactRay(*cs->shape->shape, pose, from, dir, length, exact);
        // A ray that starts inside a solid does not see it.
        if (exact.hit && !exact.inside) direct.push_back({cs, exact.t, exact.normal});
    };
    // Scenery has one collider to an object, posed by its own object, and the filter has let it
    // through already (needsCollision asks it first).
    if (ColliderSlot* cs = tag->collider) {
        if (!Analytic(cs)) return false;
        answer(cs, cs->object->getWorldTransform());
        return true;
    }
    const std::vector<ColliderSlot*>& colliders = tag->body->children;
    for (const ColliderSlot* cs : colliders)
        if (!Analytic(cs)) return false;
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderSlot* cs = colliders[i];
        if (!filter.Accepts(*cs)) continue;
        // A compound child's pose from its place in the compound.
        answer(cs, tag->body->rb->getWorldTransform() * tag->body->compound->getChildTransform(int(i)));
    }
    return true;
}

// Stable, as hits of equal fraction keep the order they came in; an insertion sort, as a query has a
// handful and the library's stable sort takes a buffer from the heap each time.
void SortByFraction(std::vector<Candidate>& hits) {
    for (auto it = hits.begin(); it != hits.end(); ++it) {
        auto at = std::upper_bound(hits.begin(), it, *it, [](const Candidate& a, const Candidate& b) {
            return a.fraction < b.fraction;
        });
        std::rotate(at, it, it + 1);
    }
}

// A query's box lives on the stack: the rivals cast boxes every frame.
void SetQueryMargin(btBoxShape& box, const Vec3& half) {
    box.setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
}

bool BadInput(const char* what, bool bad) {
    if (bad) LOG_WARN("physics") << what << " with unusable arguments answers nothing";
    return bad;
}

}  // namespace

bool PhysicsImpl::QueryFilter::Accepts(const ColliderSlot& cs) const {
    if (!(mask & LayerBit(cs.layer))) return false;
    if (cs.trigger && !triggers) return false;
    return !skipBody || cs.owner != skipBody;
}

bool PhysicsImpl::ResolveTriggers(QueryTriggers t) const {
    return t == QueryTriggers::Default ? world.queriesHitTriggers() : t == QueryTriggers::Include;
}

bool PhysicsImpl::ContainsPoint(ColliderSlot& cs, const Vec3& p) {
    const btCollisionObject* holder =
        cs.inCompound ? static_cast<btCollisionObject*>(cs.owner->rb.get()) : cs.object.get();
    if (!holder) return false;
    btSphereShape probe(kProbeRadius);
    btCollisionObject tmp;
    tmp.setCollisionShape(&probe);
    tmp.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
    ProbeCollect cb(&cs);
    dynamics.contactPairTest(&tmp, const_cast<btCollisionObject*>(holder), cb);
    return cb.inside;
}

std::optional<PhysicsImpl::RayResult> PhysicsImpl::CastRay(const Vec3& origin, const Vec3& dir,
                                                           float distance, const QueryFilter& f) {
    const float length = std::min(distance, kMaxQueryDistance);
    if (!(length > 0.f)) return std::nullopt;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length), bdir = ToBt(dir);
    // A ray's lists are the thread's own: nothing a ray calls casts another (its refinement below has
    // lists of its own), and a racer's dozen rays a frame each took three from the pool.
    static thread_local std::vector<Candidate> hits;
    static thread_local std::vector<Direct> direct;
    RayCollect cb(f, hits, direct, this, from, bdir, length);
    // The filter turns down any object of no layer the mask holds.
    BroadphaseRayTest(broadphase, from, to, cb, rayStack, AsFilter(f.mask), &treeGroups);

    struct Found {
        ColliderSlot* collider;
        float distance;
        btVector3 normal;
        bool exact;
        const Candidate* candidate;
    };
    // The nearest hit, the first of equal ones in the order they came (those answered here, then
    // Bullet's), kept as they come in: a later one takes over only when strictly nearer.
    Found best{};
    bool any = false;
    auto consider = [&](const Found& hit) {
        if (!any || hit.distance < best.distance) best = hit;
        any = true;
    };
    for (const Direct& d : cb.direct)
        consider({d.collider, d.distance, d.normal, true, nullptr});
    for (const Candidate& c : cb.hits) {
        ColliderSlot* cs = ColliderAt(c.object, c.child);
        if (!cs || !f.Accepts(*cs) || !cs->shape || !cs->shape->shape) continue;
        if (cs->convex() && ContainsPoint(*cs, origin)) continue;
        consider({cs, c.fraction * length, btVector3(c.normal).safeNormalize(), false, &c});
    }
    if (!any) return std::nullopt;
    RayResult r;
    r.collider = best.collider;
    r.distance = best.distance;
    r.normal = FromBt(best.normal);
    if (!best.exact && length > kRefineBeyond && r.distance > 1.f) {
        // A hit fraction of a long ray is coarse in floats; look again over two metres around it.
        const float start = r.distance - 1.f;
        const btCollisionObject* object = best.candidate->object;
        Lent<Candidate> nearHits;
        Lent<Direct> nearDirect;
        RayCollect near(f, *nearHits, *nearDirect);
        const btTransform nearFrom(btQuaternion::getIdentity(), ToBt(origin + dir * start));
        const btTransform nearTo(btQuaternion::getIdentity(), ToBt(origin + dir * (start + 2.f)));
        btCollisionWorld::rayTestSingle(nearFrom, nearTo, const_cast<btCollisionObject*>(object),
                                        object->getCollisionShape(), object->getWorldTransform(), near);
        SortByFraction(near.hits);
        for (const Candidate& n : near.hits)
            if (ColliderAt(n.object, n.child) == best.collider) {
                r.distance = start + n.fraction * 2.f;
                r.normal = FromBt(btVector3(n.normal).safeNormalize());
                break;
            }
    }
    r.point = origin + dir * r.distance;
    return r;
}

std::vector<ColliderSlot*> PhysicsImpl::Overlapping(const btCollisionShape& shape, const btTransform& pose,
                                                    const QueryFilter& f) {
    btCollisionObject tmp;
    tmp.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    tmp.setWorldTransform(pose);
    Lent<ColliderSlot*> found;
    OverlapCollect cb(f, *found);
    dynamics.contactTest(&tmp, cb);
    std::sort(cb.found.begin(), cb.found.end(),
              [](const ColliderSlot* a, const ColliderSlot* b) { return a->serial < b->serial; });
    return cb.found;
}

std::optional<PhysicsImpl::RayResult> PhysicsImpl::CastShape(const btConvexShape& shape, const Vec3& origin,
                                                             const Quat& rot, const Vec3& dir, float distance,
                                                             const QueryFilter& f) {
    const float length = std::min(distance, kMaxQueryDistance);
    if (!(length > 0.f)) return std::nullopt;
    const btTransform from(ToBt(rot), ToBt(origin));
    const btTransform to(ToBt(rot), ToBt(origin + dir * length));

    // Whatever the shape overlaps where it starts is not a hit (its own racer, the road under it): the
    // objects near the start are tested once, as an overlap query would, and one that is overlapped
    // whole is left out of the sweep, which is costly exactly for shapes that start inside each other.
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
    probe.setWorldTransform(from);
    btVector3 lo, hi, sweptLo, sweptHi;
    shape.getAabb(from, lo, hi);
    SweptBounds(shape, from, to, sweptLo, sweptHi);
    sweptLo.setMin(lo);
    sweptHi.setMax(hi);
    // Per object met at the start, its colliders overlapped there: a run of `overlapped`.
    struct AtStart {
        const btCollisionObject* object;
        size_t begin, end;
    };
    // A cast's lists are the thread's own, as a ray's are: nothing a cast calls casts another, and the
    // rivals cast a dozen lists' worth every frame.
    struct Lists {
        std::vector<const btCollisionObject*> objects, ahead, covered, skip;
        std::vector<AtStart> atStart;
        std::vector<ColliderSlot*> overlapped, found;
        std::vector<Candidate> swept, hits;
    };
    static thread_local Lists lists;
    NearCollect near(f, lo, hi, lists.objects, lists.ahead);
    BroadphaseAabbTest(broadphase, sweptLo, sweptHi, near, rayStack);
    std::vector<AtStart>& atStart = lists.atStart;
    std::vector<ColliderSlot*>& overlapped = lists.overlapped;
    std::vector<const btCollisionObject*>& covered = lists.covered;
    atStart.clear();
    overlapped.clear();
    covered.clear();
    const auto* box =
        shape.getShapeType() == BOX_SHAPE_PROXYTYPE ? static_cast<const btBoxShape*>(&shape) : nullptr;
    for (const btCollisionObject* object : near.objects) {
        const ObjectTag* tag = TagOf(object);
        OverlapCollect overlap(f, lists.found);
        // A rival's own racer stands in the box it steers by, every cast of every frame.
        if (!box || !BoxesAtStart(*tag, *box, from, f, overlap.found))
            dynamics.contactPairTest(&probe, const_cast<btCollisionObject*>(object), overlap);
        if (overlap.found.empty()) continue;
        bool whole = true;
        if (tag->body) {
            for (const ColliderSlot* cs : tag->body->children)
                if (f.Accepts(*cs) &&
                    std::find(overlap.found.begin(), overlap.found.end(), cs) == overlap.found.end())
                    whole = false;
        }
        if (whole) covered.push_back(object);
        atStart.push_back({object, overlapped.size(), overlapped.size() + overlap.found.size()});
        overlapped.insert(overlapped.end(), overlap.found.begin(), overlap.found.end());
    }
    auto overlapsAtStart = [&](const btCollisionObject* object, const ColliderSlot* cs) {
        for (const AtStart& a : atStart)
            if (a.object == object) {
                const auto first = overlapped.begin() + std::ptrdiff_t(a.begin);
                const auto last = overlapped.begin() + std::ptrdiff_t(a.end);
                return std::find(first, last, cs) != last;
            }
        return false;
    };

    // Nothing the sweep could reach but what it leaves out: it would find nothing.
    const bool open =
        near.ahead.empty() && std::all_of(near.objects.begin(), near.objects.end(), [&](auto* o) {
            return std::find(covered.begin(), covered.end(), o) != covered.end();
        });
    if (open) return std::nullopt;
    // Boxes met by a box are swept here; Bullet sweeps whatever else the cast could reach.
    std::vector<Candidate>& swept = lists.swept;
    std::vector<const btCollisionObject*>& skip = lists.skip;
    swept.clear();
    skip.assign(covered.begin(), covered.end());
    bool rest = false;
    auto sweepBoxes = [&](const btCollisionObject* object) {
        if (std::find(covered.begin(), covered.end(), object) != covered.end()) return;
        if (!box || !SweepBoxesOf(*TagOf(object), *box, from, ToBt(dir), length, f, object, swept)) {
            rest = true;
            return;
        }
        skip.push_back(object);
    };
    for (const btCollisionObject* object : near.objects)
        if (std::none_of(atStart.begin(), atStart.end(),
                         [&](const AtStart& a) { return a.object == object; }))
            sweepBoxes(object);
        else if (std::find(covered.begin(), covered.end(), object) == covered.end())
            rest = true;
    for (const btCollisionObject* object : near.ahead)
        sweepBoxes(object);
    SweepCollect cb(f, skip, lists.hits);
    if (rest) dynamics.convexSweepTest(&shape, from, to, cb, 0.f);
    for (Candidate& c : swept) {
        c.fraction /= length;
        cb.hits.push_back(c);
    }
    SortByFraction(cb.hits);
    for (const Candidate& c : cb.hits) {
        ColliderSlot* cs = ColliderAt(c.object, c.child);
        if (!cs || !f.Accepts(*cs) || overlapsAtStart(c.object, cs)) continue;
        RayResult r;
        r.collider = cs;
        r.distance = c.fraction * length;
        r.point = FromBt(c.point);
        r.normal = FromBt(btVector3(c.normal).safeNormalize());
        return r;
    }
    return std::nullopt;
}

bool PhysicsImpl::BoxesAtStart(const ObjectTag& tag, const btBoxShape& box, const btTransform& pose,
                               const QueryFilter& f, std::vector<ColliderSlot*>& out) const {
    // Unsure (or no box) for one collider sends the whole object to the contact test.
    auto overlaps = [&](ColliderSlot* cs, const btTransform& at) {
        if (!cs->shape || !cs->shape->shape || cs->shape->shape->getShapeType() != BOX_SHAPE_PROXYTYPE)
            return Overlap::Unsure;
        return BoxOverlap(static_cast<const btBoxShape&>(*cs->shape->shape), at, box, pose);
    };
    // Only a body's boxes: Bullet tests those as the boxes they are, where a box of its own (scenery)
    // is tested with its corners rounded by its skin.
    const BodySlot* bs = tag.body;
    if (!bs || !bs->rb || !bs->compound || bs->dirty || bs->refit) return false;
    const btTransform& at = bs->rb->getWorldTransform();
    const size_t before = out.size();
    for (size_t i = 0; i < bs->children.size(); ++i) {
        ColliderSlot* cs = bs->children[i];
        if (!f.Accepts(*cs)) continue;
        const Overlap o = overlaps(cs, at * bs->compound->getChildTransform(int(i)));
        if (o == Overlap::Unsure) {
            out.resize(before);
            return false;
        }
        if (o == Overlap::Deep) out.push_back(cs);
    }
    return true;
}

RaycastHit PhysicsImpl::ToHit(const RayResult& r) const {
    RaycastHit h;
    h.point = r.point;
    h.normal = r.normal;
    h.distance = r.distance;
    h.collider = r.collider->collider;
    h.rigidbody = r.collider->owner ? r.collider->owner->body : nullptr;
    h.node = h.rigidbody ? h.rigidbody->node() : h.collider->node();
    h.layer = r.collider->layer;
    return h;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld's query calls

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers) {
    const float len = glm::length(direction);
    if (BadInput("Raycast", !Finite(origin) || !Finite(direction) || !(len > 1e-12f) ||
                                std::isnan(maxDistance) || maxDistance < 0.f))
        return std::nullopt;
    impl_->Flush();
    PhysicsImpl::QueryFilter f{mask, impl_->ResolveTriggers(triggers), nullptr};
    auto r = impl_->CastRay(origin, direction / len, maxDistance, f);
    if (!r) return std::nullopt;
    return impl_->ToHit(*r);
}

std::optional<RaycastHit> PhysicsWorld::Linecast(const Vec3& start, const Vec3& end, LayerMask mask,
                                                 QueryTriggers triggers) {
    if (BadInput("Linecast", !Finite(start) || !Finite(end))) return std::nullopt;
    const Vec3 d = end - start;
    const float len = glm::length(d);
    if (!(len > 1e-12f)) return std::nullopt;
    return Raycast(start, d / len, len, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                   float maxDistance, LayerMask mask,
                                                   QueryTriggers triggers) {
    const float len = glm::length(direction);
    if (BadInput("SphereCast", !Finite(origin) || !Finite(direction) || !(len > 1e-12f) || !(radius > 0.f) ||
                                   !std::isfinite(radius) || std::isnan(maxDistance) || maxDistance < 0.f))
        return std::nullopt;
    impl_->Flush();
    PhysicsImpl::QueryFilter f{mask, impl_->ResolveTriggers(triggers), nullptr};
    btSphereShape sphere(radius);
    auto r = impl_->CastShape(sphere, origin, Quat(1, 0, 0, 0), direction / len, maxDistance, f);
    if (!r) return std::nullopt;
    return impl_->ToHit(*r);
}

std::optional<RaycastHit> PhysicsWorld::BoxCast(const Vec3& center, const Vec3& halfExtents,
                                                const Vec3& direction, const Quat& orientation,
                                                float maxDistance, LayerMask mask, QueryTriggers triggers,
                                                const Rigidbody* ignore) {
    const float len = glm::length(direction);
    const float qlen = glm::length(Vec4(orientation.x, orientation.y, orientation.z, orientation.w));
    if (BadInput("BoxCast",
                 !Finite(center) || !Finite(direction) || !(len > 1e-12f) || !Finite(halfExtents) ||
                     !(std::min({halfExtents.x, halfExtents.y, halfExtents.z}) > 0.f) || !(qlen > 1e-6f) ||
                     !std::isfinite(qlen) || std::isnan(maxDistance) || maxDistance < 0.f))
        return std::nullopt;
    impl_->Flush();
    PhysicsImpl::QueryFilter f{mask, impl_->ResolveTriggers(triggers), ignore ? ignore->slot_ : nullptr};
    btBoxShape box(ToBt(halfExtents));
    SetQueryMargin(box, halfExtents);
    auto r = impl_->CastShape(box, center, orientation / qlen, direction / len, maxDistance, f);
    if (!r) return std::nullopt;
    return impl_->ToHit(*r);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                   QueryTriggers triggers, size_t maxResults) {
    std::vector<Collider*> out;
    if (BadInput("OverlapSphere", !Finite(center) || !(radius > 0.f) || !std::isfinite(radius)) ||
        maxResults == 0)
        return out;
    impl_->Flush();
    PhysicsImpl::QueryFilter f{mask, impl_->ResolveTriggers(triggers), nullptr};
    btSphereShape sphere(radius);
    for (ColliderSlot* cs :
         impl_->Overlapping(sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), f)) {
        if (out.size() >= maxResults) break;
        out.push_back(cs->collider);
    }
    return out;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                                const Quat& orientation, LayerMask mask,
                                                QueryTriggers triggers, size_t maxResults) {
    std::vector<Collider*> out;
    const float qlen = glm::length(Vec4(orientation.x, orientation.y, orientation.z, orientation.w));
    if (BadInput("OverlapBox", !Finite(center) || !Finite(halfExtents) ||
                                   !(std::min({halfExtents.x, halfExtents.y, halfExtents.z}) > 0.f) ||
                                   !(qlen > 1e-6f) || !std::isfinite(qlen)) ||
        maxResults == 0)
        return out;
    impl_->Flush();
    PhysicsImpl::QueryFilter f{mask, impl_->ResolveTriggers(triggers), nullptr};
    btBoxShape box(ToBt(halfExtents));
    SetQueryMargin(box, halfExtents);
    for (ColliderSlot* cs : impl_->Overlapping(box, ToBt(center, orientation / qlen), f)) {
        if (out.size() >= maxResults) break;
        out.push_back(cs->collider);
    }
    return out;
}

}  // namespace engine
