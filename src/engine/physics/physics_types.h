#pragma once
// Values the physics layer hands to the game: layer masks, query and force options, hits, contacts,
// and the interface through which components hear about collisions and triggers.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/mathx.h"

namespace engine {

class Collider;
class Node;
class Rigidbody;

// One bit per collision layer (0..31).
using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
// Queries leave this layer out unless their mask asks for it by hand.
constexpr int kQueryIgnoredLayer = 2;
constexpr LayerMask kDefaultQueryMask = kAllLayers & ~(LayerMask(1) << kQueryIgnoredLayer);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Whether a query sees trigger colliders; Default follows PhysicsWorld::queriesHitTriggers().
enum class QueryTriggers { Default, Include, Ignore };

// How AddForce reads its vector: a force (N) or an acceleration applied over the next step, or an
// impulse (N s) or a velocity change applied at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Per-axis freezes in world axes; they can change at any time.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
    FreezePosition = 7u,
    FreezeRotation = 7u << 3,
    FreezeAll = 63u,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) & uint32_t(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return RigidbodyConstraints(~uint32_t(a) & uint32_t(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (set & flags) == flags;
}

// Interpolate draws the body between its last two steps; the scene graph keeps the stepped pose
// for game code and only the renderer sees the blend.
enum class RigidbodyInterpolation { None, Interpolate };

// Continuous sweeps a body's motion against static geometry so fast bodies cannot skip through it.
enum class CollisionDetectionMode { Discrete, Continuous };

struct RaycastHit {
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
    Node* node = nullptr;            // that body's node, else the collider's own node
    int layer = 0;                   // the collider's layer (the one the mask was tested against)
};

struct ContactPoint {
    Vec3 point{0.f};
    Vec3 normal{0.f};        // from the other collider toward this one
    float separation = 0.f;  // negative while overlapping
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a component hears of one collider pair in one step, seen from its own side.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the body it belongs to, if any
    Node* node = nullptr;            // that body's node, else the other collider's node
    int layer = 0;                   // the other collider's layer
    Collider* thisCollider = nullptr;
    // Velocity of the other side minus this side at the first contact point, taken before the
    // step's solver ran (so a hit reads its closing speed, not what is left after the bounce).
    Vec3 relativeVelocity{0.f};
    std::vector<ContactPoint> contacts;  // empty on exit
};

// Implemented by components that want contact events. The events reach every active, enabled
// listener on the collider's node and on its body's node, once per collider pair and step. A pair
// whose collider is disabled, deactivated or destroyed ends without an exit event.
class CollisionListener {
public:
    virtual ~CollisionListener() = default;
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    // `other` is the collider on the far side; other->attachedRigidbody() gives its body.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
};

}  // namespace engine
