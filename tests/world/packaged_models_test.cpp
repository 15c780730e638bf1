// The packaged templates dressed by models: every template that names a model loads it, draws, and keeps
// the node tree its file lays out (each entry one node, on its layer, with its colliders; no entry doubled
// by the model's node of the same name); every model loads; and the rider on its packaged controller leans
// its spine with "TurnValue" and swings an arm in an attack, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/command_line.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/engine_components.h"
#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"
#include "engine/resources/text_asset.h"
#include "support/engine_fixture.h"
#include "world/world_components.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Shared fixture for the packaged content. Two views of it are used side by side: content is the
// folder in the source tree that the tests walk to list files, while resources loads by path from
// the roots worked out in SetUp. A file found by the walk must therefore also be reachable through
// those roots.
class PackagedModels : public testsupport::EngineTest {
protected:
    engine::Resources* resources = nullptr;
    fs::path content = fs::path(MC_SOURCE_DIR) / "content";

    void SetUp() override {
        // The command line is empty here, so the roots depend on MC_CONTENT_DIR and not on
        // arguments given to the test run.
        const auto roots = engine::Resources::FindContentRoots(engine::CommandLine{},
                                                               engine::Resources::SplitRoots(MC_CONTENT_DIR));
        resources = &engine.AddSubsystem<engine::Resources>(engine, roots);
        // Both sets of component types are registered before a test instantiates its first prefab,
        // since the packaged prefabs mix engine and world components.
        engine::RegisterEngineComponents(*resources);
        RegisterWorldComponents(*resources);
    }

    // A file that cannot be opened yields an empty string, which Json::parse rejects with an
    // exception, so a missing or malformed template fails the test instead of being passed over.
    static Json Read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return Json::parse(s.str());
    }
};

// Looks at direct children only; a node of the same name deeper down does not count.
size_t CountNamed(engine::Node* parent, const std::string& name) {
    size_t n = 0;
    for (size_t i = 0; i < parent->childCount(); ++i)
        n += parent->child(i)->name() == name;
    return n;
}

// Each entry of the file is one node under its parent, with the entry's layer and as many colliders.
void CheckEntry(const Json& entry, engine::Node* node, const std::string& where) {
    // An entry that states no layer is not checked, so whatever layer its node ends up with is
    // accepted.
    if (entry.contains("layer")) {
        EXPECT_EQ(node->layer(), entry["layer"].get<int>()) << where << ": the template's layer is kept";
    }
    size_t colliders = 0;
    // Matches by substring, so "BoxCollider" and "WheelCollider" both count. Each component entry
    // must have a "type", because the const operator[] cannot add a missing key.
    for (const Json& c : entry.value("components", Json::array()))
        colliders += c["type"].get<std::string>().find("Collider") != std::string::npos;
    size_t found = 0;
    // The two casts are joined by ||, so a component adds at most one to the count, whichever of
    // the two types it matches.
    for (const auto& c : node->components())
        found += dynamic_cast<engine::Collider*>(c.get()) || dynamic_cast<engine::WheelCollider*>(c.get());
    EXPECT_EQ(found, colliders) << where << ": the template's colliders are kept";
    for (const Json& child : entry.value("children", Json::array())) {
        const std::string name = child.value("name", "");
        // Two nodes would mean the model's node was added beside the entry's, none that the entry
        // was lost. Sibling entries in a file must have distinct names for this to hold.
        EXPECT_EQ(CountNamed(node, name), 1u) << where << "/" << name << ": one node per entry";
        // A missing child was already reported by the count above, so its subtree is simply
        // skipped. The path in where grows with each level to place a failure in the tree.
        if (engine::Node* c = node->Find(name)) CheckEntry(child, c, where + "/" + name);
    }
}

TEST_F(PackagedModels, TemplatesNamingAModelDrawItAndKeepTheirLayout) {
    // Counts the templates that name a model, so the test cannot pass by finding none.
    size_t dressed = 0;
    for (const auto& file : fs::recursive_directory_iterator(content / "Entities")) {
        if (file.path().extension() != ".prefab") continue;
        const Json doc = Read(file.path());
        if (!doc.contains("model")) continue;
        ++dressed;
        // Turns a file path into a resource path: content/Entities/Player/player.prefab becomes
        // Entities/Player/player.
        std::string path = fs::relative(file.path(), content).replace_extension().string();
        SCOPED_TRACE(path);
        // Created anew for each template and before the model loads, so it covers both the load
        // and the instantiation.
        engine::LogCapture log;
        // Loading the model by itself first separates a broken model from a template that fails to
        // apply it.
        auto model = resources->Load<engine::Model>(doc["model"].get<std::string>());
        ASSERT_TRUE(model) << "its model " << doc["model"] << " does not load";
        engine::Node* root = resources->Instantiate(path);
        ASSERT_TRUE(root);
        EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "model")) << "no model line";
        EXPECT_TRUE(root->GetComponentInChildren<engine::MeshRenderer>(true)) << "draws nothing";
        CheckEntry(doc, root, path);
        engine.DestroyImmediate(root);
    }
    EXPECT_GT(dressed, 0u);
}

TEST_F(PackagedModels, EveryPackagedModelLoads) {
    for (const auto& file : fs::recursive_directory_iterator(content / "Models")) {
        if (file.path().extension() != ".glb" && file.path().extension() != ".gltf") continue;
        const std::string path = fs::relative(file.path(), content).replace_extension().string();
        engine::LogCapture log;
        auto model = resources->Load<engine::Model>(path);
        EXPECT_TRUE(model) << path;
        // A model that loads but logs a warning on the way fails too.
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << path;
    }
}

TEST_F(PackagedModels, EveryEffectInstantiatesWithoutAFaultAndHasItsParticlesOrLine) {
    size_t effects = 0;
    for (const auto& file : fs::recursive_directory_iterator(content / "Effect")) {
        if (file.path().extension() != ".prefab") continue;
        const std::string path = fs::relative(file.path(), content).replace_extension().string();
        engine::LogCapture log;
        engine::Node* effect = resources->Instantiate(path);
        ASSERT_TRUE(effect) << path;
        ++effects;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << path;
        // Either kind is enough, since some effects may be drawn by a line alone.
        EXPECT_TRUE(effect->GetComponentInChildren<engine::ParticleSystem>(true) ||
                    effect->GetComponentInChildren<engine::LineRenderer>(true))
            << path;
        engine.DestroyImmediate(effect);
    }
    EXPECT_GT(effects, 0u);
}

class PackagedRider : public PackagedModels {
protected:
    engine::Node* rider = nullptr;
    engine::Animator* anim = nullptr;

    void SetUp() override {
        // The base must run first: resources is null until it has.
        PackagedModels::SetUp();
        rider = resources->Instantiate("Entities/Player/player");
        ASSERT_TRUE(rider);
        anim = rider->GetComponentInChildren<engine::Animator>(true);
        ASSERT_TRUE(anim);
    }
    float Lean() const {
        float z = engine::math::EulerAngles(rider->FindDeep("Bip001 Spine")->transform().localRotation()).z;
        // Maps the angle to a signed one, so 345 becomes -15 while 15 stays. Without this a lean
        // to the negative side would read as a large positive angle and the comparisons with -10
        // and 10 would fail.
        return z > 180.f ? z - 360.f : z;
    }
};

TEST_F(PackagedRider, TheSpineLeansWithTurnValueOnEveryRiderController) {
    for (const char* controller : {"Animators/Rider/rider_motor", "Animators/Rider/rider_kart",
                                   "Animators/Rider/rider_horse", "Animators/Rider/rider_slide"}) {
        SCOPED_TRACE(controller);
        engine::LogCapture log;
        // The same rider takes each controller in turn, so TurnValue is set back to 0 before the
        // upright pose is measured.
        anim->SetController(resources->Load<engine::AnimatorControllerData>(controller));
        anim->SetFloat("TurnValue", 0.f);
        Frames(2);
        const float straight = Lean();
        EXPECT_NEAR(straight, 0.f, 1.f);
        anim->SetFloat("TurnValue", 1.f);
        Frames(2);
        const float right = Lean();
        anim->SetFloat("TurnValue", -1.f);
        Frames(2);
        const float left = Lean();
        anim->SetFloat("TurnValue", 0.5f);
        Frames(2);
        const float half = Lean();
        // Into the turn: a right turn rolls the spine clockwise about the forward axis, a left one back.
        EXPECT_LT(right, -10.f);
        EXPECT_GT(left, 10.f);
        // The lean must grow in proportion: if a full right turn gives -20 degrees, half a turn
        // must give between -12 and -8.
        EXPECT_NEAR(half, right / 2, 2.f);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << "every clip the controller names is there";
    }
}

TEST_F(PackagedRider, EveryClipLastsAsLongAsTheStateThatPlaysIt) {
    for (const char* path :
         {"Animators/Rider/rider_motor", "Animators/Rider/rider_kart", "Animators/Rider/rider_horse",
          "Animators/Rider/rider_slide", "Animators/Vehicle/horse"}) {
        auto data = resources->Load<engine::AnimatorControllerData>(path);
        ASSERT_TRUE(data) << path;
        auto controller = engine::AnimatorController::FromData(*data);
        // Only the first layer's states are compared.
        for (const engine::AnimatorStateDef& state : controller->layers()[0].states) {
            ASSERT_FALSE(state.motions.empty()) << path << " " << state.name << " plays no clip";
            for (const engine::AnimatorMotion& motion : state.motions) {
                // In a state with a blend parameter only the motion at threshold 0 has to match
                // the state's length; with thresholds -1, 0 and 1 the outer two are skipped.
                if (!state.blendParameter.empty() && motion.threshold != 0.f) continue;  // the leans hold
                // A clip is named as model path, colon, clip name. The last colon splits it, so
                // "Models/a:run" gives the model "Models/a" and the clip "run".
                const size_t colon = motion.clip.rfind(':');
                auto model = resources->Load<engine::Model>(motion.clip.substr(0, colon));
                ASSERT_TRUE(model) << motion.clip;
                const engine::AnimationClip* clip = model->FindClip(motion.clip.substr(colon + 1));
                ASSERT_TRUE(clip) << motion.clip;
                EXPECT_NEAR(clip->length, state.length, 1e-4f)
                    << path << " " << state.name << ": " << motion.clip;
            }
        }
    }
}

TEST_F(PackagedRider, AnAttackSwingsTheArmAndReturnsToDrive) {
    anim->SetController(resources->Load<engine::AnimatorControllerData>("Animators/Rider/rider_motor"));
    Frames(2);
    engine::Node* arm = rider->FindDeep("arm_R");
    ASSERT_TRUE(arm);
    // Taken after two frames on the controller, so it is the animated pose rather than the
    // prefab's, and both angles below are measured from it.
    const engine::Quat rest = arm->transform().localRotation();
    anim->CrossFadeInFixedTime("attack_swing", 0.05f);
    // Well past the 0.05 s cross-fade, so the arm is posed by the attack and not by the blend into
    // it.
    Seconds(0.2);
    EXPECT_GT(glm::degrees(glm::angle(arm->transform().localRotation() * glm::inverse(rest))), 20.f);
    // By now 0.8 s have passed since the attack began. The test asks for no second transition, so
    // the controller itself must have led back to "drive".
    Seconds(0.6);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("drive"));
    EXPECT_LT(glm::degrees(glm::angle(arm->transform().localRotation() * glm::inverse(rest))), 2.f);
}

}  // namespace
