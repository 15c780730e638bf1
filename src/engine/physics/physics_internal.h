#pragma once
// The Bullet side of the physics world. Only the physics sources include this header.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ray_walk.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

inline btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}
inline LayerMask LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? LayerMask(1) << layer : 0;
}
// Bullet's filters are signed ints; the bits are what counts.
inline int AsFilter(LayerMask mask) {
    return static_cast<int>(mask);
}

// Shapes thinner than this are not worth simulating.
constexpr float kMinExtent = 1e-4f;
// Bullet's default 4 cm skin makes small shapes and road surfaces collide early; 1 cm is plenty.
constexpr float kSkin = 0.01f;
inline float MaxOf(const Vec3& v) {
    return std::max({v.x, v.y, v.z});
}
// Sizes: negative counts as its size, not a number as nothing.
inline float SizeOf(float v) {
    return std::isfinite(v) ? std::fabs(v) : 0.f;
}

// A collision shape and the vertex data it reads from.
struct ShapeHolder {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
};

struct BodySlot;
struct ColliderSlot;
struct PhysicsImpl;

// What a Bullet object's user pointer leads to: a body (its compound holds the solid colliders)
// or a collider with an object of its own (static scenery or a trigger).
struct ObjectTag {
    BodySlot* body = nullptr;
    ColliderSlot* collider = nullptr;
    // The proxy and the object's revision when the step last boxed it (see StepWorld).
    int boxedProxy = -1, boxedRevision = -1;
};

// Bullet's world, whose step re-boxes only what may have moved (see physics_world.cpp).
struct StepWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
};

struct ColliderSlot {
    Collider* collider = nullptr;
    PhysicsImpl* impl = nullptr;
    uint64_t serial = 0;
    std::unique_ptr<ShapeHolder> shape;
    Vec3 builtScale{-1.f};
    bool builtForDynamic = false;
    bool shapeDirty = true;
    bool placed = false;
    int layer = 0;
    bool trigger = false;
    BodySlot* owner = nullptr;  // the body it belongs to (its compound, or the body a trigger rides)
    bool inCompound = false;
    btTransform relPose = btTransform::getIdentity();  // in the owner's node frame, world units
    std::vector<uint32_t> relPoseFrom;                 // the bits RelativePose read for relPose
    std::unique_ptr<btCollisionObject> object;         // own object when not in a compound
    ObjectTag tag;
    uint64_t version = UINT64_MAX;  // node transform version at the last pose update

    bool convex() const { return shape && shape->shape && shape->shape->isConvex(); }
};

struct WheelSlot {
    WheelCollider* wheel = nullptr;
    uint64_t serial = 0;
    bool warnedNoBody = false;
};

struct BodySlot {
    Rigidbody* body = nullptr;
    PhysicsImpl* impl = nullptr;
    uint64_t serial = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    ObjectTag tag;
    std::vector<ColliderSlot*> children;  // in compound order
    // Shapes of colliders gone or reshaped that the current compound still points at; freed at
    // the next rebuild.
    std::vector<std::unique_ptr<ShapeHolder>> retired;
    bool dirty = true;
    // Only colliders' poses in the body changed (a leaning chassis): the compound is refitted in
    // place, and the body keeps its place in the world and its contacts.
    bool refit = false;
    bool inWorld = false;
    bool builtKinematic = false;
    Vec3 com{0.f};            // centre of mass in the node's frame, world units
    float sweepRadius = 0.f;  // continuous detection: radius of the ball swept along each step's motion
    uint64_t version = UINT64_MAX;
    // Node poses at the start and end of the last step, for drawing in between.
    Vec3 prevPos{0.f}, curPos{0.f};
    Quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
    bool drawn = false;
    uint64_t drawnVersion = 0;
    // Velocities before the step's solver, for the relative velocity of contacts.
    btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0}, preCom{0, 0, 0};
    std::vector<WheelSlot*> stepWheels;
};

// Only lets through pairs that can matter: at least one side a body, never a body with itself, and
// for solid pairs at least one dynamic body. Layers go by the filter bits.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct ContactPair {
    Weak<Collider> a, b;  // a has the lower serial
    bool trigger = false;
};
using PairKey = std::pair<uint64_t, uint64_t>;  // the two colliders' serials, lower first

// One contact point of a step, kept with its pair's key until the points are grouped by pair.
struct TouchPoint {
    PairKey key;
    size_t order = 0;           // in the order Bullet gave the points
    ColliderSlot* a = nullptr;  // lower serial
    ColliderSlot* b = nullptr;
    ContactPoint point;  // seen from a: normal from b toward a
};

// One contact or trigger event to deliver, seen from `self`.
struct ContactEvent {
    enum class Kind { Enter, Stay, Exit };
    Kind kind = Kind::Enter;
    bool trigger = false;
    Weak<Collider> self, other;
    Weak<Rigidbody> otherBody;
    Weak<Node> selfBodyNode;
    Collision collision;
};

// A vector lent from a pool of the thread for one call: queries and contacts come dozens of times a
// frame, and their lists allocate nothing once the pool is warm. Calls may nest; each takes its own.
template <class T>
class Lent {
public:
    Lent() {
        auto& pool = Pool();
        if (!pool.empty()) {
            v_ = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~Lent() {
        v_.clear();
        Pool().push_back(std::move(v_));
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    std::vector<T>& operator*() { return v_; }
    std::vector<T>* operator->() { return &v_; }

private:
    static std::vector<std::vector<T>>& Pool() {
        static thread_local std::vector<std::vector<T>> pool;
        return pool;
    }
    std::vector<T> v_;
};

struct PhysicsImpl {
    explicit PhysicsImpl(PhysicsWorld& world);
    ~PhysicsImpl();

    PhysicsWorld& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StepWorld dynamics;
    PairFilter filter;
    btEmptyShape emptyShape;

    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::vector<std::unique_ptr<ColliderSlot>> colliders;
    std::vector<std::unique_ptr<WheelSlot>> wheels;
    std::unordered_map<const Node*, BodySlot*> bodyByNode;
    uint64_t nextSerial = 1;
    bool ownersDirty = true;
    std::vector<std::pair<PairKey, ContactPair>> pairs;  // by key
    // Kept from step to step for their buffers; a step taken from inside a handler finds them taken
    // and builds its own.
    std::vector<std::pair<PairKey, ContactPair>> sparePairs;
    std::vector<TouchPoint> touches;
    std::vector<ContactEvent> events;
    std::unordered_map<std::string, std::optional<PhysicMaterial>> materials;
    // While synced, only the watched transforms that changed since the last sync (colliders' and
    // bodies' nodes, moved or given another layer) need a look; anything else sends the next sync
    // over every collider.
    bool synced = false;
    std::vector<Transform*> moved;
    struct Watchers {
        std::vector<ColliderSlot*> colliders;
        BodySlot* body = nullptr;
    };
    std::unordered_map<const Transform*, Watchers> watchers;
    void Unsync() { synced = false; }
    void WatchCollider(ColliderSlot& cs, bool watch);
    void WatchBody(BodySlot& bs, bool watch);

    // --- Membership (physics_world.cpp) ---
    void AddBody(Rigidbody* body);
    void RemoveBody(Rigidbody* body);
    void AddCollider(Collider* collider);
    void RemoveCollider(Collider* collider);
    void AddWheel(WheelCollider* wheel);
    void RemoveWheel(WheelCollider* wheel);
    BodySlot* OwnerOf(const Node* node) const;

    // --- Bringing the scene in ---
    void Flush();
    void FlushCollider(ColliderSlot& cs);
    void Place(ColliderSlot& cs);
    void Unplace(ColliderSlot& cs, bool retireShape);
    void RebuildBody(BodySlot& bs);
    void RefitBody(BodySlot& bs);
    Vec3 CentreOfMass(const BodySlot& bs) const;
    void TeleportBody(BodySlot& bs);
    void ApplyBodySettings(BodySlot& bs);
    void Refilter(ColliderSlot& cs);
    void RefilterAll();
    void DropPairs(uint64_t serial);
    btTransform RelativePose(const Collider& c, const Node& bodyNode) const;
    static void RelativePoseInputs(const Collider& c, const Node& bodyNode, std::vector<uint32_t>& out);
    static btTransform WorldPose(const Collider& c);
    btTransform BodyTransform(const BodySlot& bs) const;  // centre-of-mass frame from the node

    // --- Stepping ---
    void Step(float dt);
    void StepWheels(float dt);
    void SweepFastBodies();
    void WriteBack();
    void CollectContacts();
    void Draw(float alpha);
    void Undraw();

    // --- Queries (physics_queries.cpp) ---
    struct QueryFilter {
        LayerMask mask = kDefaultQueryMask;
        bool triggers = true;
        const BodySlot* skipBody = nullptr;
        bool Accepts(const ColliderSlot& cs) const;
    };
    struct RayResult {
        ColliderSlot* collider = nullptr;
        float distance = 0.f;
        Vec3 point{0.f}, normal{0.f};
    };
    bool ResolveTriggers(QueryTriggers t) const;
    std::optional<RayResult> CastRay(const Vec3& origin, const Vec3& dir, float distance,
                                     const QueryFilter& f);
    std::vector<const btDbvtNode*> rayStack;  // a query's walk of the broadphase; walks do not nest
    TreeGroups treeGroups;                    // the layers each broadphase tree holds, for the rays
    std::optional<RayResult> CastShape(const btConvexShape& shape, const Vec3& origin, const Quat& rot,
                                       const Vec3& dir, float distance, const QueryFilter& f);
    std::vector<ColliderSlot*> Overlapping(const btCollisionShape& shape, const btTransform& pose,
                                           const QueryFilter& f);
    bool ContainsPoint(ColliderSlot& cs, const Vec3& p);
    // The object's colliders, of those the filter lets through, that a box at pose overlaps; false
    // when that needs the contact test (not all of them boxes, or one about touching the box).
    bool BoxesAtStart(const ObjectTag& tag, const btBoxShape& box, const btTransform& pose,
                      const QueryFilter& f, std::vector<ColliderSlot*>& out) const;
    RaycastHit ToHit(const RayResult& r) const;
    ColliderSlot* ColliderAt(const btCollisionObject* object, int childIndex) const;
    static ColliderSlot* ColliderOfWrapper(const btCollisionObjectWrapper* wrap);
};

}  // namespace engine
