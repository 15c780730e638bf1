/*
 * A car is set up in Enter, which checks its parts, switches their colliders off and measures the
 * box for the brake test. From then on Update casts that box ahead and eases the velocity towards
 * full speed or zero, while FixedUpdate holds the heading. Contact with a racer leads to Smash,
 * which frees the mesh parts as debris, destroys the car and then tells the listeners. isRunning
 * gates all of these steps.
 */
#include "world/map_element_vehicle.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/material.h"
#include "world/track_file_format.h"
#include "world/world_layers.h"

namespace {

// The car's drawn parts: every active node below the root with a mesh renderer.
std::vector<engine::Node*> MeshParts(engine::Node* root) {
    // The search also returns a renderer on the root itself, which is filtered out because the
    // root is the car and not a piece of it.
    std::vector<engine::MeshRenderer*> renderers;
    root->GetComponentsInChildren(renderers);
    std::vector<engine::Node*> parts;
    for (engine::MeshRenderer* r : renderers)
        if (r->node() != root) parts.push_back(r->node());
    return parts;
}

}  // namespace

MapElementVehicle::MapElementVehicle() {
    mMask &= ~(engine::LayerMask(1) << kBrakeIgnoredLayer);
}

void MapElementVehicle::Serialize(const Json& entry) {
    MapElement::Serialize(entry);
    // The heading is kept as well as applied, because FixedUpdate restores it later.
    mInitEulerAngles = {0.f, static_cast<float>(track::Integer(entry, "ry")), 0.f};
    transform().SetLocalEulerAngles(mInitEulerAngles);
}

MapElement::OrderedJson MapElementVehicle::ToJson() const {
    OrderedJson out = MapElement::ToJson();
    out["ry"] = RoundAngle(transform().localEulerAngles().y);
    return out;
}

void MapElementVehicle::Enter() {
    mSelfTrans = node();
    auto* body = node()->GetComponent<engine::Rigidbody>();
    auto* rootCollider = node()->GetComponent<engine::Collider>();
    // All checks come before the base Enter and before mRigidbody is set, so a car refused here
    // has no body for Update to drive.
    if (!body || !rootCollider) {
        LOG_ERROR("world") << "car '" << node()->name()
                           << "' has no rigid body or no collider on its root; it stays parked";
        return;
    }
    for (engine::Node* part : MeshParts(node())) {
        auto* collider = part->GetComponent<engine::Collider>();
        if (!collider) {
            LOG_ERROR("world") << "car '" << node()->name() << "': part '" << part->name()
                               << "' has no collider; it stays parked";
            return;
        }
        // While the car is whole only the root collider takes contacts; AddRigidbody switches a
        // part's collider on again when the part comes loose.
        collider->SetEnabled(false);
    }
    MapElement::Enter();
    mRigidbody = body;
    body->SetCenterOfMass(engine::Vec3(0.f));
    body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    body->SetKinematic(false);
    const engine::Bounds bounds = rootCollider->bounds();
    // The centre is stored in the car's own space, so BoxCastWorldCenter can follow the car as it
    // moves.
    mBoxCastCenter = transform().InverseTransformPoint(bounds.center);
    const engine::Vec3 size = bounds.size();
    // Half sizes, slightly wider and higher than the car but shorter along z: a size of 2 x 1.5 x
    // 4 gives 1.05, 0.8 and 1.95.
    mBoxCastSize = {size.x / 2.f + 0.05f, size.y / 2.f + 0.05f, size.z / 2.f - 0.05f};
}

engine::Vec3 MapElementVehicle::BoxCastWorldCenter() const {
    return transform().TransformPoint(mBoxCastCenter);
}

void MapElementVehicle::Update() {
    if (!isRunning || !mRigidbody) return;
    const float dt = engine().time().deltaTime();
    const engine::Vec3 forward = transform().forward();
    // The box is cast without rotation because its sizes come from bounds along the world axes.
    const bool blocked = engine::PhysicsWorld::Of(engine())
                             .BoxCast(BoxCastWorldCenter(), mBoxCastSize, forward, engine::Quat(1, 0, 0, 0),
                                      cBoxCastDistance, mMask)
                             .has_value();
    // Braking eases twice as fast as pulling away.
    const engine::Vec3 target = blocked ? engine::Vec3(0.f) : forward * MaxVelocity;
    // The clamp keeps a long frame from overshooting the target. With dt 0.02 a blocked car moving
    // at 2 uses rate 0.04 and drops to 1.92.
    const float rate = engine::math::Clamp01(blocked ? 2.f * dt : dt);
    mCurrentVelocity += (target - mCurrentVelocity) * rate;
    mRigidbody->SetVelocity(mCurrentVelocity);
}

void MapElementVehicle::FixedUpdate() {
    if (!isRunning) return;
    // Contacts and physics steps may not turn the car off its course, so the stored heading is
    // written back each step.
    transform().SetEulerAngles(mInitEulerAngles);
}

void MapElementVehicle::OnCollisionEnter(const engine::Collision& collision) {
    if (!isRunning || !collision.node || collision.node->layer() != WorldLayers::kRacer) return;
    Smash(collision);
}

void MapElementVehicle::AddRigidbody(engine::Node* part) {
    auto* collider = part->GetComponent<engine::Collider>();
    if (!collider) {
        LOG_ERROR("world") << "car '" << node()->name() << "': part '" << part->name()
                           << "' has no collider; it does not break off";
        return;
    }
    // The part leaves the car first, since Smash destroys the car's node right after the parts are
    // freed.
    part->SetParent(node()->parent(), true);
    collider->SetEnabled(true);
    auto* body = part->AddComponent<engine::Rigidbody>();
    body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    body->SetMass(kPartMass);
    body->SetDrag(kPartDrag);
}

void MapElementVehicle::Smash(const engine::Collision& collision) {
    // Off before anything else: a racer touching with two body colliders in one step, or two racers,
    // would otherwise smash it again and report a second strike.
    isRunning = false;
    // Done before the parts are collected: MeshParts takes active nodes only, so meshes under the
    // lights do not become debris.
    if (engine::Node* lights = node()->FindDeep(kLightsName)) lights->SetActive(false);
    // The list is complete before the loop starts, so moving parts to another parent does not
    // disturb the walk over them.
    for (engine::Node* part : MeshParts(node())) {
        if (auto* renderer = part->GetComponent<engine::MeshRenderer>())
            renderer->material().SetColor(engine::Color(0.1f, 0.1f, 0.1f, 1.f));
        AddRigidbody(part);
    }
    // The effect is started on the car but moved to the car's parent, so that it outlives the car.
    if (engine::Node* effect = GameManager::PlayITOEffect(kEffectName, node(), 3.f))
        effect->SetParent(node()->parent(), true);
    // The event below still passes this car, so listeners may use it during the call but should
    // not keep the pointer.
    engine().Destroy(node());
    if (!onBeStriked.empty()) onBeStriked(this, collision);
}
