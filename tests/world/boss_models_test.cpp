// The packaged boss content carries what the boss, grenade and treasure code looks up: each boss row's
// model with "attackTarget" and its kind's nodes (and the beasts' attack states), no collider of its own
// that a grenade would meet first; the rocket pick-up as a layer-16 trigger holding a rocket with its
// warhead; the grenade effects and their slippery material; the treasure's nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/tables/boss_template.h"
#include "engine/anim/animator.h"
#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "world/boss.h"
#include "world/driving_fixture.h"
#include "world/grenade.h"
#include "world/rocket.h"
#include "world/treasure.h"

using namespace drivingtest;

namespace {

using BossModels = DrivingTest;

// Passes only when the node that Find returns sits immediately under `node`; no match, or one
// whose parent is some other node, gives false. `node` itself is dereferenced unchecked, so
// callers assert it first.
bool DirectChild(engine::Node* node, const char* name) {
    engine::Node* child = node->Find(name);
    return child && child->parent() == node;
}

// Each row is checked in two passes: first the bare model is instantiated and its nodes inspected,
// then a whole Boss is built from the same row and its log read. A failed EXPECT lets the loop go
// on to later rows, while a failed ASSERT ends the test there, so rows after it go unchecked.
TEST_F(BossModels, EveryBossRowHasAModelWithItsKindsNodes) {
    ASSERT_FALSE(BossTemplate::Lis().empty());
    for (BossTemplate* row : BossTemplate::Lis()) {
        SCOPED_TRACE(row->key + " " + row->modelPath);
        engine::Node* model = resources->Instantiate(row->modelPath, nullptr);
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(DirectChild(model, "attackTarget"));
        std::vector<engine::Collider*> colliders;
        model->GetComponentsInChildren(colliders, true);
        EXPECT_TRUE(colliders.empty()) << "a grenade would meet the boss first";
        std::vector<engine::MeshRenderer*> meshes;
        model->GetComponentsInChildren(meshes, true);
        EXPECT_FALSE(meshes.empty()) << "nothing to break into pieces";
        switch (row->type) {
            case BossType::beast: {
                EXPECT_TRUE(DirectChild(model, "root"));
                engine::Node* lookAt = model->FindDeep("LookAt");
                ASSERT_NE(lookAt, nullptr);
                // Were LookAt placed straight under the model, its parent would be the model's
                // root, and turning the head would turn the whole beast.
                EXPECT_NE(lookAt->parent(), model) << "the head that turns is LookAt's parent";
                auto* animator = model->GetComponentInChildren<engine::Animator>(true);
                ASSERT_NE(animator, nullptr);
                for (const char* state : {"attack01", "attack03", "dead"})
                    EXPECT_TRUE(animator->HasState(0, engine::Animator::StringToHash(state))) << state;
                break;
            }
            case BossType::car:
                EXPECT_TRUE(DirectChild(model, "body"));
                EXPECT_TRUE(DirectChild(model, "wheel"));
                // The cannon may sit at any depth, unlike body and wheel: the fixture's small car,
                // for example, has it under body, then turret.
                EXPECT_NE(model->FindDeep("cannon"), nullptr);
                break;
            case BossType::copter:
                EXPECT_TRUE(DirectChild(model, "body"));
                EXPECT_NE(model->FindDeep("cannon"), nullptr);
                break;
            // ADD_FAILURE isn't fatal, so a row of an unexpected kind is reported and still goes
            // through Boss::Create below.
            default:
                ADD_FAILURE() << "no kind";
        }
        engine.DestroyImmediate(model);
        // Clearing here drops whatever the bare instantiation logged, so the records read below
        // come from Boss::Create alone.
        log.Clear();
        Boss* boss = Boss::Create(row);
        ASSERT_NE(boss, nullptr);
        // Sounds have no key hook here; the boss's own lines are what count.
        for (const engine::LogRecord& r : log.records())
            if (r.tag == "boss") ADD_FAILURE() << r.message;
        // Removed at once, so that no boss is left in the scene when the next row's model is made.
        engine.DestroyImmediate(boss->node());
    }
}

TEST_F(BossModels, TheRocketPickUpIsATriggerOnLayer16HoldingARocketWithItsWarhead) {
    engine::Node* pickUp = resources->Instantiate(Boss::kRocketPath, nullptr);
    ASSERT_NE(pickUp, nullptr);
    EXPECT_EQ(pickUp->layer(), 16);
    auto* trigger = pickUp->GetComponent<engine::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    // Fatal, because the next line dereferences the result of the same Find.
    ASSERT_TRUE(DirectChild(pickUp, "weaponRocket"));
    auto* rocket = pickUp->Find("weaponRocket")->GetComponent<Rocket>();
    ASSERT_NE(rocket, nullptr);
    EXPECT_TRUE(rocket->warHead);
}

TEST_F(BossModels, GrenadeEffectsAndTheTreasureCarryWhatTheirCodeNeeds) {
    EXPECT_TRUE(engine::PhysicsWorld::Of(engine).LoadMaterial(Grenade::kMaterialPath).has_value());
    // In the boss tests the beast's shots appear as grenade01 and the car's as grenade, so both
    // effects must meet the same demands.
    for (const char* effect : {"Effect/ITO/grenade01", "Effect/ITO/grenade"}) {
        SCOPED_TRACE(effect);
        engine::Node* n = resources->Instantiate(effect, nullptr);
        ASSERT_NE(n, nullptr);
        std::vector<engine::MeshRenderer*> meshes;
        n->GetComponentsInChildren(meshes, true);
        EXPECT_FALSE(meshes.empty()) << "it carries the grenade";
        std::vector<engine::Collider*> colliders;
        n->GetComponentsInChildren(colliders, true);
        EXPECT_TRUE(colliders.empty()) << "the grenade brings its own sphere";
    }
    engine::Node* treasure = resources->Instantiate(Treasure::kPath, nullptr);
    ASSERT_NE(treasure, nullptr);
    for (const char* name : {"box", "gunsight", "warheadRoot"})
        EXPECT_TRUE(DirectChild(treasure, name)) << name;
    // warheadRotate hangs one level deeper than the three nodes above, so it is looked up from
    // warheadRoot. The loop's EXPECT doesn't stop the test when that node is missing; the assert
    // below does, before DirectChild would dereference null.
    engine::Node* root = treasure->Find("warheadRoot");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(DirectChild(root, "warheadRotate"));
}

}  // namespace
