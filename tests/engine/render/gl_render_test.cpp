// Frames drawn by OpenGL in an offscreen context (SDL's offscreen driver, or the display when there is
// one), read back and compared loosely with the colours they should have at a few pixels: the 3D scene,
// the UI on top, textures the right way up, render textures and immediate drawing, fog, sky, the
// vignette, a shader that does not build, and a screenshot through the main loop. Skips without a context.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/vignette.h"
#include "engine/resources/material.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"
#include "support/gl_window.h"
#include "support/temp_content.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

// The size asked of the window. Checks that need the real one take it from the drawable or the
// picture read back, but fixed positions such as the 150 pixel wide label count on roughly this
// much room.
constexpr int kW = 160, kH = 120;

// The window and its context are made once for the suite, while each test gets a fresh engine with
// resources rooted in a temporary folder and a render system on the OpenGL backend. A test builds
// a small scene with MakeCamera and Quad, draws and reads it back with Frame, then samples colours
// through At and Near. Drawing straight into a render texture needs no camera and no engine step.
class GlRender : public ::testing::Test {
protected:
    // Stays null when no context could be made; why then holds the reason shown by the skip
    // message.
    static inline Window* window = nullptr;
    static inline std::string why;

    static void SetUpTestSuite() {
        window = testsupport::SharedGlWindow(kW, kH, testsupport::GlSurface::Offscreen, why);
    }

    testsupport::TempContent content;
    std::unique_ptr<Engine> engine;
    RenderSystem* rs = nullptr;
    Resources* res = nullptr;

    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the tests can use rs, res
        // and window without checking them.
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 context can be made here (" << why << ")";
        engine = std::make_unique<Engine>();
        res = &engine->AddSubsystem<Resources>(*engine, std::vector<std::filesystem::path>{content.root()});
        std::string error;
        auto backend = MakeGlBackend(error);
        if (!backend) GTEST_SKIP() << "the context is not usable: " << error;
        rs = &engine->AddSubsystem<RenderSystem>(*engine, std::move(backend));
        Vec2 size = window->drawableSize();
        // Cameras convert to pixels with this size, so it has to match the drawable for
        // WorldToScreenPoint to name the right pixel in a picture read back.
        Input::Of(*engine)->SetScreenSize(int(size.x), int(size.y));
    }
    // The engine goes while the suite's window, and with it the context, still exists, so the
    // renderer is torn down with a context to work in.
    void TearDown() override { engine.reset(); }

    // The tag is what lets Camera::Main find it in the tests. The rotation is left alone, so the
    // camera looks along +z and objects at z = 0 are 5 units ahead of one placed at z = -5.
    Camera* MakeCamera(Vec3 pos, Color background, CameraClearFlags clear = CameraClearFlags::SolidColor) {
        Node* n = engine->CreateNode("Main Camera");
        n->SetTag("MainCamera");
        n->transform().SetPosition(pos);
        auto* c = n->AddComponent<Camera>();
        c->clearFlags = clear;
        c->backgroundColor = background;
        return c;
    }
    // Every call makes its own material, so setting a texture on one object's material leaves the
    // others as they were.
    MeshRenderer* Quad(const std::string& name, Vec3 pos, Vec3 scale, const std::string& shader, Color color,
                       PrimitiveType type = PrimitiveType::Quad) {
        Node* n = engine->CreateNode(name);
        n->transform().SetPosition(pos);
        n->transform().SetLocalScale(scale);
        n->AddComponent<MeshFilter>()->SetSharedMesh(PrimitiveMesh(type));
        auto* r = n->AddComponent<MeshRenderer>();
        auto m = std::make_shared<Material>();
        m->SetShader(shader);
        m->SetColor(color);
        r->SetSharedMaterial(m);
        return r;
    }
    // One frame, read back; pixel(x, y) counts from the lower left like the screen.
    std::shared_ptr<Texture> Frame() {
        // The step has to come first, since it draws the frame that ReadPixels then fetches.
        engine->Step(1.0 / 60.0);
        auto shot = rs->ReadPixels();
        // An ASSERT cannot be used in a function that returns a value, so callers check for null
        // themselves before they sample.
        EXPECT_NE(shot, nullptr);
        return shot;
    }
    static Color At(const std::shared_ptr<Texture>& t, int x, int y) {
        // Texture rows count from the top, so y is turned over: in a picture 120 high, y = 0 reads
        // row 119.
        return t->GetPixel(x, t->height() - 1 - y);
    }
};

// Within a tolerance: llvmpipe, other drivers and filtering all round a little differently.
::testing::AssertionResult Near(const Color& got, const Color& want, float tol = 0.12f) {
    // Compared channel by channel, leaving alpha out; 0.12 is about 30 steps of 255.
    if (std::fabs(got.r - want.r) <= tol && std::fabs(got.g - want.g) <= tol &&
        std::fabs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

TEST_F(GlRender, TheSceneThenTheUiOnTop) {
    MakeCamera(Vec3(0, 0, -5), Color(0, 0, 1));
    Quad("red", Vec3(0, 0, 0), Vec3(2, 2, 1), "Unlit/Color", Color(1, 0, 0));
    auto* box = Quad("lit box", Vec3(2.2f, 0, 0), Vec3(1.f), "Standard", Color(1, 1, 1), PrimitiveType::Cube);
    Node* sun = engine->CreateNode("Sun");
    auto* light = sun->AddComponent<Light>();  // shines along +z, onto the faces that look at the camera
    rs->settings().ambientLight = Color(0.2f, 0.2f, 0.2f);
    auto& ui = engine->AddSubsystem<UiSystem>(*engine);
    (void)ui;
    Node* canvas = engine->CreateNode("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    Node* chip = canvas->CreateChild("chip");
    auto* rt = chip->AddComponent<RectTransform>();
    // Anchors and pivot all at the lower left make the position an offset from that corner: the
    // chip covers 4 to 24 both ways, around the sample at (12, 12).
    rt->SetAnchorMin(Vec2(0.f));
    rt->SetAnchorMax(Vec2(0.f));
    rt->SetPivot(Vec2(0.f));
    rt->SetAnchoredPosition(Vec2(4, 4));
    rt->SetSizeDelta(Vec2(20, 20));
    chip->AddComponent<Image>()->SetColor(Color(1, 1, 1));
    Node* label = canvas->CreateChild("label");
    auto* lrt = label->AddComponent<RectTransform>();
    // Pinned by its top left corner, so the label hangs down 40 from the top edge, the same strip
    // the yellow count scans.
    lrt->SetAnchorMin(Vec2(0, 1));
    lrt->SetAnchorMax(Vec2(0, 1));
    lrt->SetPivot(Vec2(0, 1));
    lrt->SetSizeDelta(Vec2(150, 40));
    auto* text = label->AddComponent<Text>();
    text->SetText("MMMM");
    text->SetFontSize(30);
    text->SetColor(Color(1, 1, 0));

    auto shot = Frame();
    ASSERT_NE(shot, nullptr);
    const int cx = shot->width() / 2, cy = shot->height() / 2;
    EXPECT_TRUE(Near(At(shot, cx, cy), Color(1, 0, 0))) << "the quad in the middle";
    EXPECT_TRUE(Near(At(shot, cx, 30), Color(0, 0, 1))) << "the background below it";
    EXPECT_TRUE(Near(At(shot, 12, 12), Color(1, 1, 1))) << "the UI image over the background";
    // The line from the camera to the box's centre crosses the plane z = -0.5 at x = 2.2 * 4.5 / 5
    // = 1.98. For a cube one unit wide that is inside the front face (1.7 to 2.7), so the sample
    // does not hit a side.
    Vec3 boxOnScreen = Camera::Main(*engine)->WorldToScreenPoint(box->transform().position());
    Color lit = At(shot, int(boxOnScreen.x), int(boxOnScreen.y));
    EXPECT_GT(lit.r, 0.9f) << "lit face";
    // Counting is used because the exact place of a glyph's pixels depends on the font and its
    // smoothed edges. White and blue pixels fail the test on b, so the box and the background do
    // not add to the count.
    int yellow = 0;
    for (int y = shot->height() - 40; y < shot->height(); ++y)
        for (int x = 0; x < 150; ++x) {
            Color c = At(shot, x, y);
            if (c.r > 0.8f && c.g > 0.8f && c.b < 0.3f) ++yellow;
        }
    EXPECT_GT(yellow, 60) << "the text's glyphs in its colour at the top left";

    // The visible face points along -z, and light travelling the same way cannot reach it. Neither
    // camera nor box moves, so boxOnScreen still holds.
    sun->transform().SetEulerAngles(Vec3(0, 180, 0));  // now it shines at the backs
    (void)light;
    shot = Frame();
    Color shade = At(shot, int(boxOnScreen.x), int(boxOnScreen.y));
    EXPECT_TRUE(Near(shade, Color(0.2f, 0.2f, 0.2f), 0.06f)) << "only the ambient light is left";
}

TEST_F(GlRender, TexturesAreTheRightWayUpAndSkyAndFogColourTheFar) {
    // Top row red, green; bottom row blue, white.
    auto tex = std::make_shared<Texture>(
        2, 2, std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    // Without filtering each texel stays a flat block of colour; blended, four texels stretched
    // over the quad would run into one another at the samples.
    tex->bilinear = false;
    MakeCamera(Vec3(0, 0, -5), Color(0, 0, 0), CameraClearFlags::Skybox);
    // Two units wide around x = -1.5, so the texel centres fall at x = -2 and -1, y = 0.5 and
    // -0.5, which are the points sampled below.
    auto* pic = Quad("picture", Vec3(-1.5f, 0, 0), Vec3(2, 2, 1), "Unlit/Texture", Color(1, 1, 1));
    pic->material().SetTexture("_MainTex", tex);
    Quad("far", Vec3(40, 0, 100), Vec3(60, 60, 1), "Unlit/Color", Color(1, 1, 1));
    auto sky = std::make_shared<Material>();
    sky->SetShader("Skybox/Gradient");
    // Sky and horizon share one colour, so a sample above the horizon is green at any height and
    // the gradient shows only below it.
    sky->SetColor("_SkyColor", Color(0, 1, 0));
    sky->SetColor("_HorizonColor", Color(0, 1, 0));
    sky->SetColor("_GroundColor", Color(0, 0, 1));
    rs->settings().skybox = sky;
    rs->settings().fog = true;
    rs->settings().fogColor = Color(1, 0, 1);
    // The picture, 5 units away, is nearer than the start and keeps its colours; the far quad, 105
    // units ahead, is past the end and takes the fog colour entirely.
    rs->settings().fogStartDistance = 10.f;
    rs->settings().fogEndDistance = 50.f;

    auto shot = Frame();
    ASSERT_NE(shot, nullptr);
    Camera* cam = Camera::Main(*engine);
    auto px = [&](Vec3 w) {
        Vec3 s = cam->WorldToScreenPoint(w);
        return At(shot, int(s.x), int(s.y));
    };
    EXPECT_TRUE(Near(px(Vec3(-2.f, 0.5f, 0)), Color(1, 0, 0)))
        << "upper left of the quad: the top-left texel";
    EXPECT_TRUE(Near(px(Vec3(-1.f, 0.5f, 0)), Color(0, 1, 0)));
    EXPECT_TRUE(Near(px(Vec3(-2.f, -0.5f, 0)), Color(0, 0, 1)));
    EXPECT_TRUE(Near(px(Vec3(-1.f, -0.5f, 0)), Color(1, 1, 1)));
    EXPECT_TRUE(Near(px(Vec3(30, 0, 100)), Color(1, 0, 1))) << "the far quad is all fog";
    // Green rather than magenta here also shows that the fog leaves the sky alone.
    EXPECT_TRUE(Near(At(shot, 2, shot->height() - 3), Color(0, 1, 0))) << "the sky above";
    Color below = At(shot, 2, 2);
    // The sample may lie anywhere in the blend from green to blue, so only the lead of blue over
    // green is tested.
    EXPECT_GT(below.b, below.g + 0.2f) << "turning to the ground below the horizon";
}

// Once a packaged picture is on the GPU its pixels leave memory; it still draws, and still reads back.
TEST_F(GlRender, APackagedPictureDropsItsPixelsOnceUploadedAndStillDrawsAndReads) {
    // Packed as red, green, blue, alpha from the high byte down, and indexed [y][x] with row 0 on
    // top: red and green above blue and white.
    const uint32_t corners[2][2] = {{0xFF0000FFu, 0x00FF00FFu}, {0x0000FFFFu, 0xFFFFFFFFu}};
    content.WriteImage("Textures/corners.png", 2, 2, [&](int x, int y) { return corners[y][x]; });
    auto tex = res->Load<Texture>("Textures/corners");
    ASSERT_NE(tex, nullptr);
    tex->bilinear = false;
    MakeCamera(Vec3(0, 0, -5), Color(0, 0, 0));
    Quad("picture", Vec3(0, 0, 0), Vec3(2, 2, 1), "Unlit/Texture", Color(1, 1, 1))
        ->material()
        .SetTexture("_MainTex", tex);
    Camera* cam = Camera::Main(*engine);
    // The first frame uploads the pixels and lets them go; the second has to draw with nothing
    // left in memory.
    for (int frame = 0; frame < 2; ++frame) {
        auto shot = Frame();
        ASSERT_NE(shot, nullptr);
        auto px = [&](Vec3 w) {
            Vec3 s = cam->WorldToScreenPoint(w);
            return At(shot, int(s.x), int(s.y));
        };
        EXPECT_TRUE(Near(px(Vec3(-0.5f, 0.5f, 0)), Color(1, 0, 0))) << "frame " << frame;
        EXPECT_TRUE(Near(px(Vec3(0.5f, -0.5f, 0)), Color(1, 1, 1))) << "frame " << frame;
        EXPECT_FALSE(tex->hasPixelsInMemory()) << "frame " << frame;
    }
    // Exact equality is fair here, unlike for the samples above, because no drawing or filtering
    // lies between the file and this value.
    EXPECT_EQ(tex->GetPixel(1, 0), Color(0, 1, 0, 1)) << "read back from the file's bytes";
}

// A video's picture: one texture without mipmaps whose pixels are replaced every frame; each draw shows
// the pixels it has then.
TEST_F(GlRender, ATextureWhosePixelsAreReplacedDrawsTheNewOnes) {
    // 16 pixels of four bytes, to match the 4 by 4 picture.
    auto fill = [](const Color& c) {
        std::vector<uint8_t> px;
        for (int i = 0; i < 16; ++i)
            px.insert(px.end(), {uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), 255});
        return px;
    };
    auto picture = std::make_shared<Texture>(4, 4, fill(Color(1, 0, 0)));
    picture->mipmaps = false;
    auto target = rs->GetTemporary(8, 8);
    // The neighbours in this list differ, so a draw that still used the previous upload would show
    // the colour of the round before.
    for (const Color& c : {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 1)}) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        std::vector<uint8_t> px = fill(c);
        picture->SwapPixels(px);
        // Draws at once, with no engine step, over the whole 8 by 8 target, so the pixel read at
        // (4, 4) is well inside.
        rs->DrawTexture(target.get(), Rect(0, 0, 8, 8), picture);
        auto read = rs->ReadPixels(target.get());
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(Near(read->GetPixel(4, 4), c));
    }
    // Goes back to the render system that lent it, once the last read is done.
    rs->ReleaseTemporary(target);
}

TEST_F(GlRender, RenderTexturesCamerasIntoThemAndImmediateDrawing) {
    auto rt = std::make_shared<RenderTexture>(64, 64, 24);
    Camera* cam = MakeCamera(Vec3(0, 0, -5), Color(0, 1, 0));
    cam->orthographic = true;
    cam->targetTexture = rt;
    // Reaches 2.5 units from the middle. The target is square, so the view is as wide as it is
    // high and shows the same border of background on all sides.
    Quad("square", Vec3(0, 0, 0), Vec3(5, 5, 1), "Unlit/Color", Color(1, 0, 0));
    engine->Step(1.0 / 60.0);
    // The camera draws into the texture, so the read names it; ReadPixels without an argument, as
    // in Frame, would fetch the screen.
    auto read = rs->ReadPixels(rt.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->width(), 64);
    EXPECT_TRUE(Near(read->GetPixel(32, 32), Color(1, 0, 0))) << "the square in the middle";
    EXPECT_TRUE(Near(read->GetPixel(1, 1), Color(0, 1, 0))) << "the background at the edge";

    // A one-channel mask: clear, cover the top 8 rows, copy to another with the brush's passes.
    auto brush = std::make_shared<Material>();
    brush->SetShader("Custom/Brush");
    auto mask = rs->GetTemporary(32, 32, 0, RenderTextureFormat::R8);
    auto copy = rs->GetTemporary(32, 32, 0, RenderTextureFormat::R8);
    // The source is white, yet pass 1 leaves the mask at zero, which the sample at (5, 20)
    // confirms.
    rs->Blit(rs->whiteTexture(), mask.get(), brush.get(), 1);
    // Pass 2 carries the source over unchanged: white into rows 0 to 7, the rest of the mask
    // untouched.
    rs->DrawTexture(mask.get(), Rect(0, 0, 32, 8), rs->whiteTexture(), brush.get(), 2);
    // Has to be set before the strip, whose pass 0 uses it; the mask has one channel, so only the
    // red 0.5 shows up in the result.
    brush->SetColor(Color(0.5f, 1, 1, 1));
    // The corners go in zigzag order, as a strip needs: its two triangles then fill the square
    // from 20 to 30. Going round the outline instead would leave part of it empty.
    rs->DrawTriangleStrip(mask.get(), {{20, 20}, {20, 30}, {30, 20}, {30, 30}},
                          {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, rs->whiteTexture(), brush.get(), 0);
    // The samples are read from the copy, so they also check that pass 2 moves a whole mask
    // without turning it over.
    rs->Blit(mask, copy.get(), brush.get(), 2);
    auto m = rs->ReadPixels(copy.get());
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->GetPixel(5, 2).r, 0.95f) << "y runs down: row 2 is near the top";
    EXPECT_LT(m->GetPixel(5, 20).r, 0.05f) << "cleared";
    EXPECT_NEAR(m->GetPixel(25, 25).r, 0.5f, 0.05f) << "the strip blended in at the brush colour";
}

TEST_F(GlRender, TheVignetteDarkensTheEdgesOnly) {
    // Nothing but a white background is drawn, so blur and colour shifts have nothing to change in
    // the middle, and a dark corner can only come from the vignette.
    Camera* cam = MakeCamera(Vec3(0, 0, -5), Color(1, 1, 1));
    auto* v = cam->node()->AddComponent<Vignette>();
    v->intensity = 4.f;
    v->blur = 0.5f;
    v->blurSpread = 3.f;
    v->chromaticAberration = 8.f;
    auto shot = Frame();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(Near(At(shot, shot->width() / 2, shot->height() / 2), Color(1, 1, 1)));
    EXPECT_LT(At(shot, 1, 1).r, 0.3f) << "a dark corner";
    v->SetEnabled(false);
    shot = Frame();
    EXPECT_TRUE(Near(At(shot, 1, 1), Color(1, 1, 1))) << "gone with the component";
}

TEST_F(GlRender, AShaderThatDoesNotBuildDrawsAsStandard) {
    // The vertex stage uses a name that is not declared, so it cannot compile, while the fragment
    // stage has no such error.
    content.Write("Shaders/Broken.shader", R"({"passes": [{"vertex": "void main() { gl_Position = nope; }",
        "fragment": "out vec4 c; void main() { c = vec4(1); }"}]})");
    MakeCamera(Vec3(0, 0, -5), Color(0, 0, 0));
    Quad("odd", Vec3(0, 0, 0), Vec3(3, 3, 1), "Broken", Color(0, 1, 0));
    // The scene has no light, so full white ambient is what lets the material's green come through
    // the Standard shader unchanged.
    rs->settings().ambientLight = Color(1, 1, 1);
    // Has to be in place before the first frame, because the shader is built when it is first
    // drawn with.
    LogCapture log;
    auto shot = Frame();
    // A second frame with the same shader: the single error counted below shows that the failure
    // is not reported again on each draw.
    Frame();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(Near(At(shot, shot->width() / 2, shot->height() / 2), Color(0, 1, 0)))
        << "drawn, lit by the ambient";
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "shader 'Broken' pass 0 does not build"));
}

TEST_F(GlRender, TheMainLoopWritesAScreenshotOfTheLastTick) {
    MakeCamera(Vec3(0, 0, -5), Color(1, 0.5f, 0));
    // Must outlive both the run that writes the picture and the load that reads it.
    testsupport::TempDir dir;
    LoopOptions o;
    o.ticks = 3;
    o.steppedClock = true;
    o.screenshot = (dir / "frame.png").string();
    MainLoop loop(*engine, window);
    EXPECT_EQ(loop.Run(o), 0);
    EXPECT_EQ(loop.framesRun(), 3);
    SDL_Surface* png = IMG_Load(o.screenshot.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    Vec2 size = window->drawableSize();
    EXPECT_EQ(png->w, int(size.x));
    EXPECT_EQ(png->h, int(size.y));
    // Gives four bytes per pixel in the order red, green, blue, alpha in memory, whatever format
    // the loader chose for the PNG, so the indexes into p are fixed.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    // Rows are pitch bytes apart, which can be more than width * 4, so the row offset uses pitch
    // and the column offset 4 bytes a pixel.
    const uint8_t* p =
        static_cast<const uint8_t*>(rgba->pixels) + (rgba->h / 2) * rgba->pitch + (rgba->w / 2) * 4;
    EXPECT_GT(p[0], 240);
    // Half of 255 is 127.5; the margin of 12 leaves room for rounding by the driver.
    EXPECT_NEAR(p[1], 128, 12);
    EXPECT_LT(p[2], 16);
    EXPECT_EQ(p[3], 255) << "opaque, whatever the framebuffer's alpha";
    // The conversion made a second surface, so both have to be freed, and p is dead from here on.
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
}

}  // namespace
