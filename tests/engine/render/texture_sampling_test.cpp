// Bilinear reads of a texture on the CPU, as the world-curve controller samples its curve: between texel
// centres, v from the bottom row, wrapping or clamping outside 0..1; render textures have nothing to read.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/render_texture.h"
#include "engine/resources/texture.h"

using namespace engine;

namespace {

TEST(TextureSampling, ReadsBetweenTexelCentresAndWrapsOrClamps) {
    // 2 x 2: top row black, white; bottom row red, green (rows are stored from the top).
    Texture t(2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255});
    struct Case {
        float u, v;
        TextureWrapMode wrap;
        Color expected;
    };
    const Case cases[] = {
        {0.25f, 0.25f, TextureWrapMode::Clamp, {1, 0, 0, 1}},          // bottom-left texel centre
        {0.75f, 0.75f, TextureWrapMode::Clamp, {1, 1, 1, 1}},          // top-right
        {0.5f, 0.25f, TextureWrapMode::Clamp, {0.5f, 0.5f, 0, 1}},     // between red and green
        {0.5f, 0.5f, TextureWrapMode::Clamp, {0.5f, 0.5f, 0.25f, 1}},  // all four
        {0.f, 0.25f, TextureWrapMode::Clamp, {1, 0, 0, 1}},            // the edge holds
        {0.f, 0.25f, TextureWrapMode::Repeat, {0.5f, 0.5f, 0, 1}},     // wraps to green
        {1.25f, 0.25f, TextureWrapMode::Repeat, {1, 0, 0, 1}},         // a whole turn further
        {-0.75f, 0.75f, TextureWrapMode::Repeat, {0, 0, 0, 1}},
        {3.f, -2.f, TextureWrapMode::Clamp, {0, 1, 0, 1}},  // far outside: the nearest corner
    };
    for (const Case& c : cases) {
        t.wrapMode = c.wrap;
        Color got = t.GetPixelBilinear(c.u, c.v);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f) << c.u << "," << c.v;
        EXPECT_NEAR(got.g, c.expected.g, 1e-5f) << c.u << "," << c.v;
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f) << c.u << "," << c.v;
    }
    EXPECT_EQ(t.GetPixelBilinear(std::nanf(""), 0.5f), Color::Clear()) << "no number, nothing read";
    RenderTexture rt(8, 8, 0);
    EXPECT_FALSE(rt.isReadable());
    EXPECT_EQ(rt.GetPixelBilinear(0.5f, 0.5f), Color::Clear());
    RenderTexture huge(100000, -3, 0);
    EXPECT_EQ(huge.width(), RenderTexture::kMaxSize);
    EXPECT_EQ(huge.height(), 1);
}

}  // namespace
