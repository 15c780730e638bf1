// The packaged gear carries what the rider and the wreck look up: melee weapons a trail with its blade's
// base and tip, guns their muzzle fire, every hat a model; each chassis a collider kept off until the
// wreck, and the rider's bones a ragdoll kept off until then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/tables/hat_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/weapon_template.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/shader_library.h"
#include "engine/resources/material.h"
#include "world/driving_fixture.h"
#include "world/melee_weapon_trail.h"
#include "world/player.h"

using GearModels = drivingtest::DrivingTest;

namespace {

// A trail drawn with the default material is an opaque, lit, white slab: its look is an unlit material
// that blends and shows the vertex colours, a gradient that fades out and a width that narrows with age.
template <class Fault>
void TrailLookFaults(const MeleeWeaponTrail& trail, const std::string& where, Fault&& fault) {
    if (!trail._material) {
        fault(where, "the trail has no material");
    } else {
        engine::ShaderLibrary shaders;
        const std::string& name = trail._material->shader();
        // The reference is taken before Has is asked, but its passes are read only in the branches
        // after Has has said yes. The chain reports at most one fault for the shader, the first
        // that applies.
        const engine::ShaderInfo& shader = shaders.Find(name);
        if (!shaders.Has(name))
            fault(where, "the trail's shader '" + name + "' is unknown");
        else if (shader.Pass(0).blend == engine::BlendMode::Off || shader.Pass(0).zWrite)
            fault(where, "the trail's shader '" + name + "' does not blend");
        else if (shader.Pass(0).fragment.find("#define MC_LIT ") != std::string::npos ||
                 shader.Pass(0).fragment.find("#define MC_VERTEX_COLOR ") == std::string::npos)
            fault(where, "the trail's shader '" + name + "' is lit or ignores the ribbon's colours");
    }
    // A single colour cannot fade, and the size test also keeps front() and back() off an empty
    // list. Only the two ends count: alphas 0.8, 0.3, 0 pass, while an end at 0.01 is a fault,
    // since the ribbon would break off visibly.
    if (trail._colors.size() < 2 || trail._colors.front().a <= 0.f || trail._colors.back().a != 0.f)
        fault(where, "the trail's colours do not fade out from a visible start");
    // Equal widths are a fault too: 0.2 at both ends is not narrower.
    if (trail._sizes.size() < 2 || !(trail._sizes.back() < trail._sizes.front()))
        fault(where, "the trail's width does not narrow with age");
}

}  // namespace

// Every row is looked at before the one expectation at the end, so a single run lists all the
// faults instead of stopping at the first bad model.
TEST_F(GearModels, WeaponsHatsChassisAndRiderCarryWhatCombatLooksUp) {
    std::vector<std::string> faults;
    auto fault = [&](const std::string& where, const std::string& what) {
        faults.push_back(where + ": " + what);
    };

    for (WeaponTemplate* weapon : WeaponTemplate::Dic()) {
        // A weapon row may go without a model. The hats and vehicles below have no such exemption.
        if (weapon->modelPath.empty()) continue;
        const std::string where = "weapon " + weapon->key + " '" + weapon->modelPath + "'";
        engine::Node* model = resources->Instantiate(weapon->modelPath);
        if (!model) {
            fault(where, "does not instantiate");
            // What follows dereferences the model, so this row ends here and the next one is
            // tried.
            continue;
        }
        if (weapon->type == WeaponType::stick) {
            engine::Node* trail = model->FindDeep("trail");
            auto* component = trail ? trail->GetComponent<MeleeWeaponTrail>() : nullptr;
            if (!component)
                fault(where, "no 'trail' with a MeleeWeaponTrail");
            else if (!component->_base || !component->_tip)
                fault(where, "the trail lacks the blade's base or tip");
            // Asked apart from the chain above, so a trail without its base or tip still has its
            // look checked and one weapon can give several faults.
            if (component) TrailLookFaults(*component, where, fault);
        } else {
            // Only direct children count: a 'fire' nested deeper, which FindDeep would reach, is
            // still a fault.
            bool fire = false;
            for (size_t i = 0; i < model->childCount(); ++i)
                fire = fire || model->child(i)->name() == "fire";
            if (!fire) fault(where, "no direct child 'fire'");
        }
        engine.DestroyImmediate(model);
    }
    for (HatTemplate* hat : HatTemplate::Dic()) {
        engine::Node* model = resources->Instantiate(hat->modelPath);
        if (!model)
            fault("hat " + hat->key, "'" + hat->modelPath + "' does not instantiate");
        else
            engine.DestroyImmediate(model);
    }
    for (MotorcycleTemplate* row : MotorcycleTemplate::Dic()) {
        engine::Node* model = resources->Instantiate(row->modelPath);
        engine::Node* chassis = model ? model->FindDeep("chassis") : nullptr;
        auto* collider = chassis ? chassis->GetComponent<engine::Collider>() : nullptr;
        // A missing model, chassis or collider all arrive here as a null collider and share this
        // fault with a collider that is already on.
        if (!collider || collider->enabled())
            fault("vehicle " + row->key, "the chassis needs a collider of its own, off until the wreck");
        if (model) engine.DestroyImmediate(model);
    }
    engine::Node* rider = resources->Instantiate(Player::kModelPath);
    ASSERT_NE(rider, nullptr);
    std::vector<engine::Rigidbody*> bodies;
    rider->GetComponentsInChildren<engine::Rigidbody>(bodies, true);
    std::vector<engine::Collider*> colliders;
    rider->GetComponentsInChildren<engine::Collider>(colliders, true);
    // Without this check a rider with no ragdoll would pass, since the two loops below would have
    // nothing to look at.
    if (bodies.empty() || colliders.empty())
        fault(Player::kModelPath, "no ragdoll bodies and colliders on the bones");
    for (engine::Rigidbody* body : bodies)
        if (body->enabled())
            fault(Player::kModelPath, "the ragdoll body on '" + body->node()->name() + "' is on");
    for (engine::Collider* collider : colliders)
        if (collider->enabled())
            fault(Player::kModelPath, "the ragdoll collider on '" + collider->node()->name() + "' is on");

    // Each fault goes on an indented line of its own; the text is printed only when the
    // expectation fails.
    std::string all;
    for (const std::string& f : faults)
        all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << all;
}
