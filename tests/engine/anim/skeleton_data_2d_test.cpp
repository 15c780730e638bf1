// Drawn 2D skeletal animations: the pose at set times (keys blend linearly and hold at the ends,
// attachments and draw order step, children follow their bones), skins by name, the completion event
// on unscaled time while the game is frozen, and bad skeleton files that load what they can.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/skeletal_animation_2d.h"
#include "engine/anim/skeleton_data_2d.h"
#include "engine/core/log.h"
#include "engine/resources/sprite_atlas.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Builds skeletons from JSON text over a small atlas whose sprite names the slots and skins refer
// to, and compares what they pose with values worked out by hand. The first tests call the data
// directly: BoneTransforms gives a matrix for each bone, Pose gives the parts to draw, back first.
// The last one plays the same skeleton through the component on an engine, where frames supply the
// time and GetPose returns the parts.
std::shared_ptr<SpriteAtlas> Atlas() {
    auto tex = std::make_shared<Texture>(64, 64, std::vector<uint8_t>(64 * 64 * 4, 255));
    auto atlas = std::make_shared<SpriteAtlas>(tex);
    for (const char* name : {"arm", "hand", "ring", "word_en", "word_zh"})
        atlas->AddSprite(std::make_shared<Sprite>(name, tex, IntRect{0, 0, 8, 8}));
    return atlas;
}

// An arm that swings a hand, a ring that fades in and moves in front, and a word per skin.
const char* kSkeleton = R"({
  "bones": [{"name": "root"},
            {"name": "arm", "parent": "root", "position": [10, 0]},
            {"name": "hand", "parent": "arm", "position": [20, 0]},
            {"name": "ring", "parent": "root"}],
  "slots": [{"name": "ring", "bone": "ring", "attachment": "ring", "color": [1, 1, 1, 0]},
            {"name": "arm", "bone": "arm", "attachment": "arm"},
            {"name": "hand", "bone": "hand", "attachment": "hand"},
            {"name": "word", "bone": "root", "attachment": "word"}],
  "skins": {"default": {"word": "word_en"}, "zh": {"word": "word_zh"}},
  "animations": {
    "swing": {"bones": {"arm": {"rotation": [[0, 0], [1, 90]], "position": [[0, 0, 0], [1, 0, 10]]},
                        "hand": {"scale": [[0.5, 1, 1], [1, 2, 3]]}},
              "slots": {"ring": {"color": [[0, [1, 1, 1, 0]], [0.5, [1, 0, 0, 1]]],
                                 "attachment": [[0.75, null]]}},
              "drawOrder": [[0.5, ["arm", "hand", "ring"]]]},
    "still": {"length": 2}
  }
})";

// The text has to be well-formed JSON, since parse throws on bad syntax; the faults under test are
// in the content. The result is null when the skeleton cannot be loaded at all, as with no bones.
std::shared_ptr<SkeletonData2D> Load(const char* text = kSkeleton) {
    return SkeletonData2D::FromJson(nlohmann::json::parse(text), "test.json", Atlas());
}

// glm stores columns, so m[3] is the translation; z and w are dropped.
Vec2 Origin(const Mat4& m) {
    return Vec2(m[3]);
}

TEST(SkeletonPose, BonesSlotsAndDrawOrderAtSetTimes) {
    auto data = Load();
    ASSERT_TRUE(data);
    const auto* swing = data->FindAnimation("swing");
    ASSERT_TRUE(swing);
    // The latest key of "swing" is at 1, while "still" has no keys and states its 2 s.
    EXPECT_FLOAT_EQ(swing->length, 1.f) << "without a length, its last key's time";
    EXPECT_FLOAT_EQ(data->FindAnimation("still")->length, 2.f);
    struct Case {
        float time;
        Vec2 hand;                       // the hand bone's origin
        float handScaleX;                // its x axis's length
        float ringAlpha;                 // the ring slot's colour
        std::vector<std::string> order;  // the sprites drawn, back first
    };
    // The sine and cosine of 45 degrees, so the hand at 0.5 s is expected near (24.14, 19.14).
    const float r = std::sqrt(0.5f);
    // Position keys add to the bone's own position: at 1 s the arm is at (10, 0) + (0, 10), turned
    // 90 degrees, which puts the hand 20 above it at (10, 30). The hand's scale holds at 1 until
    // its first key at 0.5 and is 1.5 half way to the next. The ring goes when its attachment
    // turns null at 0.75, and "word", which the draw order does not list, stays last. The row at 5
    // s repeats the one at 1 s because the last keys hold.
    const Case cases[] = {
        {0.f, {30, 0}, 1.f, 0.f, {"ring", "arm", "hand", "word_en"}},
        // Half way the arm has turned 45 degrees and moved up 5; the hand hangs 20 along it.
        {0.5f, {10 + 20 * r, 5 + 20 * r}, 1.f, 1.f, {"arm", "hand", "ring", "word_en"}},
        {0.75f,
         {10 + 20 * std::cos(67.5f * math::kDeg2Rad), 7.5f + 20 * std::sin(67.5f * math::kDeg2Rad)},
         1.5f,
         1.f,
         {"arm", "hand", "word_en"}},
        {1.f, {10, 30}, 2.f, 1.f, {"arm", "hand", "word_en"}},
        {5.f, {10, 30}, 2.f, 1.f, {"arm", "hand", "word_en"}},
    };
    std::vector<Mat4> bones;
    std::vector<SkeletonData2D::Part> parts;
    for (const Case& c : cases) {
        // The hand's matrix already includes its parents, so its origin shows the arm's turn and
        // move as well.
        data->BoneTransforms(swing, c.time, bones);
        const Mat4& hand = bones[size_t(data->FindBone("hand"))];
        EXPECT_NEAR(Origin(hand).x, c.hand.x, 1e-4f) << c.time;
        EXPECT_NEAR(Origin(hand).y, c.hand.y, 1e-4f) << c.time;
        // Turning does not change the length of the x column, and the arm is not scaled, so this
        // is the hand's own scale.
        EXPECT_NEAR(glm::length(Vec3(hand[0])), c.handScaleX, 1e-4f) << c.time;
        // The vector is used again for each case, so Pose has to replace what it held; parts left
        // over would show up in the drawn order.
        data->Pose(swing, c.time, "", parts);
        std::vector<std::string> drawn;
        for (const auto& p : parts) {
            drawn.push_back(p.sprite->name());
            // The alpha is compared only while the ring is drawn; in the later rows its value is
            // not looked at.
            if (p.sprite->name() == "ring") {
                EXPECT_NEAR(p.color.a, c.ringAlpha, 1e-5f) << c.time;
            }
        }
        EXPECT_EQ(drawn, c.order) << c.time;
    }
    data->Pose(swing, 0.25f, "", parts);
    // Half way from clear white to solid red. The ring is still the first part, as the draw order
    // changes only at 0.5.
    EXPECT_EQ(parts[0].color, Color(1, 0.5f, 0.5f, 0.5f)) << "colours blend by channel";
    // With no animation the bones and slots stand as the skeleton defines them, and the word's
    // slot is the last one, hence back().
    data->Pose(nullptr, 0.f, "zh", parts);
    EXPECT_EQ(parts.back().sprite->name(), "word_zh") << "the skin names the word's sprite";
    data->Pose(nullptr, 0.f, "nope", parts);
    EXPECT_EQ(parts.back().sprite->name(), "word_en") << "an unknown skin shows the default one's";
}

TEST(SkeletonPose, BadEntriesAreLoggedAndLeftOut) {
    LogCapture log;
    struct Case {
        const char* name;
        const char* json;
        bool loads;
        const char* logged;
    };
    // Only the missing bone list makes the load fail; every other row loses its bad entry and
    // still loads. In the second row the parent does exist but is listed after its child, which is
    // not allowed.
    const Case cases[] = {
        {"no bones", R"({"slots": []})", false, "list of \"bones\""},
        {"a parent below the bone", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", true,
         "not a bone above it"},
        {"a slot on no bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})", true,
         "needs a name and a bone"},
        {"a key before time 0",
         R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotation": [[-1, 5], [1, 9]]}}}}})",
         true, "is not [time >= 0, value]"},
        {"a skin naming no sprite", R"({"bones": [{"name": "a"}], "skins": {"s": {"a": "nothing"}}})", true,
         "no sprite of the atlas"},
        {"a draw order naming no slot",
         R"({"bones": [{"name": "a"}], "animations": {"x": {"drawOrder": [[0, ["nobody"]]]}}})", true,
         "drawOrder"},
    };
    for (const Case& c : cases) {
        // Without this a message logged for an earlier row could satisfy a later one.
        log.Clear();
        auto data = Load(c.json);
        EXPECT_EQ(data != nullptr, c.loads) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name;
    }
    // The same text loads elsewhere with an atlas, so the null atlas alone makes this fail.
    EXPECT_FALSE(SkeletonData2D::FromJson(nlohmann::json::parse(kSkeleton), "test.json", nullptr))
        << "without its atlas";
}

class SkeletalDrawn : public testsupport::EngineTest {};

TEST_F(SkeletalDrawn, PosesFollowUnscaledTimeAndCompleteWhileTheGameIsFrozen) {
    Node* n = engine.CreateNode("finger");
    n->SetActive(false);
    auto* s = n->AddComponent<SkeletalAnimation2D>();
    // The component takes its skins from the skeleton, so unlike the timing tests there is no
    // SetSkins or SetAnimations here.
    s->SetSkeleton(Load());
    s->startingAnimation = "swing";
    s->startingLoop = false;
    std::vector<std::string> ends;
    s->onComplete.Subscribe([&](const std::string& a) { ends.push_back(a); });
    n->SetActive(true);
    EXPECT_FALSE(s->raycastTarget) << "a hint over a button lets the tap through";
    EXPECT_EQ(s->skins(), (std::vector<std::string>{"default", "zh"}));
    EXPECT_EQ(s->skin(), "default");

    engine.time().SetTimeScale(0.f);
    std::vector<SkeletonData2D::Part> parts;
    // Half a second in, the draw order has just stepped and the ring still has its attachment:
    // four parts, the arm first.
    Frames(2, 0.25);
    s->GetPose(parts);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].sprite->name(), "arm") << "half way, frozen game or not";
    EXPECT_TRUE(ends.empty());
    Frames(2, 0.25);
    EXPECT_EQ(ends, std::vector<std::string>{"swing"}) << "the end of its one pass";
    EXPECT_FALSE(s->isPlaying());
    // A further second after the end must neither report the pass again nor move the pose.
    Frames(4, 0.25);
    EXPECT_EQ(ends.size(), 1u);
    s->GetPose(parts);
    // With the ring gone the parts are arm, hand and word, so index 1 is the hand, 30 up as at 1
    // s.
    EXPECT_NEAR(Origin(parts[1].transform).y, 30.f, 1e-4f) << "it holds its last pose";

    // Its own time scale at 0 stops it, unlike the game's.
    s->timeScale = 0.f;
    // Starting again puts the time back to 0. Eight quarters would be two passes of the loop if
    // its clock ran.
    s->SetAnimation("swing", true);
    Frames(8, 0.25);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_FLOAT_EQ(s->time(), 0.f);

    EXPECT_TRUE(s->SetSkin("zh"));
    s->GetPose(parts);
    // At time 0 the word is drawn last, so back() is the part that the skin changes.
    EXPECT_EQ(parts.back().sprite->name(), "word_zh");
}

}  // namespace
