// What each kind reads from its entry and writes back, the platform's rocket, the map's writer (its
// order and its angles) and the segment measures.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/mathx.h"
#include "engine/physics/collider.h"
#include "engine/render/render_system.h"
#include "engine/resources/texture.h"
#include "world/game_world_utils.h"
#include "world/map_element_animated.h"
#include "world/map_element_jumping_platform.h"
#include "world/map_element_vehicle.h"
#include "world/rocket.h"
#include "world/world_fixture.h"

namespace {

using worldtest::WorldTest;

// at() throws for an index past the end, so a track that loaded too few elements fails the test
// instead of reading beyond the list. The pointer is only lent to the caller.
MapElement* At(GameWorldMap* map, size_t i) {
    return map->mapElements().at(i).get();
}

// One element of each of seven kinds stands at z 1 to 7, so the element at index i is expected at
// z i + 1. The map is loaded but never played, which is why none of them may be running.
TEST_F(WorldTest, EachKindReadsItsKeys) {
    ASSERT_TRUE(Load(Track(
        {Segment(0)},
        {Element("Vehicle/car", "1.0", R"(, "ry": 90)"), Element("Walker/walker", "2.0", R"(, "ry": 180)"),
         Element("AirBlock/block", "3.0", R"(, "sx": 2.0, "sy": 3.0, "sz": 4.0)"),
         Element("Treasure/gem", "4.0", R"(, "py": 1.5)"), Element("Obstacle/barrel", "5.0"),
         Element("SlowZone/mud", "6.0"),
         Element("Animated/blimp", "7.0", R"(, "py": 8.0, "rx": 10, "ry": 20, "rz": 30)")})));
    struct Case {
        MapElementType type;
        engine::Vec3 position;
        float refz;
    };
    // The rows follow the order of the entries above. The expected refz is the element's own z for
    // the first four, 150 beyond it for the obstacle (5 gives 155) and a fixed 999999 for the slow
    // zone and the animated one, which stand at 6 and 7.
    const Case cases[] = {
        {MapElementType::Vehicle, {0, 0, 1}, 1.f},       {MapElementType::Walker, {0, 0, 2}, 2.f},
        {MapElementType::AirBlock, {0, 0, 3}, 3.f},      {MapElementType::Gem, {0, 1.5f, 4}, 4.f},
        {MapElementType::Obstacle, {0, 0, 5}, 155.f},    {MapElementType::SlowZone, {0, 0, 6}, 999999.f},
        {MapElementType::Animated, {0, 8, 7}, 999999.f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        MapElement* e = At(map, i);
        EXPECT_EQ(e->type(), cases[i].type);
        EXPECT_EQ(e->transform().localPosition(), cases[i].position);
        EXPECT_FLOAT_EQ(e->refz(), cases[i].refz);
        EXPECT_FALSE(e->isRunning);
    }
    // The transform's angle is compared with a tolerance because it comes back through a
    // quaternion; mInitEulerAngles must hold the numbers exactly as the entry wrote them.
    EXPECT_NEAR(At(map, 0)->transform().localEulerAngles().y, 90.f, 1e-3f);
    EXPECT_EQ(static_cast<MapElementVehicle*>(At(map, 0))->mInitEulerAngles, engine::Vec3(0, 90, 0));
    // The keys sx, sy and sz become the node's scale, each on its own axis.
    EXPECT_EQ(At(map, 2)->transform().localScale(), engine::Vec3(2, 3, 4));
    EXPECT_EQ(At(map, 2)->node()->layer(), 18);
    EXPECT_TRUE(At(map, 2)->GetComponent<engine::Collider>()->isTrigger());
    EXPECT_EQ(At(map, 3)->node()->layer(), 12);
    EXPECT_TRUE(At(map, 3)->GetComponent<engine::Collider>()->isTrigger());
    // The cast is unchecked and relies on entry 6 being the Animated one.
    auto* blimp = static_cast<MapElementAnimated*>(At(map, 6));
    EXPECT_NEAR(blimp->transform().localEulerAngles().x, 10.f, 1e-3f);
    EXPECT_NEAR(blimp->transform().localEulerAngles().z, 30.f, 1e-3f);
    ASSERT_TRUE(blimp->mRootNode);
    EXPECT_FALSE(blimp->mRootNode->activeSelf()) << "kept at initialVisible (false)";
}

TEST_F(WorldTest, AWalkerIsRemovedByWhereItsPelvisIs) {
    ASSERT_TRUE(Load(Track({Segment(0)}, {Element("Walker/walker", "10.0", R"(, "ry": 0)")})));
    MapElement* walker = At(map, 0);
    // The bone is moved to z 42 while the walker's entry says 10. A refz taken from the entry or
    // remembered from the load would still give 10, so it has to be read from the pelvis at the
    // time of asking.
    walker->node()->FindDeep("Bip001 Pelvis")->transform().SetPosition({3.f, 0.f, 42.f});
    EXPECT_FLOAT_EQ(walker->refz(), 42.f);
}

// Three platforms tell the two conditions apart: a mount at z 10, near enough to wake; no mount at
// z 20, which wakes but has nothing to carry; and a mount at z 200, too far off to wake.
TEST_F(WorldTest, APlatformCarriesARocketOnlyOnceWokenAndOnlyWithAMount) {
    ASSERT_TRUE(Load(Track({Segment(-40), Segment(0)},
                           {Element("Accelerator/ramp_rocket", "10.0"), Element("Accelerator/ramp", "20.0"),
                            Element("Accelerator/ramp_rocket", "200.0")})));
    auto platform = [&](size_t i) { return static_cast<MapElementJumpingPlatform*>(At(map, i)); };
    AddHost(0.f);
    map->Play();
    // Elements wake one a frame, so the two near platforms need more than a single frame.
    Frames(3);
    ASSERT_TRUE(platform(0)->isRunning);
    ASSERT_TRUE(platform(0)->rocket);
    EXPECT_EQ(platform(0)->rocket->node()->name(), "weaponRocket");
    ASSERT_TRUE(platform(0)->rocket->warHead);
    EXPECT_EQ(platform(0)->rocket->warHead->name(), "warhead");
    EXPECT_TRUE(platform(1)->isRunning);
    EXPECT_FALSE(platform(1)->rocket) << "no \"weaponRocket\" child";
    EXPECT_FALSE(platform(2)->isRunning);
    EXPECT_FALSE(platform(2)->rocket) << "never woken";
    // The mount's node is there from the load on, but its Rocket component is added only when the
    // platform wakes.
    EXPECT_EQ(platform(2)->node()->Find("weaponRocket")->GetComponent<Rocket>(), nullptr);
}

TEST_F(WorldTest, ARocketSpinsAndBobsUnderItsLightBeam) {
    ASSERT_TRUE(Load(Track({Segment(-40), Segment(0)}, {Element("Accelerator/ramp_rocket", "10.0")})));
    AddHost(0.f);
    map->Play();
    // One frame is enough to wake the only element, and it leaves the rocket close to its starting
    // height for y0 below.
    Frames(1);
    Rocket* rocket = static_cast<MapElementJumpingPlatform*>(At(map, 0))->rocket.get();
    ASSERT_TRUE(rocket);
    EXPECT_TRUE(rocket->mLightBeam);
    const float y0 = rocket->transform().localPosition().y;
    Seconds(1.0);
    // The bob rises 0.3 in one second and takes another to come down, so two seconds in all bring
    // the rocket back to y0.
    EXPECT_NEAR(rocket->transform().localPosition().y - y0, 0.3f, 0.02f);
    Seconds(1.0);
    EXPECT_NEAR(rocket->transform().localPosition().y - y0, 0.f, 0.02f) << "back down: yoyo";
    Seconds(0.5);
    // After 2.5 s at 120 degrees a second the rocket stands at 300. The tolerance of 3 degrees
    // allows for 0.025 s, which covers the frame spent on waking.
    EXPECT_NEAR(rocket->transform().localEulerAngles().y, 360.f * 2.5f / 3.f, 3.f) << "a turn every 3 s";
}

// The entries are loaded out of order on purpose. The block at 0.1 comes first and the barrel at
// 30 last; three share z 10, where the ribbon's x 0 goes before the gems' x 1, and the gems are
// then settled by y, 0.5 before 2.
TEST_F(WorldTest, ToJsonWritesSegmentsInChildOrderAndElementsByZThenXThenY) {
    ASSERT_TRUE(
        Load(Track({Segment(-40), Segment(0)},
                   {Element("Obstacle/barrel", "30.0"), Element("Accelerator/ribbon", "10.0"),
                    R"({"path": "Entities/MapElement/Treasure/gem", "px": 1.0, "py": 2.0, "pz": 10.0})",
                    R"({"path": "Entities/MapElement/Treasure/gem", "px": 1.0, "py": 0.5, "pz": 10.0})",
                    Element("AirBlock/block", "0.1", R"(, "sx": 1.0, "sy": 1.0, "sz": 1.0)")})));
    // ordered_json keeps the keys in the order they were added, so the text can be compared whole;
    // plain json would sort them by name.
    nlohmann::ordered_json out = map->ToJson();
    // The z of 0.1 is held as a float and widened to a double when written, hence
    // 0.10000000149011612. Segment measures are written as whole numbers and positions as
    // decimals, and of these elements only the gems write a py.
    EXPECT_EQ(
        out.dump(),
        R"({"MapSegments":[)"
        R"({"path":"straight40","posZ":-40,"length":40},)"
        R"({"path":"straight40","posZ":0,"length":40}],"MapElements":[)"
        R"({"path":"Entities/MapElement/AirBlock/block","px":0.0,"pz":0.10000000149011612,"sx":1.0,"sy":1.0,"sz":1.0},)"
        R"({"path":"Entities/MapElement/Accelerator/ribbon","px":0.0,"pz":10.0},)"
        R"({"path":"Entities/MapElement/Treasure/gem","px":1.0,"py":0.5,"pz":10.0},)"
        R"({"path":"Entities/MapElement/Treasure/gem","px":1.0,"py":2.0,"pz":10.0},)"
        R"({"path":"Entities/MapElement/Obstacle/barrel","px":0.0,"pz":30.0}]})");
}

TEST_F(WorldTest, ToJsonRoundsAnglesHalfToEven) {
    ASSERT_TRUE(Load(Track({Segment(0)},
                           {Element("Vehicle/car", "1.0", R"(, "ry": 0)"),
                            Element("Animated/blimp", "2.0", R"(, "py": 0.0, "rx": 0, "ry": 0, "rz": 0)")})));
    struct Case {
        float degrees;
        int written;
    };
    // 359.8 is written as 360 and not wrapped round to 0.
    for (Case c :
         {Case{12.4f, 12}, Case{12.6f, 13}, Case{180.f, 180}, Case{269.7f, 270}, Case{359.8f, 360}}) {
        SCOPED_TRACE(c.degrees);
        // The car is turned about y and the blimp about z, so the same angles pass through the
        // writer of each kind.
        At(map, 0)->transform().SetLocalEulerAngles({0.f, c.degrees, 0.f});
        At(map, 1)->transform().SetLocalEulerAngles({0.f, 0.f, c.degrees});
        EXPECT_EQ(At(map, 0)->ToJson()["ry"], c.written);
        EXPECT_EQ(At(map, 1)->ToJson()["rz"], c.written);
    }
    // Halves: angles that come back through a quaternion are rarely exact halves, so the rule itself.
    EXPECT_EQ(MapElement::RoundAngle(0.5f), 0);
    // A half goes to the even neighbour: 1.5 to 2, -2.5 to -2, and 359.5 to 360 because 359 is
    // odd. Rounding away from zero would turn -2.5 into -3.
    EXPECT_EQ(MapElement::RoundAngle(1.5f), 2);
    EXPECT_EQ(MapElement::RoundAngle(-2.5f), -2);
    EXPECT_EQ(MapElement::RoundAngle(359.5f), 360);
}

// The two written forms are compared with each other and not with the first text, since writing
// sorts the elements and settles how numbers look.
TEST_F(WorldTest, AWrittenTrackLoadsBackToTheSameTrack) {
    ASSERT_TRUE(
        Load(Track({Segment(-40), Segment(0)},
                   {Element("Accelerator/ribbon", "10.0"), Element("Vehicle/car", "12.5", R"(, "ry": 180)"),
                    Element("Treasure/gem", "20.0", R"(, "py": 1.0)"), Element("Terminal/finish", "60.0")})));
    nlohmann::ordered_json written = map->ToJson();
    // Segment nodes are named by their resource path where the editor makes them.
    for (auto& s : written["MapSegments"])
        s["path"] = "Entities/Map/Segments/test/" + s["path"].get<std::string>();
    engine::Node* other = engine.CreateNode("Other");
    auto* copy = other->AddComponent<GameWorldMap>();
    // Serialize reads a document into the map, and ToJson is its counterpart for writing. Going
    // through dump and parse makes the printed numbers part of the round trip.
    ASSERT_TRUE(copy->Serialize(nlohmann::json::parse(written.dump()), false));
    nlohmann::ordered_json again = copy->ToJson();
    // The copy writes bare node names again, so it needs the same prefix before the texts can
    // match.
    for (auto& s : again["MapSegments"])
        s["path"] = "Entities/Map/Segments/test/" + s["path"].get<std::string>();
    EXPECT_EQ(again.dump(), written.dump());
    // The finish at z 60 gives a length of 61, although the road itself ends at 40.
    EXPECT_EQ(copy->length, 61.f);
}

TEST_F(WorldTest, SegmentMeasuresAreThoseOfTheDrawnMeshesAndZeroWithoutAny) {
    ASSERT_TRUE(Load(Track({Segment(0)}, {})));
    engine::Node* segment = mapRoot->Find(GameWorldMap::kSegmentsNodeName)->child(0);
    engine::Vec3 size = GameWorldUtils::CalcMapSegmentSize(segment);
    EXPECT_NEAR(size.x, 12.f, 1e-4f);
    EXPECT_NEAR(size.z, 40.f, 1e-4f);
    EXPECT_EQ(GameWorldUtils::CalcMapSegmentLength(segment), 40);
    // A node with a child but no mesh must measure zero, not the leftovers of an empty bounding
    // box; a null segment is answered with 0 as well.
    engine::Node* bare = engine.CreateNode("bare");
    bare->CreateChild("empty");
    EXPECT_EQ(GameWorldUtils::CalcMapSegmentSize(bare), engine::Vec3(0.f));
    EXPECT_EQ(GameWorldUtils::CalcMapSegmentLength(bare), 0);
    EXPECT_EQ(GameWorldUtils::CalcMapSegmentLength(nullptr), 0);
    // The road is the only mesh that counts here, so switching it off leaves nothing to measure.
    segment->Find("road")->SetActive(false);
    EXPECT_EQ(GameWorldUtils::CalcMapSegmentLength(segment), 0) << "inactive meshes are not measured";
}

// Adds a render system, whose globals hold the shadow map, and three small textures that the tests
// tell apart by path.
class ShadowMap : public WorldTest {
protected:
    engine::RenderSystem* render = nullptr;
    void SetUp() override {
        // The base fixture has to be set up first, since the lines below use its engine and
        // content.
        WorldTest::SetUp();
        render = &engine.AddSubsystem<engine::RenderSystem>(engine);
        content.WriteImage("DefaultShadowMap.png", 1, 1, [](int, int) { return 0xFFFFFFFFu; });
        content.WriteImage("Maps/shadow_a.png", 2, 2, [](int, int) { return 0x808080FFu; });
        content.WriteImage("Maps/shadow_b.png", 2, 2, [](int, int) { return 0x404040FFu; });
    }
    // Callers use the returned pointer only within one expression. A test that kept it would
    // itself hold the texture and could no longer show that the globals do.
    std::shared_ptr<engine::Texture> Global() const {
        return render->globals().GetTexture("_Global_ShadowMap");
    }
};

TEST_F(ShadowMap, ALevelsShadowReplacesTheDefaultWhichIsUnloaded) {
    GameWorldUtils::SetDefaultShadowMap();
    ASSERT_TRUE(Global());
    EXPECT_EQ(Global()->path(), "DefaultShadowMap");
    EXPECT_EQ(render->globals().GetFloat("_Global_ShadowMap_Width"), 1.f);
    ASSERT_TRUE(Load(Track(
        {Segment(0)}, {},
        R"(, "ShadowMap": {"path": "Maps/shadow_a", "width": 15.0, "height": 200.0, "offset": -40.0})")));
    EXPECT_EQ(Global()->path(), "Maps/shadow_a");
    // The default is gone as soon as the level's map takes its place, before any sweep is asked
    // for.
    EXPECT_FALSE(resources->IsLoaded(engine::AssetKind::Texture, "DefaultShadowMap"));
    EXPECT_EQ(render->globals().GetFloat("_Global_ShadowMap_Width"), 15.f);
    EXPECT_EQ(render->globals().GetFloat("_Global_ShadowMap_Height"), 200.f);
    EXPECT_EQ(render->globals().GetFloat("_Global_ShadowMap_Offset"), -40.f);
    resources->UnloadUnusedAssets();
    EXPECT_TRUE(resources->IsLoaded(engine::AssetKind::Texture, "Maps/shadow_a"))
        << "the globals keep it from the sweep";

    // The same texture again is kept; a path naming nothing leaves the road unshadowed.
    GameWorldUtils::SetShadowMap(Global(), 15.f, 200.f, 0.f);
    // Setting a texture unloads the one it replaces, so the case where both are the same has to be
    // left out, or the road would lose the shadow it was just given.
    EXPECT_TRUE(resources->IsLoaded(engine::AssetKind::Texture, "Maps/shadow_a"));
    // With no texture the global is cleared, and the outgoing one is unloaded just as in a
    // replacement.
    GameWorldUtils::SetShadowMap(nullptr, 1.f, 1.f, 0.f);
    EXPECT_FALSE(Global());
    EXPECT_FALSE(resources->IsLoaded(engine::AssetKind::Texture, "Maps/shadow_a"));
}

TEST_F(ShadowMap, TheEditorsLoadLeavesTheShadowAlone) {
    GameWorldUtils::SetDefaultShadowMap();
    ASSERT_TRUE(Load(
        Track({Segment(0)}, {},
              R"(, "ShadowMap": {"path": "Maps/shadow_b", "width": 15.0, "height": 200.0, "offset": 0.0})")));
    // Shows that the first load did set shadow_b, so that finding it again at the end means
    // something.
    EXPECT_EQ(Global()->path(), "Maps/shadow_b");
    engine::Node* other = engine.CreateNode("Editor");
    // With false as its second argument Serialize reads the track and leaves the shadow globals as
    // they are, even though this text names shadow_a.
    ASSERT_TRUE(other->AddComponent<GameWorldMap>()->Serialize(
        nlohmann::json::parse(
            Track({Segment(0)}, {},
                  R"(, "ShadowMap": {"path": "Maps/shadow_a", "width": 1.0, "height": 1.0, "offset": 0.0})")),
        false));
    EXPECT_EQ(Global()->path(), "Maps/shadow_b");
}

}  // namespace
