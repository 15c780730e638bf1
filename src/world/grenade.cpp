/*
 * Turns a visual effect into a physical projectile that hurts a racer on contact. Throw places the
 * effect, arms it and gives it speed; from then on collisions and the per-frame check decide its
 * end. Both ways out go through Explode, whose flag shuts them for good, while a separate flag
 * limits the ground reaction to the first contact that is not a racer.
 */
#include "world/grenade.h"

#include <algorithm>

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "world/boss.h"
#include "world/motorcycle.h"
#include "world/world_layers.h"

Grenade* Grenade::Throw(const char* effectName, Boss* boss, engine::Node* from, float ahead,
                        engine::Node* followNode) {
    if (!boss || !from) return nullptr;
    engine::Node* effect = GameManager::PlayITOEffect(effectName, nullptr, 5.f);
    if (!effect) return nullptr;
    auto* grenade = effect->AddComponent<Grenade>();
    GameManager::TranslateEffectSimulationWorldToCustom(effect, followNode);
    // A boss without attributes still throws, but the hit then carries 0 damage.
    grenade->ATK = boss->attribute ? boss->attribute->ATK : 0;
    // Must be set before the first Update, which takes an empty boss for one that is gone and
    // bursts the grenade.
    grenade->boss = boss;
    const engine::Vec3 direction = from->transform().forward();
    effect->transform().SetPosition(from->transform().position() + direction * ahead);
    auto* body = effect->AddComponent<engine::Rigidbody>();
    body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    // Starting from the boss's own z speed makes the impulse a throw relative to the moving boss;
    // the impulse adds 32 divided by the body's mass along the forward direction.
    body->SetVelocity({0.f, 0.f, boss->velocity.z});
    body->AddForce(direction * kThrowImpulse, engine::ForceMode::Impulse);
    return grenade;
}

void Grenade::Awake() {
    auto* sphere = node()->AddComponent<engine::SphereCollider>();
    if (auto material = engine::PhysicsWorld::Of(engine()).LoadMaterial(kMaterialPath))
        sphere->SetMaterial(*material);
    node()->SetLayer(WorldLayers::kGrenade);
}

void Grenade::Update() {
    if (mExploded || boss) return;
    Explode(nullptr, transform().position());
}

void Grenade::OnCollisionEnter(const engine::Collision& collision) {
    // Several colliders of one racer (or several racers) may touch it in one step: one burst, one hit.
    if (mExploded) return;
    Motorcycle* racer = collision.node ? collision.node->GetComponentInParent<Motorcycle>() : nullptr;
    // When the touched node leads to no racer, the search starts again from the collider's own
    // node.
    if (!racer && collision.collider) racer = collision.collider->node()->GetComponentInParent<Motorcycle>();
    if (racer && !racer->isBeingDestroyed()) {
        const engine::Vec3 at =
            collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
        Explode(racer->node(), at);
        racer->BeAttacked(ATK);
        return;
    }
    if (mHitGround) return;
    mHitGround = true;
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        const engine::Vec3 v = body->velocity();
        // Sideways speed is kept and only backward z survives: (2, -5, 12) becomes (2, 0, 0),
        // while a z of -8 stays -8.
        body->SetVelocity({v.x, 0.f, std::min(v.z, 0.f)});
    }
}

// The burst hangs under the given parent, so on a hit it travels with the racer; without a parent
// it stays where it was placed. A missing burst effect does not keep the grenade alive.
void Grenade::Explode(engine::Node* parent, const engine::Vec3& at) {
    mExploded = true;
    if (engine::Node* burst = GameManager::PlayITOEffect("baozha02", parent, 5.f))
        burst->transform().SetPosition(at);
    engine().Destroy(node());
}
