// The world's look: the curve globals read from the level's curve texture, the follow camera on
// unscaled time, and the tyre-mark painter's pixel mapping, scrolling, strokes and brush cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <vector>

#include "core/resources_manager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "support/engine_fixture.h"
#include "support/temp_content.h"
#include "world/curved_map_controller.h"
#include "world/follow_camera.h"
#include "world/stamp_map_renderer.h"

using namespace engine;

namespace {

// Runs the world's look on an engine without a real graphics backend and reads the results back
// from the shader globals and from the draws the null backend keeps. A test places nodes, lets
// frames pass so that the components do their work, and then compares. The content folder is
// temporary and starts without textures, so a test writes the images it needs before they are
// loaded. StampTest builds on this setup for the tyre marks.
class WorldRenderTest : public testsupport::EngineTest {
protected:
    testsupport::TempContent content;
    RenderSystem* render = nullptr;
    LogCapture log;

    void SetUp() override {
        // Process-wide state is reset before and after a test, so neither an earlier test nor this
        // one leaks into the next.
        engine::ResetProcess();
        engine.AddSubsystem<Resources>(engine, std::vector<std::filesystem::path>{content.root()});
        render = &engine.AddSubsystem<RenderSystem>(engine);
    }
    void TearDown() override { engine::ResetProcess(); }

    // A curve value is a colour channel less one half, so it lies between -0.5 and 0.5. The
    // default of -9 can't be mistaken for one when the global was never set.
    float CurveX() { return render->globals().GetFloat("_Global_WorldCurved_X", -9.f); }
    float CurveZ() { return render->globals().GetFloat("_Global_WorldCurved_Z", -9.f); }
    std::span<const NullRenderBackend::KeptDraw> Draws() {
        // The cast holds because SetUp adds the RenderSystem without handing it a backend. Passing
        // another backend there would make it invalid. The span is a view, not a copy, so read it
        // before running more frames.
        return static_cast<NullRenderBackend&>(render->backend()).keptDraws();
    }
};

// Two rows (v = 0.25 and 0.75 at the texel centres), one column.
std::shared_ptr<Texture> CurveTexture(uint8_t r0, uint8_t g0, uint8_t r1, uint8_t g1) {
    // Pixels run from the top row down while v runs up, so the second pair of arguments is stored
    // first.
    auto t = std::make_shared<Texture>(1, 2, std::vector<uint8_t>{r1, g1, 0, 255, r0, g0, 0, 255});
    // Clamping keeps v = 0 and v = 1 on the edge rows; repeating would blend them with the
    // opposite row.
    t->wrapMode = TextureWrapMode::Clamp;
    return t;
}

}  // namespace

TEST_F(WorldRenderTest, CurveGlobalsComeFromTheTextureAtTheNodesShareOfTheMap) {
    struct Case {
        const char* name;
        float mapLength, z;
        // The wanted globals: x is red less one half, zBend is green less one half.
        float x, zBend;
    };
    // Bottom row red 128 green 128 (about 0), top row red 255 green 0; rows from the top in the pixels.
    const Case cases[] = {
        {"a middle texel bends nothing", 100.f, 0.f, 128.f / 255.f - 0.5f, 128.f / 255.f - 0.5f},
        {"the far end of the map reads the top row", 100.f, 100.f, 0.5f, -0.5f},
        {"a map shorter than 1 samples with factor 1", 0.25f, 0.5f, (128.f / 255.f + 1.f) / 2.f - 0.5f,
         (128.f / 255.f) / 2.f - 0.5f},
        {"half way between the texel centres", 4.f, 2.f, (128.f / 255.f + 1.f) / 2.f - 0.5f,
         (128.f / 255.f) / 2.f - 0.5f},
    };
    // The row read is z over the map's length, with the length taken as at least 1. For length
    // 0.25 and z 0.5 that gives v = 0.5, half way between the rows: (0.502 + 1) / 2 - 0.5 = 0.251
    // for red. Dividing by 0.25 would give 2 and land on the top row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* camera = engine.CreateNode("camera");
        camera->transform().SetPosition(Vec3(3.f, 2.f, c.z));
        auto* curve = camera->AddComponent<CurvedMapController>();
        curve->Init(CurveTexture(128, 128, 255, 0), c.mapLength);
        Frames(1);
        EXPECT_NEAR(CurveX(), c.x, 1e-4f);
        EXPECT_NEAR(CurveZ(), c.zBend, 1e-4f);
        engine.Destroy(camera);
        // The frame lets the destroyed camera go before the next case's controller writes the same
        // two globals.
        Frames(1);
    }
    // Through the packaged path: a texture of one colour bends the same everywhere.
    content.WriteImage("Textures/CurvedMap/test.png", 1, 4, [](int, int) { return 0x40C000FFu; });
    Node* camera = engine.CreateNode("camera");
    // 700 is well past the map's 300, which is harmless here as all rows hold the same colour.
    camera->transform().SetPosition(Vec3(0.f, 0.f, 700.f));
    ASSERT_NE(CurvedMapController::Append(camera, "Textures/CurvedMap/test", 300.f), nullptr);
    Frames(1);
    // The pixel 0x40C000FF has red 0x40 = 64 and green 0xC0 = 192, so the bends are about -0.249
    // and 0.253.
    EXPECT_NEAR(CurveX(), 64.f / 255.f - 0.5f, 1e-4f);
    EXPECT_NEAR(CurveZ(), 192.f / 255.f - 0.5f, 1e-4f);
}

TEST_F(WorldRenderTest, NoControllerWithoutACurveTexture) {
    // Known values go in first, so that finding them unchanged after two frames shows that nothing
    // wrote the globals.
    render->globals().SetFloat("_Global_WorldCurved_X", 0.f);
    render->globals().SetFloat("_Global_WorldCurved_Z", 0.f);
    Node* camera = engine.CreateNode("camera");
    EXPECT_EQ(CurvedMapController::Append(camera, "", 100.f), nullptr);
    EXPECT_EQ(CurvedMapController::Append(camera, "Textures/Curve/none", 100.f), nullptr);
    EXPECT_EQ(camera->GetComponent<CurvedMapController>(), nullptr);
    Frames(2);
    EXPECT_EQ(CurveX(), 0.f);
    EXPECT_EQ(CurveZ(), 0.f);
}

TEST_F(WorldRenderTest, CameraFollowsNinetyPercentOfTheSidewaysOffsetOnUnscaledTime) {
    for (float scale : {1.f, 0.25f, 0.f}) {
        SCOPED_TRACE(scale);
        // The previous pass left its own scale behind, so set the scene up at normal speed again.
        engine.time().SetTimeScale(1.f);
        Node* racer = engine.CreateNode("racer");
        Node* camNode = engine.CreateNode("FollowCamera");
        camNode->transform().SetPosition(Vec3(0.f, 3.f, -6.f));
        auto* follow = camNode->AddComponent<FollowCamera>();
        follow->Target = Weak<Node>(racer);
        racer->transform().SetPosition(Vec3(4.f, 0.f, 20.f));
        engine.time().SetTimeScale(scale);
        // One frame of 1/60 s moves by 8/60 of the way whatever the time scale.
        Frames(1);
        // The target spot is 0.9 * 4 = 3.6 sideways, at the camera's own height of 3, and 6 behind
        // the racer: 20 - 6 = 14.
        const Vec3 wanted(4.f * 0.9f, 3.f, 14.f);
        const float t = 8.f / 60.f;
        EXPECT_NEAR(camNode->transform().position().x, wanted.x * t, 1e-4f);
        // With t = 8 / 60 = 0.133 the camera goes from -6 to about -3.33, and sideways from 0 to
        // 0.48.
        EXPECT_NEAR(camNode->transform().position().z, -6.f + (14.f + 6.f) * t, 1e-4f);
        // A frame leaves 52/60 of the distance, so after three seconds the rest is far below the
        // tolerance.
        Seconds(3.0);
        EXPECT_NEAR(glm::length(camNode->transform().position() - wanted), 0.f, 1e-3f);
        // Without a target it stays.
        follow->Target.reset();
        // The racer jumps far away, so a camera still following would visibly leave its place.
        racer->transform().SetPosition(Vec3(-4.f, 0.f, 50.f));
        Frames(10);
        EXPECT_NEAR(glm::length(camNode->transform().position() - wanted), 0.f, 1e-3f);
        engine.Destroy(racer);
        engine.Destroy(camNode);
        Frames(1);
    }
}

namespace {

// Adds a white 2 x 2 tyre brush, a tagged main camera at the origin and the stamp renderer. One
// frame has already run when a test starts, so the map's near edge stands at z = -5 and the
// textures exist.
class StampTest : public WorldRenderTest {
protected:
    Node* camera = nullptr;
    StampMapRenderer* stamps = nullptr;

    void SetUp() override {
        // The base comes first: it adds the subsystems that the nodes below work with.
        WorldRenderTest::SetUp();
        content.WriteImage("Brush/tyre.png", 2, 2, [](int, int) { return 0xFFFFFFFFu; });
        camera = engine.CreateNode("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        stamps = engine.CreateNode("GameScene")->AddComponent<StampMapRenderer>();
        Frames(1);
    }
    void CameraAt(float z) { camera->transform().SetPosition(Vec3(0.f, 3.f, z)); }
};

}  // namespace

TEST_F(StampTest, WorldPointsMapToPixelsWithTheNearEdgeAtTheBottom) {
    struct Case {
        Vec2 xz, pixel;
    };
    const Case cases[] = {
        {{0.f, -5.f}, {128.f, 2048.f}},   // middle of the near edge
        {{-7.5f, 115.f}, {0.f, 0.f}},     // far left corner
        {{7.5f, 55.f}, {256.f, 1024.f}},  // right edge, half way
        {{3.75f, 25.f}, {192.f, 1536.f}},
    };
    // The map covers 15 m by 120 m in 256 x 2048 pixels. For (3.75, 25), x = (3.75 + 7.5) / 15 *
    // 256 = 192 and y = 2048 - (25 + 5) / 120 * 2048 = 1536.
    for (const Case& c : cases) {
        const Vec2 p = stamps->WorldToPixel(c.xz);
        EXPECT_NEAR(p.x, c.pixel.x, 1e-3f);
        EXPECT_NEAR(p.y, c.pixel.y, 1e-2f);
    }
    EXPECT_EQ(render->globals().GetFloat("_Global_Stamp_OffsetZ", 1.f), -5.f);
    EXPECT_EQ(render->globals().GetTexture("_Global_Stamp_Texture"), stamps->mStampRT);
    const Vec4 texel = render->globals().GetVector("_Global_Stamp_TexelSize");
    EXPECT_FLOAT_EQ(texel.x, 1.f / 15.f);
    EXPECT_FLOAT_EQ(texel.w, 1.f / 2048.f);
    EXPECT_EQ(stamps->mStampRT->width(), 256);
    EXPECT_EQ(stamps->mStampRT->height(), 2048);
    EXPECT_EQ(stamps->mStampRT->format(), RenderTextureFormat::R8);
}

TEST_F(StampTest, ACameraThirtyAheadScrollsEightInEachOfThreeFramesAndKeepsTheRest) {
    CameraAt(35.f);  // 30 past the last scroll point at 5
    // From -5 the offset goes up by 8 a frame to 3, 11 and 19. The scroll point moves from 5 to
    // 29, and the 6 left over is less than a step, so the fourth frame changes nothing.
    const float offsets[] = {3.f, 11.f, 19.f, 19.f};
    for (float expected : offsets) {
        Frames(1);
        EXPECT_EQ(stamps->mMapOffsetZ, expected);
        EXPECT_EQ(render->globals().GetFloat("_Global_Stamp_OffsetZ"), expected);
    }
    EXPECT_EQ(stamps->mCameraPosZ, 29.f);  // 6 behind the camera
    // A scroll copies into the scratch texture, then clears the new band and shifts the rest down.
    CameraAt(37.1f);
    // 37.1 - 29 = 8.1 is just over one step, so this frame scrolls exactly once.
    Frames(1);
    const auto& d = Draws();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].target, stamps->mTempRT.get());
    EXPECT_EQ(d[0].pass, int(StampMapRenderer::DrawType::Cover));
    // Eight metres are 8 * 2048 / 120, about 136.5 rows. The far end is at the top of the texture,
    // so the cleared band is there and the old marks move down by as much, the lowest rows falling
    // off the bottom.
    const float h = 8.f * 2048.f / 120.f;
    EXPECT_EQ(d[1].pass, int(StampMapRenderer::DrawType::Clear));
    EXPECT_NEAR(d[1].vertices[2].y, h, 1e-3f);
    EXPECT_EQ(d[2].pass, int(StampMapRenderer::DrawType::Cover));
    EXPECT_NEAR(d[2].vertices[0].y, h, 1e-3f);
    EXPECT_NEAR(d[2].vertices[2].y, h + 2048.f, 1e-3f);  // moved, not squeezed
    EXPECT_EQ(d[2].shader, "Custom/Brush");
}

TEST_F(StampTest, StrokesAreDrawnAsADabOrAnEightPointStrip) {
    // Coinciding ends: one square dab of size x size around the pixel, corner at size / 2 rounded down.
    stamps->AddStamp(Vec3(0.f, 0.f, 55.f), Vec3(0.f, 0.f, 55.f), 5, "tyre");
    // A stroke 1.875 m along z: 32 rows up the texture from (128, 1024).
    stamps->AddStamp(Vec3(0.f, 0.f, 55.f), Vec3(0.f, 0.f, 55.f + 1.875f), 4, "tyre");
    // AddStamp queues the strokes; they are drawn in the next frame, in the order they were added.
    Frames(1);
    const auto& d = Draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].pass, int(StampMapRenderer::DrawType::BlendPreMultiply));
    EXPECT_NEAR(d[0].color.r, 0.25f, 1e-6f);
    ASSERT_EQ(d[0].vertices.size(), 4u);
    // The centre is (128, 1024) and 5 / 2 rounds down to 2, so the corners are (126, 1022) and, 5
    // further on, (131, 1027).
    EXPECT_EQ(Vec2(d[0].vertices[0]), Vec2(126.f, 1022.f));
    EXPECT_EQ(Vec2(d[0].vertices[2]), Vec2(131.f, 1027.f));
    ASSERT_EQ(d[1].vertices.size(), 8u);
    EXPECT_NEAR(d[1].color.r, 0.2f, 1e-6f);
    // u = (0, -1), d = (0, -2), n = (-2, 0)
    const Vec2 strip[] = {{126.f, 1026.f}, {130.f, 1026.f}, {126.f, 1024.f}, {130.f, 1024.f},
                          {126.f, 992.f},  {130.f, 992.f},  {126.f, 990.f},  {130.f, 990.f}};
    // The points come in pairs, 2 to either side of x = 128. The stroke ends at 1024 - 32 = 992,
    // and the outer pairs add half the size beyond both ends: 1026 and 990.
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(d[1].vertices[i].x, strip[i].x, 1e-3f);
        EXPECT_NEAR(d[1].vertices[i].y, strip[i].y, 1e-3f);
        EXPECT_EQ(d[1].uv[i], stamps->mRectangleUvs[i]);
    }
    EXPECT_EQ(d[1].texture, stamps->mStampBrushs.at("tyre"));
    // The pool keeps its records for the next frame.
    stamps->AddStamp(Vec3(1.f, 0.f, 10.f), Vec3(1.f, 0.f, 11.f), 4, "tyre");
    Frames(1);
    // One stroke after two leaves the pool at 2: a record was reused rather than added. The count
    // of waiting strokes is back to 0.
    EXPECT_EQ(stamps->mStampCount, 2);
    EXPECT_EQ(stamps->mStampBufferCount, 0);
}

TEST_F(StampTest, AMissingBrushIsLoadedOnceAndDrawsNothing) {
    log.Clear();
    for (int i = 0; i < 3; ++i)
        stamps->AddStamp(Vec3(0.f, 0.f, 10.f), Vec3(0.f, 0.f, 12.f), 4, "hoof");
    Frames(1);
    EXPECT_TRUE(Draws().empty());
    ASSERT_EQ(stamps->mStampBrushs.count("hoof"), 1u);
    // The failed load is remembered as a null entry under the brush's name, so a later stroke
    // finds the entry and does not try again.
    EXPECT_EQ(stamps->mStampBrushs.at("hoof"), nullptr);
    const auto lines = std::count_if(log.records().begin(), log.records().end(), [](const LogRecord& r) {
        return r.message.find("Brush/hoof") != std::string::npos;
    });
    // A failed load may log more than one line, so this asks for at least one. The cleared log
    // below is what shows that the load is not repeated.
    EXPECT_GE(lines, 1);
    log.Clear();
    stamps->AddStamp(Vec3(0.f, 0.f, 10.f), Vec3(0.f, 0.f, 12.f), 4, "hoof");
    Frames(1);
    EXPECT_FALSE(log.Contains("hoof"));
}

TEST_F(StampTest, DestructionClearsTheGlobalAndGivesTheTexturesBack) {
    // Taken before the destruction, as the check below compares against it: the stamp texture and
    // the scratch texture must both be returned.
    const size_t inUse = render->temporaryInUse();
    engine.Destroy(stamps->node());
    Frames(1);
    // A global still pointing at a returned texture would let shaders sample whatever uses it
    // next.
    EXPECT_EQ(render->globals().GetTexture("_Global_Stamp_Texture"), nullptr);
    EXPECT_EQ(render->temporaryInUse(), inUse - 2);
}
