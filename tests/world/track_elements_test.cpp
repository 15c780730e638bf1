// Track elements on short tracks of packaged templates with real racers on the fixed step: gems taken
// by the player's racer alone, obstacles woken and kept, air blocks that steer rivals and stop nothing,
// decorations launched by mode, the finish line's banner by language, and what stays all race.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/tables/ai_template.h"
#include "data/tables/config_manager.h"
#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "world/hazard_fixture.h"
#include "world/map_element_animated.h"
#include "world/map_element_gem.h"
#include "world/map_element_obstacle.h"
#include "world/map_element_terminal.h"
#include "world/motorcycle_ai.h"
#include "world/path_animation.h"

using namespace hazardtest;

namespace {

// Builds short tracks from element entries, puts racers on them, advances fixed steps and checks
// the elements through ElementAt. SetUp fills the one rider row that rivals are made from and ties
// the gem counter to a static event, while DrivingHost ties the obstacle counter to the racer it
// adds. A test loads its elements first, then places racers, then steps. Tests that park a host
// for each case destroy it before the next load.
class TrackElements : public HazardTest {
public:
    AITemplate row;
    int gems = 0;
    int obstacles = 0;
    engine::EventToken gemToken = 0;

    void SetUp() override {
        HazardTest::SetUp();
        row.key = "test";
        row.motorList = {MotorcycleTemplate::Tem("1001")};
        row.motorLevel = 1;
        row.waitingDistance = 1000.f;
        row.radarCastDistance = 12.f;
        row.speedScale = 0.8f;
        row.idlingScale = 0.5f;
        row.sprintScale = 1.f;
        row.pursuitDistance = 10.f;
        row.pursuitWidth = 4.f;
        // The event is static and outlives the fixture while the callback holds this, so TearDown
        // has to give the token back; otherwise a gem taken in a later test would call into a
        // destroyed object.
        gemToken = MapElementGem::onHostGetted.Subscribe([this] { ++gems; });
    }
    void TearDown() override {
        MapElementGem::onHostGetted.Unsubscribe(gemToken);
        HazardTest::TearDown();
    }

    MotorcycleHost* DrivingHost(float x, float z) {
        MotorcycleHost* host = AddRacer("1001", 1, x, z);
        if (!host) return nullptr;
        host->onHitObstacle.Subscribe([this] { ++obstacles; });
        Start(host);
        host->drive = true;
        return host;
    }
    // Unlike DrivingHost it neither calls Start nor sets drive, so the caller decides when the
    // rival sets off. Returns null if Create does.
    MotorcycleAI* DrivingRival(float x, float z) {
        MotorcycleAI* rival = MotorcycleAI::Create(map, &row);
        if (!rival) return nullptr;
        rival->transform().SetPosition({x, 0.f, z});
        rival->targetX = x;
        return rival;
    }
};

TEST_F(TrackElements, TheHostTakesAGemOnceAndARivalNever) {
    ASSERT_TRUE(LoadElements({Element("Treasure/gem", R"("px": -2.0, "py": 0.8, "pz": 30.0)"),
                              Element("Treasure/gem", R"("px": 2.0, "py": 0.8, "pz": 30.0)")}));
    MotorcycleAI* rival = DrivingRival(-2.f, 5.f);
    ASSERT_NE(rival, nullptr);
    MotorcycleHost* host = DrivingHost(2.f, 5.f);
    ASSERT_NE(host, nullptr);
    rival->drive = true;
    auto* rivals = ElementAt<MapElementGem>(0);
    auto* hosts = ElementAt<MapElementGem>(1);
    ASSERT_TRUE(rivals && hosts);
    float rivalXAtGem = 0.f;
    // Ends when both racers are past z = 40, ten beyond the gems, or after 400 steps. At 0.02 s a
    // step that is 8 s, so a racer that gets stuck fails the asserts below instead of hanging the
    // test.
    for (int i = 0;
         i < 400 && (host->transform().position().z < 40.f || rival->transform().position().z < 40.f); ++i) {
        Steps(1);
        // Keeps the last x read before the gem's z = 30. Without it an untouched gem could just
        // mean that the rival passed beside it.
        if (rival->transform().position().z < 30.f) rivalXAtGem = rival->transform().position().x;
    }
    ASSERT_GT(host->transform().position().z, 40.f);
    ASSERT_GT(rival->transform().position().z, 40.f);
    ASSERT_NEAR(rivalXAtGem, -2.f, 0.4f) << "the rival drove through its gem";
    EXPECT_EQ(gems, 1);
    EXPECT_FALSE(hosts->isRunning);
    EXPECT_FALSE(hosts->GetComponent<engine::Collider>()->enabled());
    EXPECT_TRUE(rivals->isRunning) << "a rival leaves it untouched";
    EXPECT_TRUE(rivals->GetComponent<engine::Collider>()->enabled());
    EXPECT_TRUE(hosts->node()->parent()->Find("Explode")) << "the burst stays where the gem was";

    // Driving back through it gives nothing more.
    host->transform().SetPosition({2.f, 0.f, 25.f});
    // The gem is 5 ahead of the new position, so 1.5 s reaches it at any average speed above about
    // 3.4.
    StepSeconds(1.5);
    EXPECT_EQ(gems, 1);
}

TEST_F(TrackElements, AGemSpinsAndBobsUntilTakenThenRisesAndStaysRaised) {
    ASSERT_TRUE(LoadElements({Element("Treasure/gem", R"("px": 0.0, "py": 0.8, "pz": 10.0)")}));
    ParkHost(0.f, 0.f);
    auto* gem = ElementAt<MapElementGem>(0);
    ASSERT_TRUE(gem && gem->isRunning);
    const float y0 = gem->transform().localPosition().y;
    StepSeconds(0.5);
    EXPECT_NEAR(gem->transform().localPosition().y - y0, 0.3f, 0.02f);
    const float a0 = gem->transform().localEulerAngles().y;
    Steps(10);
    // Ten steps of 0.02 s are 0.2 s, a fifth of a turn. Adding 360 before fmod handles the wrap:
    // 350 to 62 gives -288 + 360 = 72, and without a wrap 10 to 82 gives 432, which fmod brings
    // back to 72.
    EXPECT_NEAR(std::fmod(gem->transform().localEulerAngles().y - a0 + 360.f, 360.f), 72.f, 1.f)
        << "a turn a second";

    // Taken half way up a bob: 1 above where it was, and still there later.
    gem->OnTriggerEnter(map->host()->mainRigidbody->node()->GetComponentInChildren<engine::Collider>());
    ASSERT_EQ(gems, 1);
    // Read after the take and before any step, so both later checks measure from the height where
    // the rise starts.
    const float yTaken = gem->transform().localPosition().y;
    const float spin = gem->transform().localEulerAngles().y;
    StepSeconds(0.3);
    EXPECT_NEAR(gem->transform().localPosition().y, yTaken + 1.f, 1e-3f);
    StepSeconds(2.0);
    EXPECT_NEAR(gem->transform().localPosition().y, yTaken + 1.f, 1e-3f)
        << "no bob after its tweens were cancelled";
    EXPECT_NEAR(gem->transform().localEulerAngles().y, spin, 1e-3f) << "no spin either";
}

// The host is moved, not driven: behind = 176 puts it at 20 + 176 = 196. The first two cases
// bracket the obstacle's limit between 170 and 176. The ribbon is already gone at 26, while the
// slow zone and the decoration are still there at 370.
TEST_F(TrackElements, WhatStaysBehindThePlayerAndWhatGoes) {
    struct Case {
        const char* name;
        std::string element;
        float behind;  // how far the player is past it
        bool stays;
    };
    const Case cases[] = {
        {"an obstacle 170 behind", Element("Obstacle/barrel", R"("px": 3.0, "pz": 20.0)"), 170.f, true},
        {"an obstacle 176 behind", Element("Obstacle/barrel", R"("px": 3.0, "pz": 20.0)"), 176.f, false},
        {"a ribbon 26 behind", Element("Accelerator/ribbon", R"("px": 3.0, "pz": 20.0)"), 26.f, false},
        {"a slow zone all race", Element("SlowZone/mud", R"("px": 3.0, "pz": 20.0)"), 370.f, true},
        {"a decoration all race",
         Element("Animated/blimp", R"("px": 12.0, "py": 12.0, "pz": 20.0, "rx": 0, "ry": 90, "rz": 0)"),
         370.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadElements({c.element}));
        MotorcycleHost* host = ParkHost(-3.f, 0.f);
        ASSERT_TRUE(host);
        auto* element = ElementAt<MapElement>(0);
        // The element must be running first, or the check below would say nothing about how a
        // woken one is kept or removed.
        ASSERT_TRUE(element && element->isRunning);
        host->transform().SetPosition({-3.f, 0.f, 20.f + c.behind});
        Steps(3);
        // The list keeps its slot when the element goes, so index 0 stays valid and the entry
        // reads as false.
        EXPECT_EQ(static_cast<bool>(map->mapElements()[0]), c.stays);
        engine.DestroyImmediate(host->node());
    }
}

TEST_F(TrackElements, AWokenObstacleFallsFreeAndIsSolid) {
    ASSERT_TRUE(LoadElements({Element("Obstacle/barrel", R"("px": 0.0, "pz": 10.0)"),
                              Element("Obstacle/crate", R"("px": 2.0, "pz": 100.0)")}));
    ParkHost(-3.f, 0.f);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* obstacle = ElementAt<MapElementObstacle>(i);
        ASSERT_TRUE(obstacle);
        // The host waits at z = 0, so the barrel 10 ahead is near enough to be woken and the crate
        // at 100 is not.
        const bool woken = i == 0;
        EXPECT_EQ(obstacle->isRunning, woken);
        std::vector<engine::Rigidbody*> bodies;
        obstacle->node()->GetComponentsInChildren(bodies);
        ASSERT_FALSE(bodies.empty());
        // An obstacle may have several bodies, and all must agree. A kinematic body ignores
        // gravity and pushes, which holds a sleeping obstacle in place.
        for (auto* b : bodies)
            EXPECT_EQ(b->isKinematic(), !woken);
        std::vector<engine::Collider*> colliders;
        obstacle->node()->GetComponentsInChildren(colliders);
        ASSERT_FALSE(colliders.empty());
        // Holds for the sleeping crate too: waking changes the bodies, not whether the colliders
        // are solid.
        for (auto* col : colliders)
            EXPECT_FALSE(col->isTrigger());
    }
}

TEST_F(TrackElements, AirBlocksTurnRivalsAsideAndStopNothing) {
    const std::string block =
        Element("AirBlock/block", R"("px": 2.0, "pz": 45.0, "sx": 1.5, "sy": 2.0, "sz": 2.0)");
    ASSERT_TRUE(LoadElements({block}));
    MotorcycleAI* rival = DrivingRival(2.f, 5.f);
    ASSERT_NE(rival, nullptr);
    Start(rival);
    rival->drive = true;  // no player's racer: nothing paces it
    float xAtBlock = 2.f;
    // After the loop xAtBlock is the x of the first step at z = 46 or beyond, which is the block's
    // centre at 45 plus half of its depth scale of 2. The 500 steps are 10 s.
    for (int i = 0; i < 500 && rival->transform().position().z < 46.f; ++i) {
        Steps(1);
        xAtBlock = rival->transform().position().x;
    }
    ASSERT_GT(rival->transform().position().z, 46.f) << "the rival never reached the block";
    // 0.75 is half of the width scale sx = 1.5, so a rival that only drifts a little in its lane
    // does not pass.
    EXPECT_GT(std::fabs(xAtBlock - 2.f), 0.75f) << "the rival went round it";
    // Removed before the second half, so the host meets the block with no rival in its way.
    engine.DestroyImmediate(rival->node());

    ASSERT_TRUE(LoadElements({block}));
    MotorcycleHost* host = DrivingHost(2.f, 5.f);
    ASSERT_NE(host, nullptr);
    for (int i = 0; i < 500 && host->transform().position().z < 46.f; ++i) {
        Steps(1);
        xAtBlock = host->transform().position().x;
    }
    ASSERT_GT(host->transform().position().z, 46.f);
    EXPECT_NEAR(xAtBlock, 2.f, 0.3f) << "the host drove straight through";
    EXPECT_GT(Velocity(host).z, 8.f) << "and was not stopped";
    EXPECT_EQ(obstacles, 0) << "a trigger is no obstacle hit";
}

TEST_F(TrackElements, DecorationsStartByTheirMode) {
    const std::string A = "Entities/MapElement/Animated/";
    // Each variant is the packaged blimp with one field changed. It has to be written before
    // LoadElements can name it.
    WriteVariant(A + "blimp", A + "blimp_now", {{"launchMode", "immediate"}});
    WriteVariant(A + "blimp", A + "blimp_never", {{"launchMode", "none"}});
    engine::Node* cameraNode = engine.CreateNode("camera");
    cameraNode->SetTag("MainCamera");
    cameraNode->AddComponent<engine::Camera>();
    cameraNode->transform().SetPosition({0.f, 3.f, -5.f});
    const std::string at = R"("px": 12.0, "py": 12.0, "pz": 20.0, "rx": 0, "ry": 90, "rz": 0)";
    struct Case {
        const char* name;
        bool playsBeforeCameraPasses, playsAfter;
    };
    // The packaged blimp must still be idle after 2.5 s with the camera short of it at z = -5, and
    // play once the camera stands at 21, past its z = 20. The other two ignore the camera.
    const Case cases[] = {{"blimp_now", true, true}, {"blimp", false, true}, {"blimp_never", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadElements({Element(std::string("Animated/") + c.name, at)}));
        MotorcycleHost* host = ParkHost(0.f, 0.f);
        ASSERT_TRUE(host);
        auto* blimp = ElementAt<MapElementAnimated>(0);
        ASSERT_TRUE(blimp && blimp->isRunning && blimp->mRootNode);
        auto* path = blimp->mRootNode->GetComponentInChildren<PathAnimation>(true);
        ASSERT_TRUE(path);
        // The case before left the camera at z = 21, beyond the decoration, so it has to go back
        // before the first wait.
        cameraNode->transform().SetPosition({0.f, 3.f, -5.f});
        StepSeconds(2.5);
        EXPECT_EQ(path->isPlaying(), c.playsBeforeCameraPasses);
        cameraNode->transform().SetPosition({0.f, 3.f, 21.f});
        StepSeconds(1.1);
        EXPECT_EQ(path->isPlaying(), c.playsAfter);
        if (c.playsAfter) {
            const engine::Vec3 before = blimp->mRootNode->transform().localPosition();
            StepSeconds(1.0);
            // Playing alone would not prove movement, so the position is compared over a further
            // second.
            EXPECT_GT(glm::length(blimp->mRootNode->transform().localPosition() - before), 0.05f)
                << "it moves";
            EXPECT_TRUE(blimp->mRootNode->activeSelf());
        }
        engine.DestroyImmediate(host->node());
    }
}

TEST_F(TrackElements, TheFinishLineShowsTheBannerOfThePlayersLanguage) {
    struct Case {
        const char* language;
        const char* texture;  // what "@110001" names in that language
    };
    const Case cases[] = {{"english", "Textures/Finish/finish_banner_en"},
                          {"chinesesimplified", "Textures/Finish/finish_banner_zh"},
                          {"farsi", "Textures/Finish/finish_banner_fa"}};
    // The checks go by path, so the pixels do not matter, but each file has to be a real image:
    // the next test shows that one which is not leaves the finish line without a texture.
    for (const Case& c : cases)
        content.WriteImage(std::string(c.texture) + ".png", 2, 1, [](int, int) { return 0xFF0000FFu; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The order matters: the reset drops the case before, and the provider must be in place
        // when Initialize runs. The provider holds its own copy of the language text.
        ConfigManager::ResetForTests();
        ConfigManager::SetSystemLanguageProvider([l = std::string(c.language)] { return l; });
        ConfigManager::Initialize();
        ASSERT_TRUE(LoadElements({Element("Terminal/finish", R"("px": 0.0, "pz": 300.0)")}));
        auto* finish = ElementAt<MapElementTerminal>(0);
        ASSERT_TRUE(finish);
        auto* renderer = finish->GetComponent<engine::MeshRenderer>();
        // The banner must sit on a material of the renderer's own, as a change to a shared one
        // would reach its other users.
        ASSERT_TRUE(renderer && renderer->hasOwnMaterial());
        auto texture = renderer->material().GetTexture("_MainTex");
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->path(), c.texture);
        EXPECT_EQ(renderer->material().mainTexture(), c.texture);

        // Read as the rider reads it, coming along +z with +x on its right: on the face that looks up,
        // the banner's lower-left corner (uv 0, 0) lies nearest on the left and its upper right farthest
        // on the right; either the other way round is a mirror.
        const engine::Mesh* mesh = renderer->mesh();
        ASSERT_TRUE(mesh);
        const engine::Material& m = renderer->material();
        engine::Vec3 nearLeft(1e9f), farRight(-1e9f);
        engine::Vec2 nearLeftUv(0.f), farRightUv(0.f);
        for (size_t i = 0; i < mesh->vertices().size(); ++i) {
            // Keeps the faces that look up, as a unit normal with y of 0.5 leans 60 degrees from
            // straight up. Sides and underside could offer other uvs at the same corners.
            if (mesh->normals()[i].y < 0.5f) continue;
            const engine::Vec3 p = finish->transform().TransformPoint(mesh->vertices()[i]);
            // The material's scale and offset count too, since they can mirror the image: scale -1
            // with offset 1 turns u = 0 into 1.
            const engine::Vec2 uv = mesh->uv()[i] * m.mainTextureScale() + m.mainTextureOffset();
            // On a flat rectangle across the track, x + z is lowest at the near left corner and
            // highest at the far right. With x from -4 to 4 and z from 300 to 301, for instance,
            // the corners give 296, 297, 304 and 305. The comma keeps both assignments under the
            // one if.
            if (p.x + p.z < nearLeft.x + nearLeft.z) nearLeft = p, nearLeftUv = uv;
            if (p.x + p.z > farRight.x + farRight.z) farRight = p, farRightUv = uv;
        }
        EXPECT_NEAR(nearLeftUv.x, 0.f, 1e-5f);
        EXPECT_NEAR(nearLeftUv.y, 0.f, 1e-5f);
        EXPECT_NEAR(farRightUv.x, 1.f, 1e-5f);
        EXPECT_NEAR(farRightUv.y, 1.f, 1e-5f);
    }
}

TEST_F(TrackElements, AFinishLineWhoseBannerIsNoTextureStaysBareAndOneNotLocalisedKeepsItsOwn) {
    const std::string T = "Entities/MapElement/Terminal/";
    WriteVariant(T + "finish", T + "finish_plain", {{"needLocalize", false}});
    // What "@110001" names in English is no image here.
    content.Write("Textures/Finish/finish_banner_en.png", "not an image");
    ASSERT_TRUE(LoadElements({Element("Terminal/finish", R"("px": 0.0, "pz": 300.0)"),
                              Element("Terminal/finish_plain", R"("px": 0.0, "pz": 310.0)")}));
    // A banner that cannot be read does not refuse the track: the load above succeeds and only
    // this texture is missing.
    auto* bare = ElementAt<MapElementTerminal>(0)->GetComponent<engine::MeshRenderer>();
    EXPECT_FALSE(bare->material().GetTexture("_MainTex"));
    EXPECT_EQ(bare->material().mainTexture(), "");
    auto* plain = ElementAt<MapElementTerminal>(1)->GetComponent<engine::MeshRenderer>();
    EXPECT_FALSE(plain->hasOwnMaterial()) << "left as the template made it";
    // One past the finish line at 300. The one at 310 would give 311, so it does not move the end
    // of the race.
    EXPECT_EQ(map->length, 301.f);
}

}  // namespace
