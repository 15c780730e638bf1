// The game's collision layers are content ("Physics/Layers"): the names the world asks for by name, the
// numbers it uses directly, and the pairs that must or must not collide.
// Its header first: the header has no .cpp of its own to fail on an include it lacks.
#include "world/world_layers.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/physics/layer_table.h"
#include "engine/resources/resources.h"

using namespace engine;

namespace {

// Loads the packaged layer table before each test, and the tests then ask it three kinds of
// question: names against the numbers in WorldLayers, masks built from names, and which pairs
// collide. A failure here can therefore come from an edit to the content as well as from the code,
// and a layer renumbered in one place has to be renumbered in the other.
class GameLayers : public ::testing::Test {
protected:
    LayerTable table;

    void SetUp() override {
        Resources resources(Resources::SplitRoots(MC_CONTENT_DIR));
        auto text = resources.LoadText("Physics/Layers");
        // A fatal failure in SetUp keeps the test body from running, so no test reads an empty
        // table, and the dereference below has a value.
        ASSERT_TRUE(text.has_value());
        // Capturing starts after the text is loaded, so the two counts cover what the parsing
        // logs.
        LogCapture log;
        table = LayerTable::FromJson(*text, "content");
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    }
};

TEST_F(GameLayers, ContentHoldsTheLayersTheWorldUsesByNumber) {
    const LayerTable& t = table;
    struct Case {
        const char* name;
        int layer;
    };
    // Both directions are checked: the name must give the number, and the number must give back
    // that same name.
    for (Case c : {Case{"Wheel", WorldLayers::kWheel},
                   {"Road", WorldLayers::kRoad},
                   {"Motor", WorldLayers::kRacer},
                   {"Gem", WorldLayers::kGem},
                   {"AccelerationRibbon", WorldLayers::kRibbon},
                   {"Walker", WorldLayers::kWalker},
                   {"Rocket", WorldLayers::kRocket},
                   {"Grenade", WorldLayers::kGrenade},
                   {"Obstacle", WorldLayers::kObstacle},
                   {"SlowZone", WorldLayers::kSlowZone}}) {
        EXPECT_EQ(t.NameToLayer(c.name), c.layer) << c.name;
        EXPECT_EQ(t.LayerToName(c.layer), c.name);
    }
    std::set<int> taken;
    for (const char* n : {"Road", "Boundary", "AccelerationRibbon", "Motor", "Vehicle", "Walker", "Obstacle",
                          "CustomShadowMap", "Default"}) {
        int layer = t.NameToLayer(n);
        EXPECT_GE(layer, 0) << n;
        // The insert fails when an earlier name already took the number, so the message names the
        // later of the two.
        EXPECT_TRUE(taken.insert(layer).second) << n << " shares a layer";
    }
    EXPECT_EQ(t.NameToLayer("Default"), 0);
    EXPECT_EQ(t.NameToLayer("QueryIgnored"), kQueryIgnoredLayer);
}

TEST_F(GameLayers, MasksByName) {
    const LayerTable& t = table;
    // Road is bit 10 and AccelerationRibbon bit 13, so the mask is 1024 + 8192 = 9216.
    EXPECT_EQ(t.GetMask({"Road", "AccelerationRibbon"}), (1u << 10) | (1u << 13));
    EXPECT_EQ(t.GetMask(std::vector<std::string>{"Motor"}), 1u << 11);
    // An unknown name adds no bit and leaves the rest of the mask intact.
    EXPECT_EQ(t.GetMask({"Road", "Nope"}), 1u << 10);
}

TEST_F(GameLayers, MatrixIsSymmetricAndKeepsWhatTheGameNeeds) {
    const LayerTable& t = table;
    // A layer mask has 32 bits, hence 32 by 32 pairs. With symmetry shown here, the order of the
    // two names in the checks below does not matter.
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

}  // namespace
