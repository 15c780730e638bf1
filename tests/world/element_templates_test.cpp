// Every packaged element template carries what its kind's code looks up: the colliders, layers, bodies,
// nodes and animations that waking, driving, walking and smashing find by name or by type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefab/prefab.h"
#include "engine/render/mesh_renderer.h"
#include "world/driving_fixture.h"
#include "world/map_element.h"
#include "world/map_element_animated.h"
#include "world/map_element_slow_zone.h"
#include "world/map_element_walker.h"
#include "world/path_animation.h"

using namespace drivingtest;

namespace {

// "Entities/MapElement/<kind>/<name>" of every packaged template.
std::vector<std::string> PackagedElementTemplates() {
    std::vector<std::string> out;
    // The names come from the source tree, while the templates are instantiated through the
    // fixture's content roots, so a path listed here must also resolve under those roots or the
    // test's ASSERT on the node fails.
    const std::filesystem::path root = std::filesystem::path(MC_SOURCE_DIR) / "content";
    // The path relative to the content root, without its extension and with forward slashes, is
    // the form Instantiate takes: content/Entities/MapElement/SlowZone/mud.prefab becomes
    // Entities/MapElement/SlowZone/mud. The iterator promises no order, so nothing may depend on
    // which template comes first.
    for (const auto& f : std::filesystem::recursive_directory_iterator(root / "Entities/MapElement"))
        if (f.path().extension() == ".prefab")
            out.push_back(std::filesystem::relative(f.path(), root).replace_extension().generic_string());
    return out;
}

std::vector<engine::Node*> Subtree(engine::Node* n) {
    std::vector<engine::Node*> out{n};
    for (size_t i = 0; i < n->childCount(); ++i)
        for (engine::Node* d : Subtree(n->child(i)))
            out.push_back(d);
    return out;
}

// The checks too long for the switch live in helpers. A failed ASSERT inside one leaves only that
// helper, so the loop still destroys the node and goes on to the next template; a failed ASSERT in
// the test body ends the run for the remaining templates.
class ElementTemplates : public DrivingTest {
public:
    void CheckVehicle(engine::Node* car) {
        EXPECT_EQ(car->layer(), 20) << "rivals see traffic on \"Vehicle\"";
        EXPECT_TRUE(car->GetComponent<engine::Rigidbody>());
        ASSERT_TRUE(car->GetComponent<engine::Collider>());
        // The body must be solid, whereas the colliders of the parts below must be present but
        // disabled.
        EXPECT_FALSE(car->GetComponent<engine::Collider>()->isTrigger());
        EXPECT_TRUE(car->FindDeep("frontlights"));
        std::vector<engine::MeshRenderer*> parts;
        car->GetComponentsInChildren(parts);
        EXPECT_FALSE(parts.empty());
        for (engine::MeshRenderer* part : parts) {
            SCOPED_TRACE(part->node()->name());
            // A renderer on the root would make the checks below read the car's own collider, the
            // solid one asserted above, as if it belonged to a part.
            ASSERT_NE(part->node(), car) << "the root is the body, not a part";
            auto* collider = part->node()->GetComponent<engine::Collider>();
            ASSERT_TRUE(collider) << "a part breaks off with its own collider";
            EXPECT_FALSE(collider->enabled()) << "off while the car is whole";
        }
    }
    // The rag doll is inspected first, at rest; then the walk is switched on and the engine
    // stepped, so the second half depends on the animator and controller asserted at the start.
    void CheckWalker(engine::Node* walker) {
        auto* animator = walker->GetComponent<engine::Animator>();
        ASSERT_TRUE(animator && animator->hasController());
        ASSERT_TRUE(walker->GetComponent<engine::Collider>());
        engine::Node* skeleton = walker->Find(MapElementWalker::kSkeletonName);
        ASSERT_TRUE(skeleton);
        EXPECT_FALSE(skeleton->activeSelf()) << "the rag doll waits for a strike";
        EXPECT_TRUE(skeleton->FindDeep(MapElementWalker::kPelvisName));
        // The skeleton is inactive, as just checked, so the searches below it pass true to include
        // inactive nodes.
        std::vector<engine::Rigidbody*> bones;
        skeleton->GetComponentsInChildren(bones, true);
        std::vector<engine::Collider*> boneColliders;
        skeleton->GetComponentsInChildren(boneColliders, true);
        EXPECT_FALSE(bones.empty());
        EXPECT_FALSE(boneColliders.empty());
        std::vector<engine::MeshRenderer*> ragDollParts;
        skeleton->GetComponentsInChildren(ragDollParts, true);
        EXPECT_FALSE(ragDollParts.empty()) << "the rag doll is drawn when it flies";
        // "walking" on, the walk's root motion carries it forward.
        animator->SetBool("walking", true);
        // Read back at once, so that a parameter that did not take shows up here and not only as
        // missing movement below.
        EXPECT_TRUE(animator->GetBool("walking"));
        animator->applyRootMotion = true;
        const engine::Vec3 before = walker->transform().position();
        // 50 frames of 0.02 s are one second, in which the walk has to carry the node more than
        // 0.3 m towards +z.
        Frames(50, 0.02);
        EXPECT_GT(walker->transform().position().z - before.z, 0.3f);
        // The standing figure is drawn while it lives, and its limbs swing as it walks: half a stride on,
        // some part of it has turned.
        engine::Node* figure = walker->Find(MapElementWalker::kFigureName);
        ASSERT_TRUE(figure);
        std::vector<engine::MeshRenderer*> drawn;
        figure->GetComponentsInChildren(drawn);
        EXPECT_FALSE(drawn.empty());
        // Local rotations of the figure's direct children are compared, so the forward motion of
        // the whole walker does not count as a swing. The second reading pairs them by index and
        // needs the child order unchanged.
        std::vector<engine::Quat> poses;
        for (size_t i = 0; i < figure->childCount(); ++i)
            poses.push_back(figure->child(i)->transform().localRotation());
        Frames(12, 0.02);
        // For unit quaternions the absolute dot product is the cosine of half the angle between
        // them, so the smallest value belongs to the limb that turned most. The absolute value is
        // needed because q and -q are the same rotation. Starting from 1, no turn at all, a figure
        // without children fails too.
        float mostTurned = 1.f;
        for (size_t i = 0; i < poses.size(); ++i)
            mostTurned = std::min(
                mostTurned, std::fabs(glm::dot(poses[i], figure->child(i)->transform().localRotation())));
        // The limit is cos(5°), about 0.9962, which asks for a turn of more than 10°: a limb
        // turned by 8° gives cos(4°), about 0.9976, and would not pass.
        EXPECT_LT(mostTurned, std::cos(glm::radians(10.f) / 2.f)) << "nothing of the figure swings";
    }
};

TEST_F(ElementTemplates, EachCarriesWhatItsKindLooksUp) {
    const std::vector<std::string> paths = PackagedElementTemplates();
    // With no paths the loop would check nothing and the test would pass.
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        engine::Node* n = resources->Instantiate(path, nullptr);
        ASSERT_TRUE(n);
        auto* element = n->GetComponent<MapElement>();
        // This one prefab sits in the same folder tree without a MapElement, so it must be handled
        // before the element is required, and destroyed here because the continue skips the
        // cleanup at the loop's end.
        if (path == "Entities/MapElement/Treasure/Treasure") {
            EXPECT_FALSE(element) << "the treasure box is no track element";
            engine.DestroyImmediate(n);
            continue;
        }
        ASSERT_TRUE(element);
        EXPECT_EQ(element->TemplateFault(), "");
        // Prefix plus node name has to give back the path it was loaded from, so renaming a prefab
        // file without its root node, or moving it to another kind's folder, fails here.
        EXPECT_EQ(element->resPathPrefix() + n->name(), path) << "the writer names it by its node";
        switch (element->type()) {
            case MapElementType::Accelerator:
            case MapElementType::JumpingPlatform:
                EXPECT_EQ(n->layer(), 13);
                EXPECT_TRUE(n->GetComponent<engine::Collider>());
                break;
            case MapElementType::SlowZone: {
                EXPECT_EQ(n->layer(), 19);
                auto* surface = n->GetComponent<engine::Collider>();
                ASSERT_TRUE(surface);
                EXPECT_FALSE(surface->isTrigger()) << "wheels ride on solid surfaces only";
                // The cast is unchecked and relies on type() returning SlowZone for that class
                // alone.
                auto* zone = static_cast<MapElementSlowZone*>(element);
                EXPECT_FALSE(zone->ITOEffectName.empty());
                break;
            }
            case MapElementType::Animated: {
                // Guards the child(0) below, which needs at least one child.
                ASSERT_GT(n->childCount(), 0u);
                EXPECT_TRUE(n->child(0)->GetComponentInChildren<PathAnimation>(true))
                    << "a first child with a path";
                break;
            }
            case MapElementType::Vehicle:
                CheckVehicle(n);
                break;
            case MapElementType::Walker:
                CheckWalker(n);
                break;
            case MapElementType::Obstacle: {
                std::vector<engine::Rigidbody*> bodies;
                n->GetComponentsInChildren(bodies);
                EXPECT_FALSE(bodies.empty());
                break;
            }
            // Other kinds have only the checks above the switch to meet.
            default:
                break;
        }
        // CheckWalker steps the engine, so a template left alive would be simulated along with
        // those that follow.
        engine.DestroyImmediate(n);
    }
}

TEST_F(ElementTemplates, SlowZonesCarryTheirValues) {
    struct Case {
        const char* name;
        const char* effect;
        const char* sound;
        float drag;
    };
    // This list is kept by hand: a new slow zone is picked up by the scan in the test above, but
    // its values are checked only once it has a row here.
    for (const Case& c : {Case{"mud", "tire_mud", "1301", 0.5f}, Case{"sand_soft", "tire_sand", "1303", 0.6f},
                          Case{"snow_deep", "tire_snowspray", "1302", 0.7f}}) {
        SCOPED_TRACE(c.name);
        engine::Node* n =
            resources->Instantiate(std::string("Entities/MapElement/SlowZone/") + c.name, nullptr);
        ASSERT_TRUE(n);
        auto* zone = n->GetComponent<MapElementSlowZone>();
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->ITOEffectName, c.effect);
        EXPECT_EQ(zone->TriggerSoundKey, c.sound);
        EXPECT_FLOAT_EQ(zone->drag, c.drag);
        engine.DestroyImmediate(n);
    }
}

TEST_F(ElementTemplates, TheEffectsAndMarkerTheElementsMakeArePackaged) {
    for (const char* path : {"Entities/Information/warning", "Effect/Explode/Explode", "Effect/ITO/baozha"}) {
        SCOPED_TRACE(path);
        // Loading the prefab is the whole check; none of the three is instantiated.
        EXPECT_TRUE(resources->Load<engine::Prefab>(path));
    }
}

}  // namespace
