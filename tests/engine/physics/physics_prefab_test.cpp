// Physics components named in prefab files: fields read, bad fields reported, the body simulates.
#include <gtest/gtest.h>

#include "engine/engine_components.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_fixture.h"
#include "engine/resources/resources.h"
#include "support/temp_content.h"

using namespace engine;

namespace {

// Gives each test a temporary content folder holding one material and one prefab, with the
// resource loader pointed at that folder.
class PhysicsPrefabs : public testsupport::PhysicsTest {
protected:
    testsupport::TempContent content;
    Resources* resources = nullptr;
    void SetUp() override {
        resources =
            &engine.AddSubsystem<Resources>(engine, std::vector<std::filesystem::path>{content.root()});
        // Component types have to be registered before a prefab is instantiated, since its "type"
        // strings are looked up by name.
        RegisterEngineComponents(*resources);
        content.Write("Physics/Ice.json", R"({"friction": 0.05, "bounciness": 0.1})");
        // The material is named by its path without the extension, as the prefab itself is when a
        // test instantiates it. The two children put a wheel and a trigger capsule below the
        // body's node.
        content.Write("Entities/Crate.prefab", R"({
          "name": "Crate", "layer": 11,
          "transform": {"position": [0, 3, 0]},
          "components": [
            {"type": "Rigidbody", "mass": 20, "drag": 0.5, "constraints": ["FreezeRotationX", "FreezeRotationZ"],
             "collisionDetection": "Continuous"},
            {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "material": "Physics/Ice"}
          ],
          "children": [
            {"name": "Wheel", "layer": 9, "components": [
              {"type": "WheelCollider", "radius": 0.3, "suspensionDistance": 0.2, "spring": 30000, "damper": 3000}]},
            {"name": "Feeler", "components": [
              {"type": "CapsuleCollider", "isTrigger": true, "radius": 0.2, "height": 1.5, "direction": "Z"}]}
          ]
        })");
    }
};

TEST_F(PhysicsPrefabs, FieldsReachTheComponentsAndTheBodyFalls) {
    testsupport::Box(engine, "road", {0, -0.5f, 0}, {20, 1, 20}, testsupport::kRoad);
    Node* crate = resources->Instantiate("Entities/Crate");
    ASSERT_NE(crate, nullptr);
    auto* body = crate->GetComponent<Rigidbody>();
    auto* box = crate->GetComponent<BoxCollider>();
    auto* wheel = crate->Find("Wheel")->GetComponent<WheelCollider>();
    auto* feeler = crate->Find("Feeler")->GetComponent<CapsuleCollider>();
    ASSERT_TRUE(body && box && wheel && feeler);
    EXPECT_FLOAT_EQ(body->mass(), 20.f);
    EXPECT_FLOAT_EQ(body->drag(), 0.5f);
    // The listed names are combined into one set of flags, so rotation about Y stays free.
    EXPECT_EQ(body->constraints(),
              RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
    EXPECT_EQ(body->collisionDetectionMode(), CollisionDetectionMode::Continuous);
    EXPECT_EQ(box->size(), Vec3(1, 2, 1));
    // The value 0.05 comes from the Ice file, which shows that the path was followed; a material
    // left at its defaults has 0.6.
    EXPECT_FLOAT_EQ(box->material().friction, 0.05f);
    EXPECT_FLOAT_EQ(wheel->radius(), 0.3f);
    EXPECT_TRUE(feeler->isTrigger());
    EXPECT_EQ(feeler->direction(), CapsuleCollider::Axis::Z);
    // The collider finds the body on its own node without the prefab linking them.
    EXPECT_EQ(box->attachedRigidbody(), body);

    // The crate starts at y = 3. Its box is 2 high and centred 1 above the node, so its underside
    // is level with the node, and the road's top is at -0.5 + 0.5 = 0. Resting on the box would
    // therefore put y near 0, inside the window checked below.
    Frames(100);
    EXPECT_LT(crate->transform().position().y, 2.f) << "the body fell under gravity";
    EXPECT_GT(crate->transform().position().y, -0.5f) << "and stopped on the road";
}

TEST_F(PhysicsPrefabs, BadFieldsAreReportedAndTheRestLoads) {
    // Written after the loader was set up, which works because content is read when it is asked
    // for. Each component carries a different fault: text for a number, an unknown constraint, a
    // material that does not exist, and five vertex numbers, which do not divide into groups of
    // three.
    content.Write("Entities/Broken.prefab", R"({
      "components": [
        {"type": "Rigidbody", "mass": "heavy", "constraints": ["FreezeSideways"], "drag": 2},
        {"type": "BoxCollider", "material": "Physics/Nowhere"},
        {"type": "MeshCollider", "vertices": [0, 0, 0, 1, 0], "indices": [0, 1, 2]}
      ]
    })");
    // The capture has to be open before the prefab is instantiated, because the faults are logged
    // during loading.
    LogCapture log;
    Node* n = resources->Instantiate("Entities/Broken");
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->GetComponent<Rigidbody>()->drag(), 2.f);
    EXPECT_FLOAT_EQ(n->GetComponent<Rigidbody>()->mass(), 1.f) << "a bad value leaves the default";
    // Bad vertex data leaves the collider in place with no mesh at all, not with a partial one.
    EXPECT_EQ(n->GetComponent<MeshCollider>()->mesh(), nullptr);
    // Each message must contain the faulty field or value, so that a content author can find it.
    EXPECT_TRUE(log.Contains("mass"));
    EXPECT_TRUE(log.Contains("FreezeSideways"));
    EXPECT_TRUE(log.Contains("Physics/Nowhere"));
    EXPECT_TRUE(log.Contains("vertices"));
}

}  // namespace
