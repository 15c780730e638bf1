// The packaged vehicles, rider, crown and rider controllers carry what the racer code looks up: the
// nodes by name, the rigid body and wheel colliders with the mass and radius the tuning assumes, the
// layers, the skins the vehicles name, and controllers whose attack states all lead back to "drive".
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content/content_fixture.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_motion_template.h"
#include "data/tables/weapon_template.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/node.h"
#include "engine/engine_components.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/text_asset.h"

using namespace contenttest;

namespace {

// Compares the names of the immediate children only, so a match further down does not count. The
// first of several equal names wins, and null means none matched. The node passed in must not be
// null.
engine::Node* DirectChild(engine::Node* node, const std::string& name) {
    for (size_t i = 0; i < node->childCount(); ++i)
        if (node->child(i)->name() == name) return node->child(i);
    return nullptr;
}

class RacerModels : public PackagedContent {
protected:
    // The engine's component types are registered with the resources here, before a test body
    // instantiates a prefab and asks it for components.
    void SetUp() override {
        PackagedContent::SetUp();
        engine::RegisterEngineComponents(*resources);
    }

    // Builds a runtime controller from the loaded data. The result is null when the path does not
    // load, so check it before asking for layers or parameters.
    std::shared_ptr<const engine::AnimatorController> Controller(const std::string& path) {
        auto data = resources->Load<engine::AnimatorControllerData>(path);
        return data ? engine::AnimatorController::FromData(*data) : nullptr;
    }
};

}  // namespace

TEST_F(RacerModels, EveryVehicleHasTheNodesComponentsAndLayersTheRacerLooksUp) {
    // With an empty table the loop below would check nothing and the test would pass, so stop here
    // instead.
    ASSERT_FALSE(MotorcycleTemplate::Dic().empty());
    Faults faults;
    std::set<std::string> skins;
    for (MotorcycleTemplate* row : MotorcycleTemplate::Dic()) {
        // Each call starts another fault for this row, so one vehicle can report several problems
        // in a single run.
        auto at = [&]() { return faults.At("MotorcycleTemplate", row->key, "modelPath"); };
        // Gathered before the model is instantiated, so a row whose model fails still has its skin
        // checked on the rider below. The set drops skins that vehicles share.
        skins.insert(row->playerSkin);
        engine::Node* model = resources->Instantiate(row->modelPath);
        // Without a model nothing else in this row can be checked, but the remaining vehicles
        // still are.
        if (!model) {
            at() << "'" << row->modelPath << "' does not instantiate";
            continue;
        }
        if (model->layer() != 11) at() << "the root is on layer " << model->layer() << ", not 11";
        auto* body = model->GetComponent<engine::Rigidbody>();
        // The mass is compared with a tolerance of 0.001: 600.0005 passes and 600.01 is reported.
        if (!body)
            at() << "no rigid body on the root";
        else if (std::fabs(body->mass() - 600.f) > 1e-3f)
            at() << "the body weighs " << body->mass() << " kg, not 600";

        // Four nodes are required of every vehicle. A kart adds its second pair of wheels and a
        // horse its four feet.
        std::vector<std::string> names = {"chassis", "frontwheel", "rearwheel", "accelerate"};
        if (row->type == VehicleType::kart) names.insert(names.end(), {"frontwheel_R", "rearwheel_R"});
        if (row->type == VehicleType::horse)
            names.insert(names.end(), {"frontFeet_L", "frontFeet_R", "rearFeet_L", "rearFeet_R"});
        for (const std::string& name : names)
            if (!model->FindDeep(name)) at() << "no node '" << name << "'";

        // A missing chassis was already reported by the name loop, so it is passed over here. The
        // 'accelerate' check below works the same way.
        if (engine::Node* chassis = model->FindDeep("chassis")) {
            // 'body' has to hang directly under the chassis, and a collider on a deeper node does
            // not satisfy this.
            engine::Node* bodyNode = DirectChild(chassis, "body");
            if (!bodyNode || !bodyNode->GetComponent<engine::Collider>())
                at() << "the chassis has no direct child 'body' with a collider";
            else if (bodyNode->layer() != 11)
                at() << "'body' is on layer " << bodyNode->layer() << ", not 11";
        }
        for (const char* name : {"frontwheelCollider", "rearwheelCollider"}) {
            engine::Node* node = model->FindDeep(name);
            // A missing node and a node without the component both end as null and share one
            // message. The radius may differ by 0.0001, so 0.26005 passes and 0.2602 is reported.
            auto* wheel = node ? node->GetComponent<engine::WheelCollider>() : nullptr;
            if (!wheel)
                at() << "no wheel collider '" << name << "'";
            else if (std::fabs(wheel->radius() - 0.26f) > 1e-4f)
                at() << "'" << name << "' has radius " << wheel->radius() << ", not 0.26";
        }
        if (engine::Node* accelerate = model->FindDeep("accelerate");
            accelerate && accelerate->childCount() == 0)
            at() << "'accelerate' has no flame children";
        // This looks at the controller assigned on the horse model itself. The one named by the
        // row's animatorPath is checked in the next test.
        if (row->type == VehicleType::horse) {
            auto* animator = model->GetComponent<engine::Animator>();
            auto controller =
                animator && animator->runtimeAnimatorController()
                    ? engine::AnimatorController::FromData(*animator->runtimeAnimatorController())
                    : nullptr;
            // Null covers three cases: no animator, an animator with no controller assigned, and
            // data that builds no controller.
            if (!controller) {
                at() << "a horse needs its own animator with a controller";
            } else {
                for (const char* p : {"TurnValue", "Running", "Jumping"})
                    if (controller->FindParameter(engine::AnimatorHash(p)) < 0)
                        at() << "the horse's controller lacks '" << p << "'";
            }
        }
        // Each model is destroyed before the next row is instantiated, so the vehicles do not pile
        // up in the engine during the loop.
        engine.DestroyImmediate(model);
    }

    // The rider comes after the loop because only then does the skin set hold the playerSkin of
    // every row.
    engine::Node* rider = resources->Instantiate("Entities/Player/player");
    if (!rider) {
        faults.At("Entities/Player/player") << "does not instantiate";
    } else {
        for (const std::string& skin : skins)
            if (!DirectChild(rider, skin))
                faults.At("Entities/Player/player") << "no direct child '" << skin << "'";
        if (!DirectChild(rider, "SkinMesh"))
            faults.At("Entities/Player/player") << "no direct child 'SkinMesh'";
        // These may sit at any depth below the rider, unlike the skins, which must be direct
        // children.
        for (const char* name : {"Hat", "Bip001 Spine", "Bip001 Pelvis", "weaponL", "weaponR", "weaponGunL",
                                 "weaponGunR", "weaponRocket"})
            if (!rider->FindDeep(name)) faults.At("Entities/Player/player") << "no node '" << name << "'";
        if (!rider->GetComponentInChildren<engine::Animator>(true))
            faults.At("Entities/Player/player") << "no animator";
    }
    engine::Node* crown = resources->Instantiate("Entities/Information/crown");
    if (!crown || !crown->GetComponentInChildren<engine::MeshRenderer>(true))
        faults.At("Entities/Information/crown") << "missing or without a mesh renderer";
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(RacerModels, EveryRiderControllerHasItsParametersAndStatesThatLeadBackToDrive) {
    ASSERT_FALSE(MotorcycleTemplate::Dic().empty());
    Faults faults;
    // Vehicles may share a controller, and the set makes each path load and report once.
    std::set<std::string> paths;
    for (MotorcycleTemplate* row : MotorcycleTemplate::Dic())
        paths.insert(row->animatorPath);
    // Four fixed states, then one for each weapon motion, whose key doubles as the state name. A
    // new motion row therefore needs a state in every rider controller.
    std::vector<std::string> states = {"drive", "hurt", "rocket_attack_start", "rocket_attack"};
    for (WeaponMotionTemplate* motion : WeaponMotionTemplate::Dic())
        states.push_back(motion->key);
    for (const std::string& path : paths) {
        auto controller = Controller(path);
        if (!controller || controller->layers().empty()) {
            faults.At(path) << "does not load";
            continue;
        }
        for (const char* p : {"SpeedValue", "TurnValue", "Running", "AniMirror", "Shooting"})
            if (controller->FindParameter(engine::AnimatorHash(p)) < 0)
                faults.At(path) << "no parameter '" << p << "'";
        // Only the first layer is searched. Indexing it is fine because controllers without layers
        // were skipped above.
        const engine::AnimatorLayerDef& base = controller->layers()[0];
        const int drive = base.FindState("drive");
        // The full path includes the layer's name, so renaming the layer fails here even if the
        // state is still called "drive".
        if (drive < 0 || base.states[static_cast<size_t>(drive)].fullPath != "Base Layer.drive")
            faults.At(path) << "no state 'Base Layer.drive'";
        for (const std::string& name : states) {
            const int index = base.FindState(name);
            if (index < 0) {
                faults.At(path) << "no state '" << name << "'";
                continue;
            }
            // "drive" is the destination, so it needs no way back to itself.
            if (index == drive) continue;
            const auto& transitions = base.states[static_cast<size_t>(index)].transitions;
            // The rider holds the rocket up until the scene throws it or puts it away, however long the
            // air time lasts.
            if (name == "rocket_attack_start") {
                if (!transitions.empty()) faults.At(path) << "'rocket_attack_start' leaves by itself";
                continue;
            }
            // One fitting transition is enough. It must lead straight to "drive", wait for its
            // exit time and have no conditions. A detour through another state, or a transition
            // that waits for a parameter, does not count.
            bool back = false;
            for (const engine::AnimatorTransition& t : transitions)
                back = back || (t.to == drive && t.hasExitTime && t.conditions.empty());
            if (!back) faults.At(path) << "state '" << name << "' never goes back to 'drive'";
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

namespace {

// Seconds from the cross-fade into the state until the rider rests in "drive" again, stepped like a
// race frame; negative when it never does within 5 s. inStateAt: whether the state still plays then.
double SecondsBackToDrive(engine::Animator& animator, const std::string& state, double at, bool& inStateAt) {
    constexpr double kStep = 0.02;
    // The animator is shared between calls, so each measurement restarts from "drive" and lets it
    // run for half a second before the cross-fade.
    animator.Play("drive", 0);
    animator.Step(0.5f);
    animator.CrossFade(state, 0.15f, 0);
    inStateAt = false;
    // 250 steps of 0.02 s make the 5 s limit.
    for (int i = 1; i <= 250; ++i) {
        animator.Step(static_cast<float>(kStep));
        // Computed from the step number instead of summed, so rounding errors do not build up over
        // the run.
        const double t = i * kStep;
        const auto current = animator.GetCurrentAnimatorStateInfo(0);
        const auto next = animator.GetNextAnimatorStateInfo(0);
        // Overwritten on every step up to the requested moment, so the last such step decides: for
        // 0.32 s that is step 16. The small tolerance keeps a step that falls exactly on the
        // moment. The next state counts too, because during the fade-in the motion is not yet the
        // current one.
        if (t <= at + 1e-9) inStateAt = current.IsName(state) || next.IsName(state);
        // Both conditions are needed. Just after the cross-fade starts, "drive" can still be the
        // current state, and without the transition check the function could return at the first
        // step.
        if (current.IsName("drive") && !animator.IsInTransition(0)) return t;
    }
    return -1.0;
}

}  // namespace

// The cadence the weapons were tuned for: each attack motion is still playing at its trigger moment
// (the delay and one fixed step), and the rider rests in "drive" again by the time the weapon's interval
// after that moment (after a gun's whole burst) has passed, at every level; "hurt" and the rocket throw
// come back too.
TEST_F(RacerModels, RiderMotionsHoldTheirTriggerMomentAndReturnInTimeForTheNextAttack) {
    ASSERT_FALSE(WeaponTemplate::Dic().empty());
    Faults faults;
    std::set<std::string> paths;
    for (MotorcycleTemplate* row : MotorcycleTemplate::Dic())
        paths.insert(row->animatorPath);
    // A bare node with an animator is enough, since only state timing is read. The same animator
    // is reused for every controller.
    engine::Node* holder = engine.CreateNode("rider");
    auto* animator = holder->AddComponent<engine::Animator>();
    for (const std::string& path : paths) {
        auto data = resources->Load<engine::AnimatorControllerData>(path);
        if (!data) {
            faults.At(path) << "does not load";
            continue;
        }
        animator->SetController(data);
        // These two states have no trigger moment to check. Passing 0.0 samples no step, and the
        // flag is ignored.
        bool unused = false;
        for (const char* state : {"hurt", "rocket_attack"})
            if (SecondsBackToDrive(*animator, state, 0.0, unused) < 0.0)
                faults.At(path) << "'" << state << "' never comes back to 'drive'";
        for (WeaponTemplate* weapon : WeaponTemplate::Dic()) {
            for (WeaponMotionTemplate* motion : weapon->motionList) {
                const double trigger = motion->attackTriggerDelay + 0.02;
                bool playing = false;
                // Measured once per motion, because the weapon's level changes only the deadline
                // and not how the animation plays.
                const double back = SecondsBackToDrive(*animator, motion->key, trigger, playing);
                if (!playing)
                    faults.At(path) << "'" << motion->key << "' of weapon " << weapon->key
                                    << " is over before its trigger moment " << trigger << " s";
                for (WeaponAttributeTemplate* level : weapon->attributeList) {
                    // A gun spends one trigger time per shot and other weapons just one. With a
                    // delay of 0.3 s the trigger is 0.32 s, so three shots and an interval of 1 s
                    // give 3 * 0.32 + 1 = 1.96 s, against 1.32 s for another weapon.
                    const double shots = weapon->type == WeaponType::gun ? level->attackTimes : 1;
                    const double ready = shots * trigger + level->attackInterval;
                    // The negative result needs its own test: -1 would otherwise count as earlier
                    // than any deadline.
                    if (back < 0.0 || back > ready)
                        faults.At(path) << "'" << motion->key << "' is back in 'drive' after " << back
                                        << " s, later than the next attack of weapon " << weapon->key
                                        << " level " << level->key << " at " << ready << " s";
                }
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}
