/*
 * Binds the scene graph to a Bullet world: components register slots here, and each fixed step
 * moves game changes into Bullet and results back out. A step flushes pending changes, runs the
 * wheels, lets Bullet advance once, sweeps fast bodies, writes poses to the nodes and then gathers
 * contacts. Slots are shared state: Bullet objects reach them through user pointers, and the pair
 * filter and contact callbacks read layers, owners and materials from them. Around rendering, Draw
 * puts blended poses on the nodes and Undraw takes them off again, with transform version numbers
 * telling both whether someone else moved a node meanwhile.
 */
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
    // Bullet's callback is global to the process, so the world is found through the slots; a shape
    // without a slot, or a pair from two worlds, has no common layer table and is let through.
    if (!sa || !sb || sa->impl != sb->impl) return true;
    return sa->impl->world.layers().Collide(sa->layer, sb->layer);
}

// The index written is the collider's position in its owner's children, so the third child gives
// 2. A collider that is not in a compound leaves the index as Bullet set it.
void MarkCompoundChild(const ColliderSlot* cs, int& index) {
    if (!cs || !cs->inCompound || !cs->owner) return;
    const auto& kids = cs->owner->children;
    if (auto it = std::find(kids.begin(), kids.end(), cs); it != kids.end()) index = int(it - kids.begin());
}

// Materials are per collider, and a body's colliders share one Bullet object, so the combined
// values are set per contact point.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
    // Bullet calls this only when at least one of the two objects carries the custom material
    // callback flag, and after it has filled in its own combined values, which are overwritten
    // below.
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

// An object is either a body itself or a single collider with an object of its own; the latter
// counts as part of the body that owns it. Null means it belongs to no body.
BodySlot* RidingBody(const ObjectTag* tag) {
    if (!tag) return nullptr;
    return tag->body ? tag->body : tag->collider ? tag->collider->owner : nullptr;
}

// Counts ancestors, so a root has depth 0 and its child 1; WriteBack sorts by this.
int Depth(const Node* n) {
    int d = 0;
    for (const Node* p = n->parent(); p; p = p->parent())
        ++d;
    return d;
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    // An installed filter callback replaces Bullet's own group and mask test, so it is repeated
    // here; both sides must accept each other.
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
    // Two objects without a body never pair, not even when one is a trigger. The next test drops a
    // body against itself, including a trigger riding on it.
    if (!ba && !bb) return false;
    if (ba == bb) return false;
    // Triggers are settled before the dynamic test, so a kinematic body still pairs with a
    // trigger. Solid pairs need at least one dynamic side: kinematic against scenery or against
    // kinematic is refused.
    bool trigger = (ta->collider && ta->collider->trigger) || (tb->collider && tb->collider->trigger);
    if (trigger) return true;
    bool dynamicA = ta->body && !ta->body->builtKinematic;
    bool dynamicB = tb->body && !tb->body->builtKinematic;
    return dynamicA || dynamicB;
}

void StepWorld::updateAabbs() {
    // Bullet's own pass re-boxes every awake object, which also keeps it among the broadphase's
    // moving proxies. A static object (scenery, a trigger, a kinematic body) is moved only by this
    // layer, which re-boxes it then and so changes its revision: while its proxy and revision are
    // those of its last boxing, its box is the one it holds. Left alone, it is filed with the resting
    // scenery, where rays, casts and moving boxes meet it for less; being awake, its pairs are still
    // tested every step.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
        btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        auto* tag = static_cast<ObjectTag*>(o->getUserPointer());
        // The proxy id is compared as well as the revision because an object taken out and added
        // again gets a new proxy, whose box has not been recorded here yet.
        if (tag && proxy && o->isStaticObject() && tag->boxedProxy == proxy->m_uniqueId &&
            tag->boxedRevision == o->getUpdateRevisionInternal())
            continue;
        updateSingleAabb(o);
        if (tag && proxy) {
            tag->boxedProxy = proxy->m_uniqueId;
            tag->boxedRevision = o->getUpdateRevisionInternal();
        }
    }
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
    // These three hooks are process-wide globals, not per world. Each world installs the same
    // functions, which work for several worlds because they find their data through the slots.
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    gContactAddedCallback = &OnContactAdded;
}

// Everything leaves the Bullet world before its memory is freed, since that world holds plain
// pointers to the objects.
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

// The search starts at the node itself, so the nearest body wins: a collider under a body that
// sits under another body belongs to the lower one.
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
    // The raw slot pointers handed out here stay valid when the vector grows, because each slot is
    // its own heap allocation and only the owning pointers move.
    body->slot_ = bs.get();
    bodyByNode[body->node()] = bs.get();
    WatchBody(*bs, true);
    bodies.push_back(std::move(bs));
    // A new body may now be the nearest one for colliders below it that had another owner or none.
    ownersDirty = true;
}

void PhysicsImpl::RemoveBody(Rigidbody* body) {
    Unsync();
    BodySlot* bs = body->slot_;
    // A second body on a node was given no slot by AddBody. Returning here keeps it from erasing
    // the map entry of the first body further down.
    if (!bs) return;
    // The velocities go back to the component, since the Bullet body that holds them is about to
    // be destroyed.
    if (bs->rb) {
        body->velocity_ = FromBt(bs->rb->getLinearVelocity());
        body->angularVelocity_ = FromBt(bs->rb->getAngularVelocity());
    }
    for (auto& cs : colliders)
        if (cs->owner == bs) {
            // A collider inside the compound has no Bullet object to take out; its shape goes with
            // the body, so clearing the flags is enough. Others are unplaced one by one.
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

// All that refers to the collider is let go before the slot is freed at the end. Dropping its
// pairs is also why contacts with a removed collider end without an exit event.
void PhysicsImpl::RemoveCollider(Collider* collider) {
    Unsync();
    ColliderSlot* cs = collider->slot_;
    if (!cs) return;
    Unplace(*cs, true);
    DropPairs(cs->serial);
    for (auto& ws : wheels)
        ws->wheel->LoseGround(collider);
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
    // Bodies keep raw pointers to wheel slots for the step, so they must be cleared out before the
    // slot is freed.
    for (auto& bs : bodies)
        std::erase(bs->stepWheels, ws);
    std::erase_if(wheels, [ws](const auto& p) { return p.get() == ws; });
}

// Pairs are keyed by the serials of their two colliders, and the one given may stand on either
// side. Serials come from one rising counter, so a later collider never matches an old pair.
void PhysicsImpl::DropPairs(uint64_t serial) {
    std::erase_if(pairs,
                  [serial](const auto& kv) { return kv.first.first == serial || kv.first.second == serial; });
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsImpl::Step(float dt) {
    // Flush has to come first: AddBody creates no Bullet body, and the loops below use rb of every
    // slot.
    Flush();
    for (auto& bs : bodies) {
        const Transform& t = bs->body->node()->transform();
        bs->prevPos = t.position();
        bs->prevRot = t.rotation();
    }
    // Wheels run before the velocities are recorded, so whatever they change in a body's velocity
    // is part of the pre-solver values.
    StepWheels(dt);
    for (auto& bs : bodies) {
        bs->preLinear = bs->rb->getLinearVelocity();
        bs->preAngular = bs->rb->getAngularVelocity();
        bs->preCom = bs->rb->getCenterOfMassPosition();
    }
    // With zero substeps Bullet takes a single step of exactly dt instead of saving up time for
    // fixed steps of its own; the engine's fixed phase already does that.
    dynamics.stepSimulation(dt, 0, dt);
    dynamics.clearForces();
    // The sweep may pull a body back, so it must run before WriteBack or the nodes would show the
    // pose beyond the obstacle.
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
        // A body that moved no further than its radius is left to normal contacts. With radius
        // 0.25 and a step of 0.02 s, the sweep starts above a speed of 12.5. This also keeps the
        // division below away from zero.
        if (distance <= bs.sweepRadius) continue;
        // One ball stands for the whole body, so it tests against the union of what its children's
        // layers collide with.
        LayerMask mask = 0;
        for (ColliderSlot* cs : bs.children)
            mask |= world.layers().CollisionMask(cs->layer);
        QueryFilter f{mask, false, &bs};
        btSphereShape ball(bs.sweepRadius);
        const Vec3 dir = FromBt((to - from) / distance);
        auto hit = CastShape(ball, FromBt(from), Quat(1, 0, 0, 0), dir, distance, f);
        if (!hit) continue;
        // Only the position is pulled back; the rotation the step produced is kept. If the body
        // moved 3 units and the ball met something after 1.2, its centre of mass ends 1.2 along
        // the path.
        btTransform pose = rb.getWorldTransform();
        pose.setOrigin(from + ToBt(dir) * hit->distance);
        rb.setWorldTransform(pose);
        rb.setInterpolationWorldTransform(pose);
        // Bullet boxed the body before this move, so its box is refreshed for queries made before
        // the next step.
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
        // Kinematic bodies are skipped because their nodes lead the simulation. A sleeping body is
        // written only when its node's version has changed since the last write, which puts the
        // node back at the simulated pose.
        if (!bs->builtKinematic && (bs->rb->isActive() || t.version() != bs->version)) {
            // Bullet's pose is that of the centre of mass, so the offset is taken off in body
            // space. With com (0, 1, 0) and an unrotated body at (0, 3, 0), the node lands at (0,
            // 2, 0).
            const btTransform pose =
                bs->rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-bs->com));
            t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
            bs->version = t.version();
        }
        bs->curPos = t.position();
        bs->curRot = t.rotation();
    }
}

// Alpha 0 gives the pose before the last step and 1 the pose after it. Writing the blend changes
// the node's version, so the new number is kept for Undraw to compare.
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
        // A node moved while the blend was showing keeps its new pose; only an untouched blend is
        // replaced by the stepped one.
        if (t.version() != bs->drawnVersion) continue;
        t.SetPositionAndRotation(bs->curPos, bs->curRot);
        // Restoring the pose changes the version again. Without recording it, the next Draw would
        // take this write for a move by hand and skip the body.
        bs->version = t.version();
    }
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), layers_(LayerTable::BuiltIn()), impl_(std::make_unique<PhysicsImpl>(*this)) {
    // The built-in table stays in force when there is no content at all, silently, or when the
    // content lacks the file, with a warning. No collider exists yet, so nothing needs refiltering
    // as it does in SetLayers.
    if (Resources* resources = Resources::Of(engine)) {
        if (auto text = resources->LoadText("Physics/Layers"))
            layers_ = LayerTable::FromJson(*text, "\"Physics/Layers\"");
        else
            LOG_WARN("physics") << "no \"Physics/Layers\" in the content; using the built-in layer table";
    }
    stepToken_ = engine_.AddPhaseHandler(
        Phase::FixedStep, [this] { Simulate(engine_.time().fixedDeltaTime()); }, PhaseOrder::kPhysicsStep);
    // Interpolated bodies are drawn between their last two steps and put back right after.
    drawToken_ = engine_.AddPhaseHandler(
        Phase::Render,
        [this] {
            // Alpha is the share of a step that has passed since the last one: 0.015 s into a step
            // of 0.02 s gives 0.75. The clamp keeps the blend from running past the last stepped
            // pose.
            const Time& t = engine_.time();
            impl_->Draw(math::Clamp01(float((t.time() - t.fixedTime()) / double(t.fixedDeltaTime()))));
        },
        PhaseOrder::kPhysicsDraw);
    undrawToken_ = engine_.AddPhaseHandler(
        Phase::Render, [this] { impl_->Undraw(); }, PhaseOrder::kPhysicsUndraw);
}

PhysicsWorld::~PhysicsWorld() {
    // The handlers capture this object, so they go first. Components may outlive the world, so
    // their world and slot pointers are cleared while the slots still exist, and only then is the
    // implementation destroyed.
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

// The world is created on first request, and later calls with the same engine return that one.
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
    // Bullet copies the new vector into awake bodies itself, so each body's own settings are
    // applied again afterwards; in the other order they would be overwritten.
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
    // A failed load is cached too, as an empty value, so asking again neither reads the content
    // nor warns a second time. The caller gets a copy, and changing it leaves the cached material
    // alone.
    impl_->materials.emplace(key, material);
    return material;
}

// Brings pending changes into Bullet now, without advancing time; Step does the same at its start.
void PhysicsWorld::SyncTransforms() {
    impl_->Flush();
}

void PhysicsWorld::Simulate(float dt) {
    // The negated comparison also catches NaN, which fails every comparison; zero and negative
    // steps fall out here as well, and the second test stops infinity.
    if (!(dt > 0.f) || !std::isfinite(dt)) {
        LOG_WARN("physics") << "step of " << dt << " s ignored";
        return;
    }
    impl_->Step(dt);
}

// Counts registered slots, so a second body left idle on a node is not included.
size_t PhysicsWorld::bodyCount() const {
    return impl_->bodies.size();
}
size_t PhysicsWorld::colliderCount() const {
    return impl_->colliders.size();
}

}  // namespace engine
