#pragma once
// The engine's rigid-body world. It steps once per engine fixed step (right after every
// component's FixedUpdate), carries the named layers and their collision matrix, answers queries
// and sends contact and trigger events to the components of the nodes involved.
//
// The same inputs on the same build give the same poses, bit for bit: only fixed steps, no
// clock, and every list is walked in the order things were added.
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/layer_table.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics_types.h"

namespace engine {

struct PhysicsImpl;

class PhysicsWorld : public Subsystem {
public:
    // Layers come from the text resource "Physics/Layers" when the engine has Resources attached,
    // else from the built-in table.
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The engine's world, attached on first use.
    static PhysicsWorld& Of(Engine& engine);

    Engine& engine() const { return engine_; }
    const LayerTable& layers() const { return layers_; }
    void SetLayers(const LayerTable& layers);
    Vec3 gravity() const { return gravity_; }
    void SetGravity(const Vec3& gravity);
    // Whether queries see triggers when they do not say (true until changed).
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    // A physics material resource ("Physic Material/slippy"), cached by path; none when missing or
    // unreadable (logged).
    std::optional<PhysicMaterial> LoadMaterial(std::string_view path);

    // Takes moved nodes, new colliders and changed settings into the simulation now. Queries and
    // steps do it by themselves.
    void SyncTransforms();
    // One step of dt seconds; the engine's fixed step calls it.
    void Simulate(float dt);

    // --- Queries ---
    // Rays and casts leave out convex colliders that contain their start; casts also leave out
    // whatever their shape overlaps at the start. A direction need not be unit length; a zero one,
    // a negative distance or a non-finite input gives nothing (logged).
    std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                      float maxDistance = kInfinity, LayerMask mask = kDefaultQueryMask,
                                      QueryTriggers triggers = QueryTriggers::Default);
    std::optional<RaycastHit> Linecast(const Vec3& start, const Vec3& end, LayerMask mask = kDefaultQueryMask,
                                       QueryTriggers triggers = QueryTriggers::Default);
    std::optional<RaycastHit> SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                         float maxDistance = kInfinity, LayerMask mask = kDefaultQueryMask,
                                         QueryTriggers triggers = QueryTriggers::Default);
    // `ignore`: a body whose colliders the cast leaves out (a racer looking out from inside itself).
    std::optional<RaycastHit> BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                      const Quat& orientation = Quat(1, 0, 0, 0),
                                      float maxDistance = kInfinity, LayerMask mask = kDefaultQueryMask,
                                      QueryTriggers triggers = QueryTriggers::Default,
                                      const Rigidbody* ignore = nullptr);
    // Colliders overlapping the shape, in the order they were added to the world, at most
    // maxResults of them.
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, LayerMask mask = kDefaultQueryMask,
                                         QueryTriggers triggers = QueryTriggers::Default,
                                         size_t maxResults = SIZE_MAX);
    std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                      const Quat& orientation = Quat(1, 0, 0, 0),
                                      LayerMask mask = kDefaultQueryMask,
                                      QueryTriggers triggers = QueryTriggers::Default,
                                      size_t maxResults = SIZE_MAX);

    size_t bodyCount() const;
    size_t colliderCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class WheelCollider;

    Engine& engine_;
    LayerTable layers_;
    Vec3 gravity_{0.f, -9.81f, 0.f};
    bool queriesHitTriggers_ = true;
    std::unique_ptr<PhysicsImpl> impl_;
    EventToken stepToken_ = 0;
    EventToken drawToken_ = 0;
    EventToken undrawToken_ = 0;
};

}  // namespace engine
