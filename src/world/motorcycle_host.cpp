/*
 * Sets up the player's racer and decides what its contacts do. Create lets the base build the
 * vehicle, then derives the effect switches from its row; Play and Stop run the base step first
 * and then adjust the values it leaves. A solid contact is sorted by the other node's layer, then
 * by whether it carries a MotorcycleAI.
 */
#include "world/motorcycle_host.h"

#include "data/state/game_manager.h"
#include "engine/core/node.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "world/motorcycle_ai.h"
#include "world/world_layers.h"

namespace math = engine::math;

MotorcycleHost* MotorcycleHost::Create(MotorcycleTemplate* row, int motorLevel, GameWorldMap* map,
                                       const std::string& defaultTireEffectName, bool enableStamp) {
    MotorcycleHost* racer = Motorcycle::Create<MotorcycleHost>(row, motorLevel, map);
    if (!racer) return nullptr;
    racer->defaultTireEffectName = defaultTireEffectName;
    racer->enableEffectZone = !row->tireTrace.empty() || racer->isHorse();
    // Line traces and stamped marks exclude each other, and a horse leaves no lines.
    racer->enableTireTrace = racer->enableEffectZone && !enableStamp && !racer->isHorse();
    return racer;
}

void MotorcycleHost::Play() {
    Motorcycle::Play();
    mcf_horizontal_sensitivity = GameManager::sensitivityValue();
}

void MotorcycleHost::Stop() {
    Motorcycle::Stop();
    drive = false;
    if (mainRigidbody) mainRigidbody->SetDrag(1.f);
    mcf_max_brakeTorque *= 2.f;
}

void MotorcycleHost::OnCollisionEnter(const engine::Collision& collision) {
    // The other side's object is its body's node: a rival's colliders sit on "chassis/body" while its
    // MotorcycleAI sits on the root with the rigid body.
    engine::Node* other = collision.node;
    if (!other) return;
    if (other->layer() == WorldLayers::kObstacle) {
        onHitObstacle.Raise();
        return;
    }
    auto* rival = other->GetComponent<MotorcycleAI>();
    if (!rival || rival->isBeingDestroyed()) return;
    const engine::Vec3 rel = collision.relativeVelocity;
    // Squares are compared to spare a root: 16 means a closing speed of 4, and exactly 4 still
    // counts as a touch.
    if (glm::dot(rel, rel) <= kStrikeSpeedSquared) return;

    if (!collision.contacts.empty()) {
        const engine::ContactPoint& contact = collision.contacts.front();
        if (engine::Node* effect = GameManager::PlayITOEffect("pengzhuang01", rival->node(), 2.f)) {
            effect->transform().SetPosition(contact.point);
            // A zero normal gives no direction to face.
            if (glm::dot(contact.normal, contact.normal) > 1e-8f)
                effect->transform().SetRotation(math::LookRotation(-contact.normal));
        }
    }
    rival->mainFSM.SetNextState("outControl");
    // Worked through: rel (30, 0, -10) halves to (15, 0, -5), and x is clamped to 12. The rival's
    // velocity changes by (-12, 0, 5), this racer loses 5 in z, targetX shifts by 3.6 clamped to
    // 1.5, and the event carries 144 + 25 = 169.
    engine::Vec3 r = rel * 0.5f;
    r.x = math::Clamp(r.x, -kStrikeMaxSideways, kStrikeMaxSideways);
    if (rival->mainRigidbody) rival->mainRigidbody->SetVelocity(rival->mainRigidbody->velocity() - r);
    if (mainRigidbody) {
        engine::Vec3 v = mainRigidbody->velocity();
        v.z += r.z;
        mainRigidbody->SetVelocity(v);
    }
    targetX += math::Clamp(r.x * 0.3f, -kStrikeMaxTargetShift, kStrikeMaxTargetShift);
    onStrikeAI.Raise(glm::dot(r, r));
}

void MotorcycleHost::OnTriggerEnter(engine::Collider* other) {
    if (!other || other->node()->layer() != WorldLayers::kRocket || !other->enabled()) return;
    other->SetEnabled(false);
    onGetRocket.Raise(other);
}
