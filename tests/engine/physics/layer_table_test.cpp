// The named layers, masks and the collision matrix, built in and as content.
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/physics/layer_table.h"
#include "engine/physics/physics_fixture.h"
#include "engine/resources/resources.h"

using namespace engine;

namespace {

TEST(LayerTable, BuiltInHoldsTheGamesFixedLayers) {
    const LayerTable& t = LayerTable::BuiltIn();
    struct Case {
        const char* name;
        int layer;
    };
    for (Case c : {Case{"Wheel", 9},
                   {"Road", 10},
                   {"Motor", 11},
                   {"Gem", 12},
                   {"AccelerationRibbon", 13},
                   {"Walker", 14},
                   {"Rocket", 16},
                   {"Grenade", 17},
                   {"Obstacle", 18},
                   {"SlowZone", 19}}) {
        EXPECT_EQ(t.NameToLayer(c.name), c.layer) << c.name;
        EXPECT_EQ(t.LayerToName(c.layer), c.name);
    }
    std::set<int> taken;
    for (const char* n : {"Road", "Boundary", "AccelerationRibbon", "Motor", "Vehicle", "Walker", "Obstacle",
                          "CustomShadowMap", "Default"}) {
        int layer = t.NameToLayer(n);
        EXPECT_GE(layer, 0) << n;
        EXPECT_TRUE(taken.insert(layer).second) << n << " shares a layer";
    }
    EXPECT_EQ(t.NameToLayer("QueryIgnored"), kQueryIgnoredLayer);
}

TEST(LayerTable, MasksByName) {
    const LayerTable& t = LayerTable::BuiltIn();
    EXPECT_EQ(t.GetMask({"Road", "AccelerationRibbon"}), (1u << 10) | (1u << 13));
    EXPECT_EQ(t.GetMask(std::initializer_list<std::string_view>{}), 0u);
    EXPECT_EQ(t.GetMask(std::vector<std::string>{"Motor"}), 1u << 11);
}

TEST(LayerTable, UnknownNamesGiveMinusOneAndNoBits) {
    LogCapture log;
    const LayerTable& t = LayerTable::BuiltIn();
    EXPECT_EQ(t.NameToLayer("Nope"), -1);
    EXPECT_EQ(t.NameToLayer(""), -1);
    EXPECT_EQ(t.GetMask({"Nope"}), 0u);
    EXPECT_EQ(t.GetMask({"Road", "Nope"}), 1u << 10);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Nope'"));
    EXPECT_EQ(t.LayerToName(-1), "");
    EXPECT_EQ(t.LayerToName(32), "");
    EXPECT_FALSE(t.Collide(-1, 0));
    EXPECT_FALSE(t.Collide(0, 32));
    EXPECT_EQ(t.CollisionMask(40), 0u);
}

TEST(LayerTable, MatrixIsSymmetricAndKeepsWhatTheGameNeeds) {
    const LayerTable& t = LayerTable::BuiltIn();
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            ASSERT_EQ(t.Collide(a, b), t.Collide(b, a)) << a << "," << b;
    auto on = [&](const char* a, const char* b) { return t.Collide(t.NameToLayer(a), t.NameToLayer(b)); };
    EXPECT_TRUE(on("Motor", "Motor"));
    EXPECT_TRUE(on("Motor", "Obstacle"));
    EXPECT_TRUE(on("Motor", "Gem"));
    EXPECT_TRUE(on("Motor", "Rocket"));
    EXPECT_TRUE(on("Motor", "Walker"));
    EXPECT_TRUE(on("Motor", "Vehicle"));
    EXPECT_TRUE(on("Grenade", "Road"));
    EXPECT_TRUE(on("Wheel", "Road"));
    EXPECT_TRUE(on("Wheel", "AccelerationRibbon"));
    EXPECT_TRUE(on("Wheel", "SlowZone"));
    EXPECT_FALSE(on("Wheel", "Motor"));
    EXPECT_FALSE(on("Gem", "Road"));
}

TEST(LayerTable, AuthoredTableReadsLikeTheBuiltInOne) {
    const char* roots = std::getenv("MC_CONTENT_DIR");
    if (!roots) GTEST_SKIP() << "MC_CONTENT_DIR is not set (ctest sets it)";
    Resources resources(Resources::SplitRoots(roots));
    auto text = resources.LoadText("Physics/Layers");
    ASSERT_TRUE(text.has_value());
    LogCapture log;
    EXPECT_TRUE(LayerTable::FromJson(*text, "content") == LayerTable::BuiltIn());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST(LayerTable, BadTablesAreLoggedAndFallBack) {
    struct Case {
        const char* text;
        const char* logged;
        bool builtIn;  // the whole table falls back
    };
    const Case cases[] = {
        {"not json", "not a readable table", true},
        {R"({"names": {}})", "not a readable table", true},
        {R"({"layers": {"40": "Far"}})", "skipping layer entry '40'", false},
        {R"({"layers": {"x": "Odd"}})", "skipping layer entry 'x'", false},
        {R"({"layers": {"3": "A", "4": "A"}})", "used twice", false},
        {R"({"layers": {"3": "A"}, "collidesOnlyWith": {"B": []}})", "skipping collision row 'B'", false},
        {R"({"layers": {"3": "A"}, "collidesOnlyWith": {"A": ["C"]}})", "unknown layer", false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        LayerTable t = LayerTable::FromJson(c.text, "test");
        EXPECT_TRUE(log.Contains(c.logged)) << c.text;
        EXPECT_EQ(t == LayerTable::BuiltIn(), c.builtIn) << c.text;
    }
}

TEST(LayerTable, RestrictedRowCollidesOnlyWithWhatItNames) {
    LayerTable t = LayerTable::FromJson(R"({"layers": {"3": "A", "4": "B", "5": "C"},
                                           "collidesOnlyWith": {"A": ["B"]}})",
                                        "test");
    EXPECT_TRUE(t.Collide(3, 4));
    EXPECT_FALSE(t.Collide(3, 5));
    EXPECT_FALSE(t.Collide(3, 3));
    EXPECT_TRUE(t.Collide(4, 5));
    t.SetCollision(3, 5, true);
    EXPECT_TRUE(t.Collide(5, 3));
    LogCapture log;
    t.SetCollision(3, 99, true);
    EXPECT_TRUE(log.Contains("out of range"));
}

class WorldLayers : public testsupport::EngineTest {};

TEST_F(WorldLayers, WorldReadsTheTableFromContentWhenAttached) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("mc_layers_" + std::to_string(::getpid()));
    fs::create_directories(root / "Physics");
    std::ofstream(root / "Physics" / "Layers.json") << R"({"layers": {"0": "Default", "7": "Extra"}})";
    engine.AddSubsystem<Resources>(std::vector<fs::path>{root});
    PhysicsWorld& w = PhysicsWorld::Of(engine);
    EXPECT_EQ(w.layers().NameToLayer("Extra"), 7);
    fs::remove_all(root);
}

TEST_F(WorldLayers, WorldWithoutContentUsesTheBuiltInTable) {
    EXPECT_TRUE(PhysicsWorld::Of(engine).layers() == LayerTable::BuiltIn());
    EXPECT_EQ(&PhysicsWorld::Of(engine), &PhysicsWorld::Of(engine));
}

}  // namespace
