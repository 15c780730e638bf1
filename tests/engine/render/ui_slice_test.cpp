// Sliced and tiled sprites: corners keep their size, edges and centre stretch or repeat, borders shrink
// together on a rect smaller than they are, and a fill cuts the pieces as it cuts a whole image; the
// atlas carries the borders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/render/ui_batcher.h"
#include "engine/render/ui_mesh.h"
#include "engine/render/ui_render_fixture.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

using namespace engine;

namespace {

float MeshArea(const UiMesh& m) {
    float a = 0.f;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        Vec2 p = m.vertices[m.triangles[t]].position, q = m.vertices[m.triangles[t + 1]].position,
             r = m.vertices[m.triangles[t + 2]].position;
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5f;
    }
    return a;
}

std::vector<float> Distinct(const UiMesh& m, bool x) {
    std::set<float> s;
    for (const UiVertex& v : m.vertices)
        s.insert(std::round((x ? v.position.x : v.position.y) * 1000.f) / 1000.f);
    return {s.begin(), s.end()};
}

// The uv at a position, read from the vertex there.
Vec2 UvAt(const UiMesh& m, Vec2 p) {
    for (const UiVertex& v : m.vertices)
        if (glm::length(v.position - p) < 1e-3f) return v.uv;
    return Vec2(-1.f);
}

// A 30 x 30 sprite with borders of 10 (left, bottom), 5 (right) and 8 (top), at uv 0..1.
const Vec2 kSprite(30.f, 30.f);
const SpriteBorder kBorder{10.f, 10.f, 5.f, 8.f};
const Rect kUv(0.f, 0.f, 1.f, 1.f);

TEST(UiSlices, SlicedPiecesKeepCornersAndShrinkBordersThatDoNotFit) {
    struct Case {
        const char* name;
        Rect area;
        bool fillCenter;
        std::vector<float> xs, ys;  // the piece edges
        float area2;                // covered area
    };
    const Case cases[] = {
        {"bigger than the sprite", Rect(0, 0, 100, 50), true, {0, 10, 95, 100}, {0, 10, 42, 50}, 5000},
        {"exactly the borders wide", Rect(0, 0, 15, 50), true, {0, 10, 15}, {0, 10, 42, 50}, 750},
        // 10 + 5 borders on a width of 6: both shrink to 4 and 2, the middle column goes.
        {"narrower than its borders", Rect(0, 0, 6, 50), true, {0, 4, 6}, {0, 10, 42, 50}, 300},
        {"lower than its borders", Rect(0, 0, 100, 9), true, {0, 10, 95, 100}, {0, 5, 9}, 900},
        {"a frame without its centre",
         Rect(0, 0, 100, 50),
         false,
         {0, 10, 95, 100},
         {0, 10, 42, 50},
         5000 - 85 * 32},
        {"offset from the pivot",
         Rect(-50, -25, 100, 50),
         true,
         {-50, -40, 45, 50},
         {-25, -15, 17, 25},
         5000},
        {"no size at all", Rect(0, 0, 0, 0), true, {}, {}, 0},
    };
    for (const Case& c : cases) {
        UiMesh m;
        BuildSliced(c.area, kUv, kSprite, kBorder, c.fillCenter, Color::White(), m);
        EXPECT_EQ(Distinct(m, true), c.xs) << c.name;
        EXPECT_EQ(Distinct(m, false), c.ys) << c.name;
        EXPECT_NEAR(MeshArea(m), c.area2, 1e-2f) << c.name;
    }
    // The corners show the sprite's corners whatever the size: uv at the inner corner of the lower left.
    UiMesh m;
    BuildSliced(Rect(0, 0, 100, 50), kUv, kSprite, kBorder, true, Color::White(), m);
    EXPECT_EQ(UvAt(m, Vec2(10, 10)), Vec2(10.f / 30.f, 10.f / 30.f));
    EXPECT_EQ(UvAt(m, Vec2(95, 42)), Vec2(25.f / 30.f, 22.f / 30.f));
    // Shrunk borders still show the whole border of the sprite, squeezed.
    m.Clear();
    BuildSliced(Rect(0, 0, 6, 50), kUv, kSprite, kBorder, true, Color::White(), m);
    EXPECT_EQ(UvAt(m, Vec2(4, 10)).x, 10.f / 30.f);
}

TEST(UiSlices, TiledPiecesRepeatAtTheSpriteSizeAndCutTheLastTile) {
    struct Case {
        const char* name;
        Rect area;
        SpriteBorder border;
        std::vector<float> xs;
        Vec2 probe, uv;  // the uv at the far end of the last, cut tile
    };
    const Case cases[] = {
        // No borders: 20-wide tiles of the whole sprite from the left; the third is half a tile.
        {"whole sprite", Rect(0, 0, 50, 30), {}, {0, 20, 40, 50}, Vec2(50, 30), Vec2(0.5f, 1.f)},
        // Borders of 10 and 5 leave a 15-wide middle; 85 between the borders is five tiles and two thirds.
        {"middle between borders",
         Rect(0, 0, 100, 30),
         {10, 0, 5, 0},
         {0, 10, 25, 40, 55, 70, 85, 95, 100},
         Vec2(95, 30),
         Vec2((10.f + 15.f * (10.f / 15.f)) / 30.f, 1.f)},
        {"shorter than a tile", Rect(0, 0, 7, 30), {}, {0, 7}, Vec2(7, 30), Vec2(7.f / 20.f, 1.f)},
    };
    for (const Case& c : cases) {
        UiMesh m;
        Vec2 sprite = c.border.left > 0 ? kSprite : Vec2(20.f, 30.f);
        BuildTiled(c.area, kUv, sprite, c.border, true, Color::White(), m);
        EXPECT_EQ(Distinct(m, true), c.xs) << c.name;
        EXPECT_NEAR(MeshArea(m), c.area.width * c.area.height, 1e-2f) << c.name;
        Vec2 uv = UvAt(m, c.probe);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-5f) << c.name;
        EXPECT_NEAR(uv.y, c.uv.y, 1e-5f) << c.name;
    }
}

class UiSlicedImages : public rendertest::UiRenderTest {
protected:
    Image* Add(Rect at) { return Place("img", at)->AddComponent<Image>(); }
    float BatchArea() {
        ui->UpdateLayout();
        batcher.Build(*ui, nullptr, batch);
        float a = 0.f;
        const auto& v = batch.mesh.vertices();
        const auto& t = batch.mesh.triangles();
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            Vec3 p = v[t[i]], q = v[t[i + 1]], r = v[t[i + 2]];
            a += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5f;
        }
        return a;
    }
};

TEST_F(UiSlicedImages, FillsCutSlicedAndTiledImagesLikeWholeOnes) {
    content.WriteImage("UI/frame.png", 30, 30, [](int, int) { return 0xFFFFFFFFu; });
    content.Write("UI/frame.atlas",
                  R"({"sprites": {"frame": {"rect": [0, 0, 30, 30], "border": [10, 10, 5, 8]},
                                  "bad": {"rect": [0, 0, 30, 30], "border": [20, 0, 20, 0]}}})");
    auto atlas = res->Load<SpriteAtlas>("UI/frame");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->GetSprite("frame")->border(), Vec4(10, 10, 5, 8));
    EXPECT_EQ(atlas->GetSprite("bad")->border(), Vec4(0.f)) << "borders wider than the sprite are dropped";

    struct Case {
        const char* name;
        ImageType type;
        FillMethod method;
        float amount;
        float area;  // of a 100 x 50 image
    };
    const Case cases[] = {
        {"sliced, whole", ImageType::Sliced, FillMethod::Horizontal, 1.f, 5000},
        {"sliced, left 30%", ImageType::Sliced, FillMethod::Horizontal, 0.3f, 1500},
        {"sliced, bottom 70%", ImageType::Sliced, FillMethod::Vertical, 0.7f, 3500},
        {"sliced, a quarter turn", ImageType::Sliced, FillMethod::Radial360, 0.25f, 1250},
        {"sliced, nothing", ImageType::Sliced, FillMethod::Radial360, 0.f, 0},
        {"tiled, left 45%", ImageType::Tiled, FillMethod::Horizontal, 0.45f, 2250},
        {"tiled, three quarters round", ImageType::Tiled, FillMethod::Radial360, 0.75f, 3750},
        {"tiled, half round", ImageType::Tiled, FillMethod::Radial180, 0.5f, 2500},
    };
    Image* img = Add(Rect(20, 20, 100, 50));
    img->SetSprite(atlas->GetSprite("frame"));
    for (const Case& c : cases) {
        img->type = c.type;
        img->fillMethod = c.method;
        img->SetFillAmount(c.amount);
        EXPECT_NEAR(BatchArea(), c.area, 1.f) << c.name;
    }
    // A cut keeps the pieces' texture mapping: halfway along the image is 40 units into the 85 of the
    // stretched middle.
    img->type = ImageType::Sliced;
    img->fillMethod = FillMethod::Horizontal;
    img->SetFillAmount(0.5f);
    BatchArea();
    float maxX = 0.f;
    for (const Vec3& p : batch.mesh.vertices())
        maxX = std::max(maxX, p.x);
    EXPECT_FLOAT_EQ(maxX, 70.f);
    for (size_t i = 0; i < batch.mesh.vertices().size(); ++i)
        if (batch.mesh.vertices()[i].x == 70.f) {
            EXPECT_NEAR(batch.mesh.uv()[i].x, (10.f + 15.f * 40.f / 85.f) / 30.f, 1e-5f);
        }
}

}  // namespace
