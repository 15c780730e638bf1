// The named layers, masks and the collision matrix, built in and as content.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/physics/layer_table.h"
#include "engine/physics/physics_fixture.h"
#include "engine/resources/resources.h"

using namespace engine;

namespace {

// An unnamed slot reads back as an empty string, so the name loop starts at 1, past the only
// built-in name. The mask loop starts at 0 because layer 0 must collide with everything too.
TEST(LayerTable, BuiltInNamesOnlyDefaultAndEveryPairCollides) {
    const LayerTable& t = LayerTable::BuiltIn();
    EXPECT_EQ(t.NameToLayer("Default"), 0);
    EXPECT_EQ(t.LayerToName(0), "Default");
    for (int layer = 1; layer < LayerTable::kLayerCount; ++layer)
        EXPECT_EQ(t.LayerToName(layer), "") << layer;
    for (int a = 0; a < LayerTable::kLayerCount; ++a)
        EXPECT_EQ(t.CollisionMask(a), kAllLayers) << a;
}

TEST(LayerTable, MasksByName) {
    LayerTable t =
        LayerTable::FromJson(R"({"layers": {"0": "Default", "10": "Road", "13": "Ribbon"}})", "test");
    // Layer n owns bit n: Road at 10 gives 1024, Ribbon at 13 gives 8192, and the mask is their
    // sum, 9216.
    EXPECT_EQ(t.GetMask({"Road", "Ribbon"}), (1u << 10) | (1u << 13));
    EXPECT_EQ(t.GetMask(std::initializer_list<std::string_view>{}), 0u);
    EXPECT_EQ(t.GetMask(std::vector<std::string>{"Default"}), 1u);
}

// Lookups with a bad name or index answer with a neutral value (-1, empty text, false or no bits),
// so callers must check for -1 before using it as a layer.
TEST(LayerTable, UnknownNamesGiveMinusOneAndNoBits) {
    LogCapture log;
    const LayerTable& t = LayerTable::BuiltIn();
    EXPECT_EQ(t.NameToLayer("Nope"), -1);
    EXPECT_EQ(t.NameToLayer(""), -1);
    EXPECT_EQ(t.GetMask({"Nope"}), 0u);
    // The unknown name adds nothing but does not spoil the rest: Default is layer 0, so bit 0
    // alone remains and the mask is 1.
    EXPECT_EQ(t.GetMask({"Default", "Nope"}), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Nope'"));
    EXPECT_EQ(t.LayerToName(-1), "");
    // Valid indices run from 0 to 31, which makes 32 the first one past the end.
    EXPECT_EQ(t.LayerToName(32), "");
    EXPECT_FALSE(t.Collide(-1, 0));
    EXPECT_FALSE(t.Collide(0, 32));
    EXPECT_EQ(t.CollisionMask(40), 0u);
}

// Failures come in two grades. Text that is not a table gives the built-in table as a whole, while
// a bad entry or row in a readable table is skipped and logged. Even when the only entry is
// skipped, as with "40", the result must differ from the built-in table.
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
        // A fresh capture for each case keeps a message logged by an earlier row from satisfying a
        // later one.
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
    // A row that leaves out its own layer stops that layer from colliding with itself: A lists
    // only B, so the pair 3 and 3 is off.
    EXPECT_FALSE(t.Collide(3, 3));
    // B and C have no row of their own, so they keep colliding with each other.
    EXPECT_TRUE(t.Collide(4, 5));
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            ASSERT_EQ(t.Collide(a, b), t.Collide(b, a)) << a << "," << b;
    // One call sets both directions, which is why the next check reads the pair the other way
    // round.
    t.SetCollision(3, 5, true);
    EXPECT_TRUE(t.Collide(5, 3));
    LogCapture log;
    t.SetCollision(3, 99, true);
    EXPECT_TRUE(log.Contains("out of range"));
}

// Derives from the plain engine fixture because PhysicsTest fetches its world while it is being
// constructed, before a test body could attach any content.
class WorldLayers : public testsupport::EngineTest {};

TEST_F(WorldLayers, WorldReadsTheTableFromContentWhenAttached) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("mc_layers_" + std::to_string(::getpid()));
    fs::create_directories(root / "Physics");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(root / "Physics" / "Layers.json") << R"({"layers": {"0": "Default", "7": "Extra"}})";
    engine.AddSubsystem<Resources>(std::vector<fs::path>{root});
    PhysicsWorld& w = PhysicsWorld::Of(engine);
    EXPECT_EQ(w.layers().NameToLayer("Extra"), 7);
    fs::remove_all(root);
}

TEST_F(WorldLayers, WorldWithoutContentUsesTheBuiltInTable) {
    EXPECT_TRUE(PhysicsWorld::Of(engine).layers() == LayerTable::BuiltIn());
    // Repeated calls for one engine must return the same world, so the addresses are compared.
    EXPECT_EQ(&PhysicsWorld::Of(engine), &PhysicsWorld::Of(engine));
}

}  // namespace
