// Animator states that play glTF clips pose the named nodes below the animator, headless: a drive state
// that blends three leans by a float parameter, an attack that fades in and back out, an upper layer by
// its weight, and a clip that is not there leaving the pose alone.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/node.h"
#include "engine/engine_components.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"
#include "engine/resources/text_asset.h"
#include "support/engine_fixture.h"
#include "support/gltf_builder.h"
#include "support/temp_content.h"

using namespace engine;
using testsupport::GltfBuilder;

namespace {

// A rider's bones: "spine" with "arm"; clips lean the spine 30 degrees about z either way, hold it
// straight, and swing the arm a quarter round about x over 0.5 s. Written right-handed as glTF is, so
// in our left-handed world "lean_left" (+30 about z in the file) leans -30.
std::string RiderClips() {
    // Nodes are numbered in the order they are added: pelvis 0, spine 1, arm 2. The children lists
    // here and the node numbers given to the clips below rely on that, so a node put in between
    // would shift what they point at.
    GltfBuilder b;
    b.Node({{"name", "pelvis"}, {"children", {1}}});
    b.Node({{"name", "spine"}, {"translation", {0.0, 0.5, 0.0}}, {"children", {2}}});
    b.Node({{"name", "arm"}, {"translation", {0.3, 0.4, 0.0}}});
    b.doc["scenes"] = {{{"nodes", {0}}}};
    // Gives a turn about one axis as x, y, z, w, the order glTF stores. The half angle goes in:
    // quat(90, 0) has h at 45 degrees, so x and w are both about 0.707 and y and z stay 0.
    auto quat = [](float deg, int axis) {
        const float h = glm::radians(deg) / 2;
        std::vector<float> q{0, 0, 0, std::cos(h)};
        q[axis] = std::sin(h);
        return q;
    };
    // Adds an animation with one rotation channel on one node. The keys are flattened because the
    // accessor holds plain floats, four to a key, so times and keys must be equally many. Sampler
    // 0 is right for each clip, as sampler numbers count within their own animation.
    auto clip = [&](const char* name, int node, std::vector<float> times,
                    std::vector<std::vector<float>> keys) {
        std::vector<float> flat;
        for (auto& k : keys)
            flat.insert(flat.end(), k.begin(), k.end());
        int in = b.Floats(times, "SCALAR"), out = b.Floats(flat, "VEC4");
        b.doc["animations"].push_back(
            {{"name", name},
             {"channels", {{{"sampler", 0}, {"target", {{"node", node}, {"path", "rotation"}}}}}},
             {"samplers", {{{"input", in}, {"output", out}}}}});
    };
    clip("lean_left", 1, {0, 1}, {quat(30, 2), quat(30, 2)});
    clip("straight", 1, {0, 1}, {quat(0, 2), quat(0, 2)});
    clip("lean_right", 1, {0, 1}, {quat(-30, 2), quat(-30, 2)});
    clip("swing", 2, {0, 0.5f}, {quat(0, 0), quat(90, 0)});
    // The arm at twice its size, held.
    const int in = b.Floats({0, 1}, "SCALAR"), out = b.Floats({2, 2, 2, 2, 2, 2}, "VEC3");
    // Two keys of three floats, both 2, 2, 2, so the scale is the same at whatever time it is
    // asked. It is the only clip here that keys scale, and it keys nothing else.
    b.doc["animations"].push_back(
        {{"name", "grow"},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "scale"}}}}}},
         {"samplers", {{{"input", in}, {"output", out}}}}});
    return b.Gltf();
}

// A clip is named as model path, colon, clip name. The blend lists its clips by rising TurnValue,
// so 0.5 falls halfway between straight and lean_right. The upper layer's wave plays the same
// swing as the attack and so turns the same arm.
const char* kController = R"({
  "parameters": [{"name": "TurnValue", "type": "Float"}, {"name": "Attack", "type": "Trigger"}],
  "layers": [
    {"name": "Base Layer", "states": [
       {"name": "drive", "length": 1.0, "loop": true,
        "blend": {"parameter": "TurnValue", "clips": [[-1, "Models/rider:lean_left"], [0, "Models/rider:straight"],
                                                       [1, "Models/rider:lean_right"]]}},
       {"name": "attack_swing", "length": 0.5, "clip": "Models/rider:swing"},
       {"name": "grow", "length": 1.0, "loop": true, "clip": "Models/rider:grow"}],
     "transitions": [
       {"from": "drive", "to": "attack_swing", "duration": 0.1, "conditions": [{"parameter": "Attack"}]},
       {"from": "attack_swing", "to": "drive", "exitTime": 1.0, "duration": 0.1}]},
    {"name": "Upper", "weight": 0.5, "states": [{"name": "wave", "length": 0.5, "clip": "Models/rider:swing"}]}
  ]
})";

class AnimatorClips : public testsupport::EngineTest {
protected:
    testsupport::TempContent content;
    Node* rider = nullptr;
    Animator* anim = nullptr;

    // The order matters: Resources must exist before the component types are registered with it,
    // and the model, controller and prefab must be on disk before Instantiate asks for them.
    void SetUp() override {
        auto& res =
            engine.AddSubsystem<Resources>(engine, std::vector<std::filesystem::path>{content.root()});
        RegisterEngineComponents(res);
        content.Write("Models/rider.gltf", RiderClips());
        content.Write("Animators/rider.controller", kController);
        content.Write("Entities/rider.prefab",
                      R"({"model": "Models/rider", "components": [
                          {"type": "Animator", "controller": "Animators/rider"}]})");
        rider = res.Instantiate("Entities/rider");
        ASSERT_TRUE(rider);
        anim = rider->GetComponent<Animator>();
        ASSERT_TRUE(anim);
        // The file gives the upper layer a weight of 0.5, and its wave would then turn the arm in
        // the tests that read the base layer alone. Only the test of the upper layer raises it
        // again.
        anim->SetLayerWeight(1, 0.f);
    }
    float SpineLean() const {
        return math::EulerAngles(rider->FindDeep("spine")->transform().localRotation()).z;
    }
    float ArmSwing() const {
        return math::EulerAngles(rider->FindDeep("arm")->transform().localRotation()).x;
    }
    // Folds an angle from 0 to 360 into the half turn either side of zero, so that a lean of -30
    // read back as 330 compares as -30.
    static float Signed(float deg) { return deg > 180.f ? deg - 360.f : deg; }
};

TEST_F(AnimatorClips, TurnValueLeansTheSpineBetweenItsClips) {
    // The sign is turned over between file and world: lean_right is written as -30 and read as
    // +30. Between two entries the lean is in proportion, so -0.25 gives a quarter of -30, which
    // is -7.5. Past the outermost entries, as at 3 and -3, the end clip holds.
    const std::pair<float, float> cases[] = {{0.f, 0.f},      {1.f, 30.f}, {0.5f, 15.f}, {-1.f, -30.f},
                                             {-0.25f, -7.5f}, {3.f, 30.f}, {-3.f, -30.f}};
    for (auto [turn, lean] : cases) {
        anim->SetFloat("TurnValue", turn);
        Frames(1);
        EXPECT_NEAR(Signed(SpineLean()), lean, 0.05f) << "TurnValue " << turn;
    }
    EXPECT_EQ(rider->FindDeep("spine")->transform().localPosition(), Vec3(0, 0.5f, 0))
        << "what the clips leave out keeps the model's pose";
}

TEST_F(AnimatorClips, AScaleKeyScalesTheBoneAndWinsOverAScaleSetFromOutside) {
    Transform& arm = rider->FindDeep("arm")->transform();
    anim->Play("grow");
    Frames(1);
    EXPECT_EQ(arm.localScale(), Vec3(2.f));
    // lossyScale takes in the parents' scales as well. None of them is scaled here, so it must
    // agree with the local one, which shows that the world side was brought up to date too.
    EXPECT_EQ(arm.lossyScale(), Vec3(2.f));
    // The clip's pose is the same in both frames. An animator that compared it only with the pose
    // it wrote last would find nothing to do and leave the 5 standing.
    arm.SetLocalScale(Vec3(5.f));
    Frames(1);
    EXPECT_EQ(arm.localScale(), Vec3(2.f)) << "the clip's scale again, though the pose held still";
    EXPECT_EQ(arm.lossyScale(), Vec3(2.f));
    // The swing turns the arm but has no scale channel. The 2 left by grow must not linger: what
    // the playing clip does not key comes from the model.
    anim->Play("attack_swing");
    Frames(1);
    EXPECT_EQ(arm.localScale(), Vec3(1.f)) << "a clip that keys the bone but not its scale gives the model's";
    EXPECT_EQ(arm.lossyScale(), Vec3(1.f));
}

TEST_F(AnimatorClips, AnAttackFadesInSwingsAndFadesBackOut) {
    Frames(1);
    EXPECT_NEAR(ArmSwing(), 0.f, 0.01f);
    anim->SetTrigger("Attack");
    Frames(3);  // 0.05 s of a 0.1 s fade into a swing that has reached 0.05 / 0.5 of its turn
    EXPECT_TRUE(anim->IsInTransition(0));
    const float during = Signed(ArmSwing());
    EXPECT_GT(during, 0.5f);
    // After 0.05 s the swing is a tenth of the way to 90 degrees, which is 9, and the fade is half
    // done, so about 4.5 shows. The last 0.5 is slack.
    EXPECT_LT(during, 9.f * 0.5f + 0.5f);
    // About 0.45 s since the trigger: the 0.1 s fade in is over and the 0.5 s swing has not ended,
    // so the arm should show the swing alone. The angle is checked against the reported time, not
    // a fixed one.
    Seconds(0.4);
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_NEAR(Signed(ArmSwing()), 90.f * (anim->GetCurrentAnimatorStateInfo(0).normalizedTime), 2.f);
    Seconds(0.3);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("drive"));
    EXPECT_NEAR(Signed(ArmSwing()), 0.f, 0.01f) << "back to the rest pose once drive has faded in";
}

TEST_F(AnimatorClips, AnUpperLayerLaysItsClipOverByItsWeight) {
    anim->SetLayerWeight(1, 0.5f);
    // The wave does not loop and has reached its last key by now, 90 degrees. Laid at half weight
    // over an arm that drive leaves at rest, it gives 45.
    Seconds(0.5);
    EXPECT_NEAR(Signed(ArmSwing()), 45.f, 0.5f);
    EXPECT_NEAR(Signed(SpineLean()), 0.f, 0.01f) << "the layer leaves the spine to the base layer";
}

TEST_F(AnimatorClips, ABoneItsClipsHoldStillIsNotMarkedMovedEachFrame) {
    // The first frame may still write the pose, so the versions are read after it. Drive goes on
    // running afterwards, but both keys of its clip are equal.
    Frames(1);
    const Transform& spine = rider->FindDeep("spine")->transform();
    const Transform& arm = rider->FindDeep("arm")->transform();
    const uint64_t spineVersion = spine.version(), armVersion = arm.version();
    Frames(3);
    EXPECT_EQ(spine.version(), spineVersion) << "the same pose bit for bit is not set again";
    EXPECT_EQ(arm.version(), armVersion) << "nor are the bone's children marked moved";
    anim->SetFloat("TurnValue", 0.5f);
    Frames(1);
    EXPECT_NE(spine.version(), spineVersion);
    // The arm's own local rotation has not changed. Its version moves because its parent did,
    // which anything that keeps a world pose by version depends on.
    EXPECT_NE(arm.version(), armVersion);
    EXPECT_NEAR(Signed(SpineLean()), 15.f, 0.05f);
}

TEST_F(AnimatorClips, AClipThatIsNotThereLeavesThePoseAndSaysSo) {
    content.Write(
        "Animators/lost.controller",
        R"({"states": [{"name": "drive", "clip": "Models/rider:nope"}, {"name": "b", "clip": "nocolon"}]})");
    auto data = Resources::Of(engine)->Load<AnimatorControllerData>("Animators/lost");
    // Opened after the file is loaded, so the message looked for below has to come from setting
    // the controller or from the frames that play it.
    LogCapture log;
    anim->SetController(data);
    // Set after the controller, as a mark of its own: were the missing clip to count as the rest
    // pose, the 12 degrees would be gone after the frames.
    rider->FindDeep("spine")->transform().SetLocalRotation(math::Euler(0, 0, 12));
    Frames(2);
    EXPECT_NEAR(SpineLean(), 12.f, 0.01f);
    EXPECT_TRUE(log.Contains("Models/rider:nope"));
}

TEST_F(AnimatorClips, ABlendAtItsEndAndTheBaseLayerTurnTheBoneAsGlmsSlerpDoesBitForBit) {
    // Held at time 0, each clip gives its first key; TurnValue 1 mixes straight into lean_right at 1,
    // and the base layer mixes the model's pose into that at 1.
    auto model = Resources::Of(engine)->Load<Model>("Models/rider");
    ASSERT_TRUE(model);
    // The curve keeps x, y, z, w while the Quat constructor takes w first.
    auto first = [&](const char* clip) {
        const Vec4 k = model->FindClip(clip)->curves.at(0).values.at(0);
        return glm::normalize(Quat(k.w, k.x, k.y, k.z));
    };
    // Read before any frame has run, while the spine still has the pose the model gave it.
    const Quat rest = rider->FindDeep("spine")->transform().localRotation();
    // Both slerps are worked out though their factor is 1, and in the animator's order: the blend
    // inside, the layer outside. Simply copying the last key could differ in the lowest bits.
    const Quat want =
        glm::normalize(glm::slerp(rest, glm::slerp(first("straight"), first("lean_right"), 1.f), 1.f));
    // Speed 0 stops the clips but not the posing, so the frame below still writes the bone.
    anim->speed = 0.f;
    anim->SetFloat("TurnValue", 1.f);
    Frames(1);
    const Quat got = rider->FindDeep("spine")->transform().localRotation();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i])) << i;
    EXPECT_NEAR(Signed(SpineLean()), 30.f, 0.05f);
}

}  // namespace
