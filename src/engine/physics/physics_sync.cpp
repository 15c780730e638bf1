// Bringing the scene into the simulation: the colliders and bodies the nodes describe, placed,
// built and refitted, and the poses of what moved since the last look.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "engine/core/node.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

float DampingFromDrag(float drag) {
    return 1.f - std::exp(-std::max(drag, 0.f));
}

}  // namespace

namespace {

using PoseBits = std::array<uint32_t, 10>;

PoseBits LocalPoseBits(const Transform& t) {
    const Vec3& p = t.localPosition();
    const Quat& q = t.localRotation();
    const Vec3& s = t.localScale();
    PoseBits bits;
    size_t i = 0;
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z})
        bits[i++] = std::bit_cast<uint32_t>(f);
    return bits;
}

// The running products of the local poses up the last collider's chain, by the poses' bits. A
// product is a pure function of those bits, and chains often start alike: two colliders on one
// node, a fixed node under a leaning one.
struct ChainProducts {
    std::vector<PoseBits> bits;
    std::vector<Mat4> matrix;
    std::vector<Quat> rotation;
};

}  // namespace

btTransform PhysicsImpl::RelativePose(const Collider& c, const Node& bodyNode) const {
    // Walks the local poses up to the body, so the result does not wobble with the body's own
    // world pose from step to step.
    static thread_local ChainProducts last;
    Mat4 m(1.f);
    Quat q(1, 0, 0, 0);
    size_t depth = 0;
    for (const Node* n = c.node(); n && n != &bodyNode; n = n->parent(), ++depth) {
        const Transform& t = n->transform();
        const PoseBits bits = LocalPoseBits(t);
        if (depth < last.bits.size() && last.bits[depth] == bits) {
            m = last.matrix[depth];
            q = last.rotation[depth];
            continue;
        }
        m = math::TRS(t.localPosition(), t.localRotation(), t.localScale()) * m;
        q = t.localRotation() * q;
        last.bits.resize(depth);
        last.matrix.resize(depth);
        last.rotation.resize(depth);
        last.bits.push_back(bits);
        last.matrix.push_back(m);
        last.rotation.push_back(q);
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

namespace {

// A flush's answers for the last collider's node: a racer's colliders share one, and nothing during
// a flush reparents a node, rescales one or adds a body.
struct NodeAnswers {
    uint64_t flush = 0;
    const Node* node = nullptr;
    BodySlot* owner = nullptr;
    Vec3 scale{0.f};
};
thread_local uint64_t flushes = 0;
thread_local NodeAnswers lastNode;

}  // namespace

void PhysicsImpl::Flush() {
    ++flushes;
    auto syncBody = [this](BodySlot& bs) {
        if (bs.dirty)
            RebuildBody(bs);
        else if (bs.refit)
            RefitBody(bs);
        else if (bs.rb && bs.body->node()->transform().version() != bs.version)
            TeleportBody(bs);
    };
    if (synced) {
        // Ten racers ask a dozen queries each per frame; most find the scene as the last one left it,
        // and the rest see a few racers moved. Colliders go in the order of the full walk, and so do
        // the bodies that may need a look: those whose node moved (the only way a body's pose
        // changes, and its transform then queues itself) and those a collider's flush flagged (only
        // ever the collider's owner, before or after). More than a handful: all of them.
        if (moved.empty()) return;
        std::array<BodySlot*, 8> look;
        size_t looks = 0;
        bool all = false;
        auto lookAt = [&](BodySlot* bs) {
            size_t i = looks;
            while (i > 0 && look[i - 1]->serial > bs->serial)
                --i;
            if (i > 0 && look[i - 1] == bs) return;
            if (looks == look.size()) {
                all = true;
                return;
            }
            std::copy_backward(look.begin() + std::ptrdiff_t(i), look.begin() + std::ptrdiff_t(looks),
                               look.begin() + std::ptrdiff_t(looks + 1));
            look[i] = bs;
            ++looks;
        };
        Lent<ColliderSlot*> touchedLent;
        std::vector<ColliderSlot*>& touched = *touchedLent;
        for (Transform* t : moved) {
            t->Unqueue();
            if (auto it = watchers.find(t); it != watchers.end()) {
                touched.insert(touched.end(), it->second.colliders.begin(), it->second.colliders.end());
                if (it->second.body) lookAt(it->second.body);
            }
        }
        moved.clear();
        std::sort(touched.begin(), touched.end(),
                  [](const ColliderSlot* a, const ColliderSlot* b) { return a->serial < b->serial; });
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (ColliderSlot* cs : touched) {
            BodySlot* before = cs->owner;
            FlushCollider(*cs);
            if (before && before != cs->owner) lookAt(before);
            if (cs->owner && (cs->owner->dirty || cs->owner->refit)) lookAt(cs->owner);
        }
        if (all) {
            for (auto& bs : bodies)
                syncBody(*bs);
        } else {
            for (size_t i = 0; i < looks; ++i)
                syncBody(*look[i]);
        }
    } else {
        for (Transform* t : moved)
            t->Unqueue();
        moved.clear();
        for (size_t i = 0; i < colliders.size(); ++i)
            FlushCollider(*colliders[i]);
        ownersDirty = false;
        for (auto& bs : bodies)
            syncBody(*bs);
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

    if (lastNode.flush != flushes || lastNode.node != c.node())
        lastNode = {flushes, c.node(), OwnerOf(c.node()), glm::abs(t.lossyScale())};
    BodySlot* owner = lastNode.owner;
    const Vec3 scale = lastNode.scale;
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

}  // namespace engine
