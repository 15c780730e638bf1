#include "engine/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/physics_internal.h"
#include "engine/resources/resources.h"

namespace engine {

namespace {

// Compound children of two different layers can share a body; Bullet asks per child pair.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    auto* sa = static_cast<const ColliderSlot*>(a->getUserPointer());
    auto* sb = static_cast<const ColliderSlot*>(b->getUserPointer());
    if (!sa || !sb || sa->impl != sb->impl) return true;
    return sa->impl->world.layers().Collide(sa->layer, sb->layer);
}

void MarkCompoundChild(const ColliderSlot* cs, int& index) {
    if (!cs || !cs->inCompound || !cs->owner) return;
    const auto& kids = cs->owner->children;
    if (auto it = std::find(kids.begin(), kids.end(), cs); it != kids.end()) index = int(it - kids.begin());
}

// Materials are per collider, and a body's colliders share one Bullet object, so the combined
// values are set per contact point.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
    ColliderSlot* a = PhysicsImpl::ColliderOfWrapper(w0);
    ColliderSlot* b = PhysicsImpl::ColliderOfWrapper(w1);
    // A mesh inside a compound writes its triangle's index over the compound child's, so the
    // point would name the wrong collider or none; the child's index goes back in here.
    MarkCompoundChild(a, cp.m_index0);
    MarkCompoundChild(b, cp.m_index1);
    if (!a || !b) return true;
    const PhysicMaterial& ma = a->collider->material();
    const PhysicMaterial& mb = b->collider->material();
    cp.m_combinedFriction =
        PhysicMaterial::CombineValues(ma.friction, ma.frictionCombine, mb.friction, mb.frictionCombine);
    cp.m_combinedRestitution =
        PhysicMaterial::CombineValues(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
    return true;
}

BodySlot* RidingBody(const ObjectTag* tag) {
    if (!tag) return nullptr;
    return tag->body ? tag->body : tag->collider ? tag->collider->owner : nullptr;
}

int Depth(const Node* n) {
    int d = 0;
    for (const Node* p = n->parent(); p; p = p->parent())
        ++d;
    return d;
}

float DampingFromDrag(float drag) {
    return 1.f - std::exp(-std::max(drag, 0.f));
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
    auto* oa = static_cast<btCollisionObject*>(a->m_clientObject);
    auto* ob = static_cast<btCollisionObject*>(b->m_clientObject);
    auto* ta = oa ? static_cast<const ObjectTag*>(oa->getUserPointer()) : nullptr;
    auto* tb = ob ? static_cast<const ObjectTag*>(ob->getUserPointer()) : nullptr;
    if (!ta || !tb) return true;
    BodySlot* ba = RidingBody(ta);
    BodySlot* bb = RidingBody(tb);
    if (!ba && !bb) return false;
    if (ba == bb) return false;
    bool trigger = (ta->collider && ta->collider->trigger) || (tb->collider && tb->collider->trigger);
    if (trigger) return true;
    bool dynamicA = ta->body && !ta->body->builtKinematic;
    bool dynamicB = tb->body && !tb->body->builtKinematic;
    return dynamicA || dynamicB;
}

// ---------------------------------------------------------------------------------------------
// PhysicsImpl: lifetime and membership

PhysicsImpl::PhysicsImpl(PhysicsWorld& w)
    : world(w), dispatcher(&config), dynamics(&dispatcher, &broadphase, &solver, &config) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    dynamics.setGravity(ToBt(w.gravity()));
    // Pairs in a fixed order each step, whatever the hash order of the pair cache.
    dynamics.getDispatchInfo().m_deterministicOverlappingPairs = true;
    // Static scenery is re-boxed only when it moves (see FlushCollider).
    dynamics.setForceUpdateAllAabbs(false);
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    gContactAddedCallback = &OnContactAdded;
}

PhysicsImpl::~PhysicsImpl() {
    for (auto& cs : colliders) {
        if (cs->object) dynamics.removeCollisionObject(cs->object.get());
        cs->object.reset();
    }
    for (auto& bs : bodies)
        if (bs->inWorld) dynamics.removeRigidBody(bs->rb.get());
    bodies.clear();
    colliders.clear();
    wheels.clear();
}

BodySlot* PhysicsImpl::OwnerOf(const Node* node) const {
    for (const Node* n = node; n; n = n->parent())
        if (auto it = bodyByNode.find(n); it != bodyByNode.end()) return it->second;
    return nullptr;
}

void PhysicsImpl::AddBody(Rigidbody* body) {
    Unsync();
    if (bodyByNode.count(body->node())) {
        LOG_WARN("physics") << "'" << body->node()->name()
                            << "' already has a rigid body; the second one stays idle";
        return;
    }
    auto bs = std::make_unique<BodySlot>();
    bs->body = body;
    bs->impl = this;
    bs->serial = nextSerial++;
    bs->tag.body = bs.get();
    body->slot_ = bs.get();
    bodyByNode[body->node()] = bs.get();
    WatchBody(*bs, true);
    bodies.push_back(std::move(bs));
    ownersDirty = true;
}

void PhysicsImpl::RemoveBody(Rigidbody* body) {
    Unsync();
    BodySlot* bs = body->slot_;
    if (!bs) return;
    if (bs->rb) {
        body->velocity_ = FromBt(bs->rb->getLinearVelocity());
        body->angularVelocity_ = FromBt(bs->rb->getAngularVelocity());
    }
    for (auto& cs : colliders)
        if (cs->owner == bs) {
            if (cs->inCompound) {
                cs->inCompound = false;
                cs->placed = false;
            } else {
                Unplace(*cs, false);
            }
            cs->owner = nullptr;
        }
    if (bs->inWorld) dynamics.removeRigidBody(bs->rb.get());
    WatchBody(*bs, false);
    bodyByNode.erase(body->node());
    body->slot_ = nullptr;
    std::erase_if(bodies, [bs](const auto& p) { return p.get() == bs; });
    ownersDirty = true;
}

void PhysicsImpl::AddCollider(Collider* collider) {
    Unsync();
    auto cs = std::make_unique<ColliderSlot>();
    cs->collider = collider;
    cs->impl = this;
    cs->serial = nextSerial++;
    cs->tag.collider = cs.get();
    collider->slot_ = cs.get();
    WatchCollider(*cs, true);
    colliders.push_back(std::move(cs));
}

void PhysicsImpl::RemoveCollider(Collider* collider) {
    Unsync();
    ColliderSlot* cs = collider->slot_;
    if (!cs) return;
    Unplace(*cs, true);
    DropPairs(cs->serial);
    WatchCollider(*cs, false);
    collider->slot_ = nullptr;
    std::erase_if(colliders, [cs](const auto& p) { return p.get() == cs; });
}

void PhysicsImpl::AddWheel(WheelCollider* wheel) {
    auto ws = std::make_unique<WheelSlot>();
    ws->wheel = wheel;
    ws->serial = nextSerial++;
    wheel->slot_ = ws.get();
    wheels.push_back(std::move(ws));
}

void PhysicsImpl::RemoveWheel(WheelCollider* wheel) {
    WheelSlot* ws = wheel->slot_;
    if (!ws) return;
    wheel->slot_ = nullptr;
    for (auto& bs : bodies)
        std::erase(bs->stepWheels, ws);
    std::erase_if(wheels, [ws](const auto& p) { return p.get() == ws; });
}

void PhysicsImpl::DropPairs(uint64_t serial) {
    std::erase_if(pairs,
                  [serial](const auto& kv) { return kv.first.first == serial || kv.first.second == serial; });
}

// ---------------------------------------------------------------------------------------------
// Bringing the scene into the simulation

btTransform PhysicsImpl::RelativePose(const Collider& c, const Node& bodyNode) const {
    // Walks the local poses up to the body, so the result does not wobble with the body's own
    // world pose from step to step.
    Mat4 m(1.f);
    Quat q(1, 0, 0, 0);
    for (const Node* n = c.node(); n && n != &bodyNode; n = n->parent()) {
        const Transform& t = n->transform();
        m = math::TRS(t.localPosition(), t.localRotation(), t.localScale()) * m;
        q = t.localRotation() * q;
    }
    Vec3 p = Vec3(m * Vec4(c.center(), 1.f)) * bodyNode.transform().lossyScale();
    return btTransform(ToBt(glm::normalize(q)), ToBt(p));
}

void PhysicsImpl::RelativePoseInputs(const Collider& c, const Node& bodyNode, std::vector<uint32_t>& out) {
    size_t count = 6;
    for (const Node* n = c.node(); n && n != &bodyNode; n = n->parent())
        count += 10;
    out.resize(count);
    uint32_t* at = out.data();
    auto add = [&at](float f) { *at++ = std::bit_cast<uint32_t>(f); };
    for (const Node* n = c.node(); n && n != &bodyNode; n = n->parent()) {
        const Transform& t = n->transform();
        const Vec3& p = t.localPosition();
        const Quat& q = t.localRotation();
        const Vec3& s = t.localScale();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z})
            add(f);
    }
    const Vec3 centre = c.center(), scale = bodyNode.transform().lossyScale();
    for (float f : {centre.x, centre.y, centre.z, scale.x, scale.y, scale.z})
        add(f);
}

btTransform PhysicsImpl::WorldPose(const Collider& c) {
    const Transform& t = c.node()->transform();
    return ToBt(t.TransformPoint(c.center()), t.rotation());
}

btTransform PhysicsImpl::BodyTransform(const BodySlot& bs) const {
    const Transform& t = bs.body->node()->transform();
    return ToBt(t.position(), t.rotation()) * btTransform(btQuaternion::getIdentity(), ToBt(bs.com));
}

void PhysicsImpl::Flush() {
    if (synced) {
        // Ten racers ask a dozen queries each per frame; most find the scene as the last one left it,
        // and the rest see a few racers moved. Colliders go in the order of the full walk.
        if (moved.empty()) return;
        Lent<ColliderSlot*> touchedLent;
        std::vector<ColliderSlot*>& touched = *touchedLent;
        for (Transform* t : moved) {
            t->Unqueue();
            if (auto it = watchers.find(t); it != watchers.end())
                touched.insert(touched.end(), it->second.colliders.begin(), it->second.colliders.end());
        }
        moved.clear();
        std::sort(touched.begin(), touched.end(),
                  [](const ColliderSlot* a, const ColliderSlot* b) { return a->serial < b->serial; });
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (ColliderSlot* cs : touched)
            FlushCollider(*cs);
    } else {
        for (Transform* t : moved)
            t->Unqueue();
        moved.clear();
        for (size_t i = 0; i < colliders.size(); ++i)
            FlushCollider(*colliders[i]);
        ownersDirty = false;
    }
    for (auto& bs : bodies) {
        if (bs->dirty)
            RebuildBody(*bs);
        else if (bs->refit)
            RefitBody(*bs);
        else if (bs->rb && bs->body->node()->transform().version() != bs->version)
            TeleportBody(*bs);
    }
    synced = true;
}

void PhysicsImpl::WatchCollider(ColliderSlot& cs, bool watch) {
    Transform& t = cs.collider->node()->transform();
    if (watch) {
        t.Watch(&moved);
        watchers[&t].colliders.push_back(&cs);
        return;
    }
    if (auto it = watchers.find(&t); it != watchers.end()) {
        std::erase(it->second.colliders, &cs);
        if (it->second.colliders.empty() && !it->second.body) watchers.erase(it);
    }
    t.Unwatch();
}

void PhysicsImpl::WatchBody(BodySlot& bs, bool watch) {
    Transform& t = bs.body->node()->transform();
    if (watch) {
        t.Watch(&moved);
        watchers[&t].body = &bs;
        return;
    }
    if (auto it = watchers.find(&t); it != watchers.end()) {
        it->second.body = nullptr;
        if (it->second.colliders.empty()) watchers.erase(it);
    }
    t.Unwatch();
}

void PhysicsImpl::FlushCollider(ColliderSlot& cs) {
    Collider& c = *cs.collider;
    Transform& t = c.node()->transform();
    const uint64_t version = t.version();
    const bool moved = version != cs.version;
    const int layer = c.node()->layer();
    const bool trigger = c.isTrigger();
    if (!ownersDirty && !moved && !cs.shapeDirty && cs.placed && layer == cs.layer && trigger == cs.trigger)
        return;

    BodySlot* owner = OwnerOf(c.node());
    Vec3 scale = glm::abs(t.lossyScale());
    bool forDynamic = owner && !trigger && !owner->body->isKinematic();
    bool reshape = cs.shapeDirty || scale != cs.builtScale || forDynamic != cs.builtForDynamic;
    if (reshape || !cs.placed || owner != cs.owner || trigger != cs.trigger) {
        Unplace(cs, reshape);
        if (reshape) {
            cs.shape = c.BuildShape(scale, forDynamic);
            cs.builtScale = scale;
            cs.builtForDynamic = forDynamic;
            cs.shapeDirty = false;
        }
        cs.owner = owner;
        cs.trigger = trigger;
        cs.layer = layer;
        Place(cs);
    } else if (layer != cs.layer) {
        cs.layer = layer;
        Refilter(cs);
    } else if (moved) {
        if (cs.inCompound) {
            // A racer's body moves every step and takes its colliders' nodes along; their poses in
            // the body change only with the local poses on the way up, which mostly stay. The same
            // bits in give the same pose out, and that is the pose relPose already holds.
            static thread_local std::vector<uint32_t> inputs;
            const Node& bodyNode = *cs.owner->body->node();
            RelativePoseInputs(c, bodyNode, inputs);
            if (inputs != cs.relPoseFrom) {
                cs.relPoseFrom.swap(inputs);
                btTransform rel = RelativePose(c, bodyNode);
                if (!(rel == cs.relPose)) {
                    cs.relPose = rel;
                    cs.owner->refit = true;
                }
            }
        } else if (cs.object) {
            cs.object->setWorldTransform(WorldPose(c));
            dynamics.updateSingleAabb(cs.object.get());
        }
    }
    cs.version = version;
}

void PhysicsImpl::Place(ColliderSlot& cs) {
    cs.placed = true;
    if (!cs.shape || !cs.shape->shape) return;  // no usable shape: the collider stays out
    cs.shape->shape->setUserPointer(&cs);
    if (cs.owner && !cs.trigger) {
        cs.inCompound = true;
        cs.relPose = RelativePose(*cs.collider, *cs.owner->body->node());
        RelativePoseInputs(*cs.collider, *cs.owner->body->node(), cs.relPoseFrom);
        auto& kids = cs.owner->children;
        auto at = std::upper_bound(kids.begin(), kids.end(), cs.serial,
                                   [](uint64_t s, const ColliderSlot* k) { return s < k->serial; });
        kids.insert(at, &cs);
        cs.owner->dirty = true;
        return;
    }
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(cs.shape->shape.get());
    obj->setUserPointer(&cs.tag);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (cs.trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE |
                 (cs.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
    else
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    obj->setCollisionFlags(flags);
    obj->setWorldTransform(WorldPose(*cs.collider));
    dynamics.addCollisionObject(obj.get(), AsFilter(LayerBit(cs.layer)),
                                AsFilter(world.layers().CollisionMask(cs.layer)));
    // Triggers stay awake so a resting body inside one keeps reporting; scenery sleeps and is
    // re-boxed by hand when moved.
    obj->forceActivationState(cs.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    cs.object = std::move(obj);
}

void PhysicsImpl::Unplace(ColliderSlot& cs, bool retireShape) {
    if (cs.object) {
        dynamics.removeCollisionObject(cs.object.get());
        cs.object.reset();
    }
    if (cs.inCompound && cs.owner) {
        std::erase(cs.owner->children, &cs);
        cs.owner->dirty = true;
        if (retireShape && cs.shape) {
            // The owner's compound still points at the shape until its rebuild.
            if (cs.shape->shape) cs.shape->shape->setUserPointer(nullptr);
            cs.owner->retired.push_back(std::move(cs.shape));
        }
    }
    if (retireShape) cs.shape.reset();
    cs.inCompound = false;
    cs.placed = false;
}

void PhysicsImpl::Refilter(ColliderSlot& cs) {
    if (cs.inCompound && cs.owner) {
        cs.owner->dirty = true;
    } else if (cs.object) {
        // Bullet asks the pair filter only when a pair first appears; re-adding makes it ask again.
        dynamics.removeCollisionObject(cs.object.get());
        dynamics.addCollisionObject(cs.object.get(), AsFilter(LayerBit(cs.layer)),
                                    AsFilter(world.layers().CollisionMask(cs.layer)));
        cs.object->forceActivationState(cs.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }
}

void PhysicsImpl::RefilterAll() {
    Unsync();
    for (auto& cs : colliders)
        Refilter(*cs);
    for (auto& bs : bodies)
        bs->dirty = true;
}

void PhysicsImpl::RebuildBody(BodySlot& bs) {
    Rigidbody& b = *bs.body;
    Node& n = *b.node();
    btVector3 linear = ToBt(b.velocity_), angular = ToBt(b.angularVelocity_);
    btVector3 oldCom(0, 0, 0);
    bool hadBody = bs.rb != nullptr;
    if (hadBody) {
        linear = bs.rb->getLinearVelocity();
        angular = bs.rb->getAngularVelocity();
        oldCom = bs.rb->getCenterOfMassPosition();
    }
    if (bs.inWorld) {
        dynamics.removeRigidBody(bs.rb.get());
        bs.inWorld = false;
    }

    const Vec3 com = CentreOfMass(bs);
    bs.com = com;

    auto compound = std::make_unique<btCompoundShape>(true, int(bs.children.size()));
    const btTransform toCom(btQuaternion::getIdentity(), ToBt(-com));
    for (ColliderSlot* cs : bs.children)
        compound->addChildShape(toCom * cs->relPose, cs->shape->shape.get());
    btCollisionShape* shape =
        bs.children.empty() ? static_cast<btCollisionShape*>(&emptyShape) : compound.get();

    const bool kinematic = b.isKinematic_;
    const float mass = kinematic ? 0.f : b.mass_;
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (bs.children.empty())
            inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a ball half a metre across
        else
            compound->calculateLocalInertia(mass, inertia);
    }
    if (!hadBody) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        bs.rb = std::make_unique<btRigidBody>(info);
        bs.rb->setUserPointer(&bs.tag);
    } else {
        bs.rb->setCollisionShape(shape);
        bs.rb->setMassProps(mass, inertia);
    }
    bs.compound = std::move(compound);
    bs.retired.clear();

    btRigidBody& rb = *bs.rb;
    int flags = rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags = kinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT
                      : flags & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    const btTransform pose = BodyTransform(bs);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    if (kinematic) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // The velocity is that of the centre of mass; keep the body's motion when the centre moves.
        if (hadBody) linear += angular.cross(pose.getOrigin() - oldCom);
        rb.setLinearVelocity(linear);
        rb.setAngularVelocity(angular);
    }
    rb.setInterpolationLinearVelocity(rb.getLinearVelocity());
    rb.setInterpolationAngularVelocity(rb.getAngularVelocity());
    rb.updateInertiaTensor();

    LayerMask group = 0, mask = 0;
    for (ColliderSlot* cs : bs.children) {
        group |= LayerBit(cs->layer);
        mask |= world.layers().CollisionMask(cs->layer);
    }
    dynamics.addRigidBody(&rb, AsFilter(group), AsFilter(mask));
    bs.inWorld = true;
    bs.builtKinematic = kinematic;
    ApplyBodySettings(bs);
    bs.dirty = false;
    bs.refit = false;
    bs.version = n.transform().version();
}

Vec3 PhysicsImpl::CentreOfMass(const BodySlot& bs) const {
    const Rigidbody& b = *bs.body;
    if (!b.autoCenterOfMass_) return b.centerOfMass_;
    float total = 0.f;
    Vec3 sum(0.f);
    for (ColliderSlot* cs : bs.children) {
        Bounds lb = cs->collider->LocalBounds(cs->builtScale);
        float volume = std::max(cs->collider->Volume(cs->builtScale), 1e-9f);
        sum += FromBt(cs->relPose * ToBt(lb.center)) * volume;
        total += volume;
    }
    return total > 0.f ? sum / total : Vec3(0.f);
}

void PhysicsImpl::RefitBody(BodySlot& bs) {
    // What a rebuild would give, without taking the body out of the world: same children, same
    // shapes, new poses.
    if (!bs.rb || !bs.compound || bs.compound->getNumChildShapes() != int(bs.children.size()) ||
        bs.children.empty()) {
        RebuildBody(bs);
        return;
    }
    Rigidbody& b = *bs.body;
    btRigidBody& rb = *bs.rb;
    btVector3 linear = rb.getLinearVelocity(), angular = rb.getAngularVelocity();
    const btVector3 oldCom = rb.getCenterOfMassPosition();
    const Vec3 com = CentreOfMass(bs);
    bs.com = com;
    const btTransform toCom(btQuaternion::getIdentity(), ToBt(-com));
    for (size_t i = 0; i < bs.children.size(); ++i)
        bs.compound->updateChildTransform(int(i), toCom * bs.children[i]->relPose, false);
    bs.compound->recalculateLocalAabb();

    const bool kinematic = bs.builtKinematic;
    if (!kinematic) {
        btVector3 inertia(0, 0, 0);
        bs.compound->calculateLocalInertia(b.mass_, inertia);
        rb.setMassProps(b.mass_, inertia);
    }
    const btTransform pose = BodyTransform(bs);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    if (!kinematic) {
        linear += angular.cross(pose.getOrigin() - oldCom);
        rb.setLinearVelocity(linear);
        rb.setAngularVelocity(angular);
    }
    rb.setInterpolationLinearVelocity(rb.getLinearVelocity());
    rb.setInterpolationAngularVelocity(rb.getAngularVelocity());
    rb.updateInertiaTensor();
    dynamics.updateSingleAabb(&rb);
    ApplyBodySettings(bs);
    bs.refit = false;
    bs.version = b.node()->transform().version();
}

void PhysicsImpl::ApplyBodySettings(BodySlot& bs) {
    if (!bs.rb) return;
    Rigidbody& b = *bs.body;
    btRigidBody& rb = *bs.rb;
    const bool kinematic = bs.builtKinematic;
    rb.setGravity(b.useGravity_ && !kinematic ? ToBt(world.gravity()) : btVector3(0, 0, 0));
    rb.setDamping(DampingFromDrag(b.drag_), DampingFromDrag(b.angularDrag_));
    using C = RigidbodyConstraints;
    const C c = b.constraints_;
    auto free = [c](C flag) { return HasAll(c, flag) ? 0.f : 1.f; };
    btVector3 linear(free(C::FreezePositionX), free(C::FreezePositionY), free(C::FreezePositionZ));
    btVector3 angular(free(C::FreezeRotationX), free(C::FreezeRotationY), free(C::FreezeRotationZ));
    rb.setLinearFactor(linear);
    rb.setAngularFactor(angular);
    // Bullet's factors only scale new impulses; motion already there along a frozen axis would go on.
    rb.setLinearVelocity(rb.getLinearVelocity() * linear);
    rb.setAngularVelocity(rb.getAngularVelocity() * angular);
    bs.sweepRadius = 0.f;
    if (b.detection_ == CollisionDetectionMode::Continuous) {
        btVector3 lo, hi;
        rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 half = (hi - lo) * 0.5f;
        bs.sweepRadius = std::max(0.5f * std::min({half.x(), half.y(), half.z()}), 0.01f);
    }
    if (kinematic)
        rb.forceActivationState(DISABLE_DEACTIVATION);
    else if (rb.getActivationState() == DISABLE_DEACTIVATION)
        rb.forceActivationState(ACTIVE_TAG);
    if (!kinematic) rb.activate(true);
}

void PhysicsImpl::TeleportBody(BodySlot& bs) {
    btRigidBody& rb = *bs.rb;
    const btTransform pose = BodyTransform(bs);
    rb.setWorldTransform(pose);
    // A kinematic body keeps its last stepped pose as the start of its motion, so Bullet gives it
    // the velocity of the move and it pushes what it meets.
    if (!bs.builtKinematic) {
        rb.setInterpolationWorldTransform(pose);
        rb.activate(true);
    }
    rb.updateInertiaTensor();
    dynamics.updateSingleAabb(&rb);
    bs.version = bs.body->node()->transform().version();
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsImpl::Step(float dt) {
    Flush();
    for (auto& bs : bodies) {
        const Transform& t = bs->body->node()->transform();
        bs->prevPos = t.position();
        bs->prevRot = t.rotation();
    }
    StepWheels(dt);
    for (auto& bs : bodies) {
        bs->preLinear = bs->rb->getLinearVelocity();
        bs->preAngular = bs->rb->getAngularVelocity();
        bs->preCom = bs->rb->getCenterOfMassPosition();
    }
    dynamics.stepSimulation(dt, 0, dt);
    dynamics.clearForces();
    SweepFastBodies();
    WriteBack();
    CollectContacts();
}

void PhysicsImpl::SweepFastBodies() {
    // Bullet's own motion clamping only runs for convex shapes, and every body here is a compound,
    // so a fast body would step clean through thin scenery. Sweep a ball along the step's motion
    // instead and stop the body where it first meets something; its velocity stays, and the next
    // step's contact takes it from there.
    for (auto& bsp : bodies) {
        BodySlot& bs = *bsp;
        if (bs.sweepRadius <= 0.f || bs.builtKinematic) continue;
        btRigidBody& rb = *bs.rb;
        const btVector3 from = bs.preCom, to = rb.getCenterOfMassPosition();
        const float distance = (to - from).length();
        if (distance <= bs.sweepRadius) continue;
        LayerMask mask = 0;
        for (ColliderSlot* cs : bs.children)
            mask |= world.layers().CollisionMask(cs->layer);
        QueryFilter f{mask, false, &bs};
        btSphereShape ball(bs.sweepRadius);
        const Vec3 dir = FromBt((to - from) / distance);
        auto hit = CastShape(ball, FromBt(from), Quat(1, 0, 0, 0), dir, distance, f);
        if (!hit) continue;
        btTransform pose = rb.getWorldTransform();
        pose.setOrigin(from + ToBt(dir) * hit->distance);
        rb.setWorldTransform(pose);
        rb.setInterpolationWorldTransform(pose);
        dynamics.updateSingleAabb(&rb);
    }
}

void PhysicsImpl::WriteBack() {
    // Parents first, so a body under another body lands where the simulation has it.
    struct Ordered {
        int depth;
        size_t index;  // bodies of one depth in the order they were added
        BodySlot* bs;
    };
    Lent<Ordered> orderLent;
    std::vector<Ordered>& order = *orderLent;
    for (size_t i = 0; i < bodies.size(); ++i)
        order.push_back({Depth(bodies[i]->body->node()), i, bodies[i].get()});
    std::sort(order.begin(), order.end(), [](const Ordered& a, const Ordered& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.index < b.index;
    });
    for (const Ordered& place : order) {
        BodySlot* bs = place.bs;
        Transform& t = bs->body->node()->transform();
        if (!bs->builtKinematic && (bs->rb->isActive() || t.version() != bs->version)) {
            const btTransform pose =
                bs->rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-bs->com));
            t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
            bs->version = t.version();
        }
        bs->curPos = t.position();
        bs->curRot = t.rotation();
    }
}

void PhysicsImpl::Draw(float alpha) {
    for (auto& bs : bodies) {
        if (bs->body->interpolation() != RigidbodyInterpolation::Interpolate || bs->builtKinematic) continue;
        Transform& t = bs->body->node()->transform();
        if (t.version() != bs->version) continue;  // moved by hand since the step: that pose wins
        t.SetPositionAndRotation(math::Lerp(bs->prevPos, bs->curPos, alpha),
                                 math::Slerp(bs->prevRot, bs->curRot, alpha));
        bs->drawn = true;
        bs->drawnVersion = t.version();
    }
}

void PhysicsImpl::Undraw() {
    for (auto& bs : bodies) {
        if (!bs->drawn) continue;
        bs->drawn = false;
        Transform& t = bs->body->node()->transform();
        if (t.version() != bs->drawnVersion) continue;
        t.SetPositionAndRotation(bs->curPos, bs->curRot);
        bs->version = t.version();
    }
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), layers_(LayerTable::BuiltIn()), impl_(std::make_unique<PhysicsImpl>(*this)) {
    if (Resources* resources = Resources::Of(engine)) {
        if (auto text = resources->LoadText("Physics/Layers"))
            layers_ = LayerTable::FromJson(*text, "\"Physics/Layers\"");
        else
            LOG_WARN("physics") << "no \"Physics/Layers\" in the content; using the built-in layer table";
    }
    stepToken_ =
        engine_.AddPhaseHandler(Phase::FixedStep, [this] { Simulate(engine_.time().fixedDeltaTime()); });
    // Interpolated bodies are drawn between their last two steps and put back right after, so
    // game code always reads the stepped pose.
    drawToken_ = engine_.AddPhaseHandler(
        Phase::Render,
        [this] {
            const Time& t = engine_.time();
            impl_->Draw(math::Clamp01(float((t.time() - t.fixedTime()) / double(t.fixedDeltaTime()))));
        },
        -1000);
    undrawToken_ = engine_.AddPhaseHandler(
        Phase::Render, [this] { impl_->Undraw(); }, 1000);
}

PhysicsWorld::~PhysicsWorld() {
    engine_.RemovePhaseHandler(stepToken_);
    engine_.RemovePhaseHandler(drawToken_);
    engine_.RemovePhaseHandler(undrawToken_);
    for (auto& cs : impl_->colliders)
        impl_->WatchCollider(*cs, false);
    for (auto& bs : impl_->bodies)
        impl_->WatchBody(*bs, false);
    for (auto& cs : impl_->colliders) {
        cs->collider->world_ = nullptr;
        cs->collider->slot_ = nullptr;
    }
    for (auto& bs : impl_->bodies) {
        bs->body->world_ = nullptr;
        bs->body->slot_ = nullptr;
    }
    for (auto& ws : impl_->wheels) {
        ws->wheel->world_ = nullptr;
        ws->wheel->slot_ = nullptr;
    }
    impl_.reset();
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    if (auto* w = engine.GetSubsystem<PhysicsWorld>()) return *w;
    return engine.AddSubsystem<PhysicsWorld>(engine);
}

void PhysicsWorld::SetLayers(const LayerTable& layers) {
    layers_ = layers;
    impl_->RefilterAll();
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    gravity_ = gravity;
    impl_->dynamics.setGravity(ToBt(gravity));
    for (auto& bs : impl_->bodies)
        impl_->ApplyBodySettings(*bs);
}

std::optional<PhysicMaterial> PhysicsWorld::LoadMaterial(std::string_view path) {
    std::string key(path);
    if (auto it = impl_->materials.find(key); it != impl_->materials.end()) return it->second;
    std::optional<PhysicMaterial> material;
    if (Resources* resources = Resources::Of(engine_)) {
        if (auto text = resources->LoadText(path))
            material = PhysicMaterial::FromJson(*text, "\"" + key + "\"");
    } else {
        LOG_WARN("physics") << "no content attached; physics material \"" << key << "\" is missing";
    }
    if (material) material->name = key;
    impl_->materials.emplace(key, material);
    return material;
}

void PhysicsWorld::SyncTransforms() {
    impl_->Flush();
}

void PhysicsWorld::Simulate(float dt) {
    if (!(dt > 0.f) || !std::isfinite(dt)) {
        LOG_WARN("physics") << "step of " << dt << " s ignored";
        return;
    }
    impl_->Step(dt);
}

size_t PhysicsWorld::bodyCount() const {
    return impl_->bodies.size();
}
size_t PhysicsWorld::colliderCount() const {
    return impl_->colliders.size();
}

}  // namespace engine
