// The rivals' start grid: one row per rival from z = 4 on, the first free lane of a random order, a row
// with no free lane skipping its rival while the next rival still takes the next row.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/tables/ai_template.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/motorcycle_template.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "world/motorcycle_ai.h"
#include "world/world_fixture.h"

namespace {

// Runs InitPlayers on a short loaded road and reads back the rivals it made. SetUp links one
// attribute row, one motorcycle and one rider by pointer, gives the map a seeded generator and
// loads three road segments. Each test then adds walls or a changed template where it needs one,
// calls InitPlayers and checks what Rivals returns. Walls must stand before InitPlayers, since
// that call picks the lanes.
class StartGrid : public worldtest::WorldTest {
protected:
    MotorcycleAttributeTemplate level1;
    MotorcycleTemplate bike;
    AITemplate rider;
    engine::Random random{42};

    void SetUp() override {
        WorldTest::SetUp();
        level1.key = "1";
        level1.maxHP = 120;
        level1.mcf_max_rpm = 480.f;
        bike.key = "9001";
        bike.modelPath = "Entities/Motorcycle/test_bike";
        bike.attributeList = {&level1};
        rider.key = "9101";
        rider.motorList = {&bike};
        // Above the single row in attributeList, so the lookup has to end at that row; the first
        // test checks this through its HP of 120.
        rider.motorLevel = 3;
        map->random = &random;
        // Road under the grid: it touches the lanes' boxes from below without blocking them.
        ASSERT_TRUE(Load(Track({Segment(-40), Segment(0), Segment(40)}, {})));
    }

    std::vector<MotorcycleAI*> Rivals() const {
        std::vector<MotorcycleAI*> out;
        for (Motorcycle* m : map->players())
            if (auto* ai = dynamic_cast<MotorcycleAI*>(m)) out.push_back(ai);
        return out;
    }
    // A wall across the whole grid at row z.
    void BlockRow(float z) {
        engine::Node* wall = engine.CreateNode("wall");
        wall->transform().SetPosition({0.f, 0.5f, z});
        // 20 wide around x = 0 covers -10 to 10, past the lanes' -4 to 4. 1 deep covers 7.5 to 8.5
        // for z = 8, clear of the rows at 4 and 12.
        wall->AddComponent<engine::BoxCollider>()->SetSize({20.f, 1.f, 1.f});
    }
};

TEST_F(StartGrid, SevenRivalsWithFreeLanesTakeRows4To28InLanesOfTheGrid) {
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 0u);
    map->InitPlayers(std::vector<AITemplate*>(7, &rider));
    std::vector<MotorcycleAI*> rivals = Rivals();
    ASSERT_EQ(rivals.size(), 7u);
    const float w = 8.f / 7.f;
    std::set<float> rows;
    for (MotorcycleAI* rival : rivals) {
        engine::Vec3 p = rival->transform().position();
        // A set drops duplicates, so seven rivals giving seven values means that no two share a
        // row.
        rows.insert(p.z);
        EXPECT_EQ(p.y, 0.f);
        // Solves x = -4 + w/2 + lane * w for lane: x = 0 gives (4 - 0.571) / 1.143 = 3, the middle
        // lane.
        float lane = (p.x + 4.f - w / 2.f) / w;
        EXPECT_NEAR(lane, std::round(lane), 1e-4f) << "x " << p.x << " is no lane centre";
        EXPECT_GE(lane, -1e-4f);
        EXPECT_LE(lane, 6.f + 1e-4f);
        EXPECT_EQ(rival->aiTemplate, &rider);
        EXPECT_EQ(rival->template_, &bike);
        EXPECT_EQ(rival->HP, 120) << "level 3 clamps into the one upgrade row";
        EXPECT_EQ(rival->mcf_max_rpm, 480.f);
        EXPECT_EQ(rival->groupID, 1);
        EXPECT_EQ(rival->node()->parent(), mapRoot);
    }
    EXPECT_EQ(rows, (std::set<float>{4.f, 8.f, 12.f, 16.f, 20.f, 24.f, 28.f}));
}

TEST_F(StartGrid, ABlockedRowSkipsItsRivalAndTheNextRivalTakesTheNextRow) {
    BlockRow(8.f);
    map->InitPlayers({&rider, &rider, &rider});
    std::set<float> rows;
    for (MotorcycleAI* rival : Rivals())
        rows.insert(rival->transform().position().z);
    EXPECT_EQ(rows, (std::set<float>{4.f, 12.f}));
}

TEST_F(StartGrid, APartlyBlockedRowUsesAFreeLane) {
    // Lanes 0 to 5 blocked, lane 6 (x = 4 - w/2) free.
    engine::Node* wall = engine.CreateNode("wall");
    // Covers x from -4 to 2. Lane 5 spans about 1.71 to 2.86 and is still touched, while lane 6
    // begins at 2.86.
    wall->transform().SetPosition({-1.f, 0.5f, 4.f});
    wall->AddComponent<engine::BoxCollider>()->SetSize({6.f, 1.f, 1.f});
    map->InitPlayers({&rider});
    ASSERT_EQ(Rivals().size(), 1u);
    EXPECT_NEAR(Rivals()[0]->transform().position().x, 4.f - 4.f / 7.f, 1e-4f);
}

TEST_F(StartGrid, ARivalWhoseModelIsMissingIsSkippedWithAnError) {
    MotorcycleTemplate ghost = bike;
    ghost.modelPath = "Entities/Motorcycle/none";
    AITemplate ghostRider = rider;
    ghostRider.motorList = {&ghost};
    map->InitPlayers({&ghostRider, &rider});
    ASSERT_EQ(Rivals().size(), 1u);
    // The rider without a model still uses up row 4, so the next one stands at 8.
    EXPECT_EQ(Rivals()[0]->transform().position().z, 8.f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Entities/Motorcycle/none"));
}

}  // namespace
