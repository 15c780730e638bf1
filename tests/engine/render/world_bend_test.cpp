// The world's bend as the world shader gives it, for what marks a world object on the screen.
#include <gtest/gtest.h>

#include "engine/render/shader_globals.h"
#include "engine/render/world_bend.h"

namespace {

struct BendCase {
    const char* name;
    float x, y, z;  // the curve globals
    engine::Vec3 camera, world, bent;
};

class WorldBend : public ::testing::TestWithParam<BendCase> {};

TEST_P(WorldBend, MovesAPointAsTheWorldShaderDoes) {
    const BendCase& c = GetParam();
    engine::ShaderGlobals g;
    g.SetFloat("_Global_WorldCurved_X", c.x);
    g.SetFloat("_Global_WorldCurved_Y", c.y);
    g.SetFloat("_Global_WorldCurved_Z", c.z);
    const engine::Vec3 got = engine::BentWorldPoint(g, c.camera, c.world);
    EXPECT_NEAR(got.x, c.bent.x, 1e-4f);
    EXPECT_NEAR(got.y, c.bent.y, 1e-4f);
    EXPECT_NEAR(got.z, c.bent.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorldBend,
    ::testing::Values(
        BendCase{"straight", 0.f, 0.f, 0.f, {0.f, 3.f, 0.f}, {2.f, 1.f, 80.f}, {2.f, 1.f, 80.f}},
        // 100 m ahead, half the curve texture's range: 14 m sideways.
        BendCase{"sideways", 0.5f, 0.f, 0.f, {0.f, 3.f, 10.f}, {1.f, 1.f, 110.f}, {15.f, 1.f, 110.f}},
        // 50 m ahead: a quarter of it, up by Y and Z.
        BendCase{"down",
                 0.f,
                 -2.f,
                 0.25f,
                 {0.f, 0.f, 0.f},
                 {0.f, 1.f, 50.f},
                 {0.f, 1.f + (-2.f + 7.f) * 0.25f, 50.f}},
        BendCase{"behind", 0.5f, -2.f, 0.5f, {0.f, 0.f, 20.f}, {3.f, 1.f, 5.f}, {3.f, 1.f, 5.f}}),
    [](const ::testing::TestParamInfo<BendCase>& info) { return std::string(info.param.name); });

}  // namespace
