// Cameras: world, screen and viewport points go there and back for a table of cameras, known points land
// where the axes say they should, and the main camera is the enabled one tagged for it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Camera geometry is checked here without drawing a frame: a test sets the screen size on Input,
// places a camera with Make, and compares its conversions with known values or with the point it
// started from. Input has to exist first, because a camera without a target texture takes its
// pixel size from the screen. The main camera test builds engines of its own, so that it can
// choose their subsystems.
class Cameras : public testsupport::EngineTest {
protected:
    Input* input = nullptr;
    void SetUp() override { input = &engine.AddSubsystem<Input>(engine); }

    Camera* Make(const std::string& name, Vec3 pos, Vec3 euler) {
        Node* n = engine.CreateNode(name);
        n->transform().SetPosition(pos);
        n->transform().SetEulerAngles(euler);
        return n->AddComponent<Camera>();
    }
};

// The tolerance holds per axis, not for the distance, and an axis that is off does not stop the
// other two from being reported.
void ExpectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(Cameras, PointsGoToTheScreenAndBackForEveryKindOfCamera) {
    struct Case {
        const char* name;
        bool ortho;
        Vec3 position, euler;
        // Goes into both fieldOfView (degrees) and orthographicSize (half the visible height); the
        // ortho flag decides which one counts.
        float fovOrSize;
        int screenW, screenH;
        Rect rect;
        int targetW, targetH;  // 0: the screen
    };
    const Case cases[] = {
        {"straight ahead", false, {0, 0, 0}, {0, 0, 0}, 60, 540, 960, {0, 0, 1, 1}, 0, 0},
        {"race camera", false, {0, 3.4f, -6.5f}, {16, 0, 0}, 60, 540, 960, {0, 0, 1, 1}, 0, 0},
        {"turned and rolled", false, {5, -2, 8}, {-20, 135, 30}, 45, 1280, 720, {0, 0, 1, 1}, 0, 0},
        {"narrow lens", false, {0, 1, 0}, {0, -90, 0}, 10, 800, 600, {0, 0, 1, 1}, 0, 0},
        {"half the screen", false, {0, 2, -3}, {10, 20, 0}, 70, 1000, 500, {0.5f, 0.25f, 0.5f, 0.5f}, 0, 0},
        {"top-down ortho", true, {0, 500, 60}, {90, 0, 0}, 60, 540, 960, {0, 0, 1, 1}, 0, 0},
        {"ortho into a texture", true, {1, 2, 3}, {0, 30, 0}, 4, 540, 960, {0, 0, 1, 1}, 256, 2048},
        {"perspective into a texture", false, {0, 0, -10}, {5, 5, 5}, 60, 540, 960, {0, 0, 1, 1}, 128, 64},
    };
    // Given in the camera's own frame with z above 0, so they are in front of it, but not always
    // in view: at depth 12 the 10 degree lens sees about 1.4 to each side, and x = 1.5 lies
    // outside. The conversions must not clamp such points.
    const Vec3 offsets[] = {{0, 0, 5}, {1.5f, -0.5f, 12}, {-3, 2, 40}, {0.2f, 0.1f, 0.9f}};
    for (const Case& c : cases) {
        input->SetScreenSize(c.screenW, c.screenH);
        Camera* cam = Make(c.name, c.position, c.euler);
        cam->orthographic = c.ortho;
        cam->fieldOfView = c.fovOrSize;
        cam->orthographicSize = c.fovOrSize;
        cam->rect = c.rect;
        if (c.targetW) cam->targetTexture = std::make_shared<RenderTexture>(c.targetW, c.targetH, 0);
        const Transform& t = cam->transform();
        for (const Vec3& o : offsets) {
            // In front of the camera, in its own frame, then into the world.
            Vec3 world = t.TransformPoint(o);
            std::string what = std::string(c.name) + " at " + std::to_string(o.x) + "," +
                               std::to_string(o.y) + "," + std::to_string(o.z);
            Vec3 screen = cam->WorldToScreenPoint(world);
            // The node is unscaled, so the local z is also the distance in world units.
            EXPECT_NEAR(screen.z, o.z, 1e-3f) << what << ": z is the distance along forward";
            // The error allowed grows with depth, since a small slip in pixels moves a far point
            // further: 0.002 up to depth 1, 0.08 at depth 40.
            ExpectNear(cam->ScreenToWorldPoint(screen), world, 2e-3f * std::max(1.f, o.z),
                       what + " via the screen");
            Vec3 vp = cam->WorldToViewportPoint(world);
            ExpectNear(cam->ViewportToWorldPoint(vp), world, 2e-3f * std::max(1.f, o.z),
                       what + " via the viewport");
            ExpectNear(cam->ViewportToScreenPoint(vp), screen, 1e-2f, what + " viewport to screen");
            Ray ray = cam->ScreenPointToRay(Vec2(screen));
            Vec3 along = world - ray.origin;
            // The cross product's length is the sine of the angle between the two, so normalizing
            // the offset makes this a limit on angle whatever the depth.
            EXPECT_NEAR(glm::length(glm::cross(math::Normalized(along), ray.direction)), 0.f, 1e-3f)
                << what << ": the ray through its screen point passes through it";
            // The cross product also vanishes for a ray pointing the opposite way; the sign of the
            // dot product rules that out.
            EXPECT_GT(glm::dot(along, ray.direction), 0.f) << what;
        }
        // The middle of the camera's rect looks straight ahead.
        Rect px = cam->pixelRect();
        // The centre is that of the camera's rect, not of the screen: for "half the screen" the
        // rect is 500 by 250 pixels from (500, 125), so its centre is (750, 250).
        ExpectNear(cam->ScreenToWorldPoint(Vec3(px.center(), 7.f)), c.position + t.forward() * 7.f, 2e-3f,
                   std::string(c.name) + " centre");
        // Ends the life of cam and of the transform behind t, so neither may be used past this
        // point.
        engine.DestroyImmediate(cam->node());
    }
}

TEST_F(Cameras, KnownPointsLandWhereTheAxesSay) {
    input->SetScreenSize(100, 100);
    Camera* cam = Make("eye", Vec3(0.f), Vec3(0.f));
    // With 90 degrees on a square screen the view reaches as far sideways as it is deep, so a
    // pixel is 50 + 50 * x / z: y = 1 at depth 2 gives 75.
    cam->fieldOfView = 90.f;
    struct Case {
        Vec3 world, screen;
    };
    const Case ahead[] = {
        {{0, 0, 1}, {50, 50, 1}},
        {{1, 0, 1}, {100, 50, 1}},  // +x is right
        {{0, 1, 2}, {50, 75, 2}},   // +y is up, pixels from the bottom
        {{-2, -2, 2}, {0, 0, 2}},   // the lower left corner
    };
    for (const Case& c : ahead)
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-3f, "looking along +z");

    // Turned to look along +x: its right is -z.
    cam->transform().SetEulerAngles(Vec3(0, 90, 0));
    ExpectNear(cam->WorldToScreenPoint(Vec3(4, 0, 0)), Vec3(50, 50, 4), 1e-3f, "ahead after the turn");
    // One unit to the right at depth 4 should land near 50 + 50 / 4 = 62.5.
    EXPECT_GT(cam->WorldToScreenPoint(Vec3(4, 0, -1)).x, 50.f) << "-z is on the right";

    // Orthographic: half height 5 on a screen twice as wide as high covers x in -10..10.
    input->SetScreenSize(200, 100);
    cam->transform().SetEulerAngles(Vec3(0.f));
    cam->orthographic = true;
    cam->orthographicSize = 5.f;
    ExpectNear(cam->WorldToScreenPoint(Vec3(10, 0, 3)), Vec3(200, 50, 3), 1e-3f, "ortho right edge");
    ExpectNear(cam->WorldToScreenPoint(Vec3(0, -5, 30)), Vec3(100, 0, 30), 1e-3f,
               "ortho bottom edge, any depth");
    // Pixel (0, 100) is the upper left corner, hence x = -10 and y = 5 in the origin below.
    Ray r = cam->ScreenPointToRay(Vec2(0, 100));
    ExpectNear(r.direction, Vec3(0, 0, 1), 1e-5f, "ortho rays run along forward");
    ExpectNear(r.origin, Vec3(-10, 5, cam->nearClipPlane), 1e-3f, "from the near plane");
}

TEST_F(Cameras, TheViewMatrixLooksDownMinusZAsTheGpuWants) {
    Camera* cam = Make("eye", Vec3(1, 2, 3), Vec3(10, 40, 0));
    Mat4 v = cam->worldToCameraMatrix();
    ExpectNear(Vec3(v * Vec4(1, 2, 3, 1)), Vec3(0.f), 1e-5f, "the camera sits at the origin");
    Vec3 ahead = cam->transform().position() + cam->transform().forward() * 5.f;
    ExpectNear(Vec3(v * Vec4(ahead, 1)), Vec3(0, 0, -5), 1e-4f, "forward is -z");
    // Scale on the node never squashes the view.
    cam->transform().SetLocalScale(Vec3(3, 0.5f, 2));
    // The point was computed before the scaling and is still 5 units ahead; a view matrix that
    // inverted the node's scale too would give -2.5.
    ExpectNear(Vec3(cam->worldToCameraMatrix() * Vec4(ahead, 1)), Vec3(0, 0, -5), 1e-4f, "scaled node");
}

TEST_F(Cameras, TheMainCameraIsTheEnabledOneTaggedForIt) {
    for (bool withRenderer : {false, true}) {
        Engine e;
        e.AddSubsystem<Input>(e);
        if (withRenderer) e.AddSubsystem<RenderSystem>(e);
        EXPECT_EQ(Camera::Main(e), nullptr) << "no camera yet";
        // Made first and left enabled without the tag, so taking the first camera found, or
        // falling back to one, would fail the checks below.
        Node* other = e.CreateNode("Other");
        other->AddComponent<Camera>();
        Node* main = e.CreateNode("Main");
        main->SetTag("MainCamera");
        auto* cam = main->AddComponent<Camera>();
        EXPECT_EQ(Camera::Main(e), cam) << (withRenderer ? "renderer" : "scene walk");
        cam->SetEnabled(false);
        EXPECT_EQ(Camera::Main(e), nullptr) << "a disabled camera is nobody's main camera";
        // Enabled again first, so that the inactive node alone accounts for the next null.
        cam->SetEnabled(true);
        main->SetActive(false);
        EXPECT_EQ(Camera::Main(e), nullptr) << "nor one on an inactive node";
    }
}

TEST_F(Cameras, SizesComeFromTheTargetOrTheScreen) {
    input->SetScreenSize(540, 960);
    Camera* cam = Make("c", Vec3(0.f), Vec3(0.f));
    EXPECT_EQ(cam->pixelWidth(), 540);
    EXPECT_FLOAT_EQ(cam->aspect(), 540.f / 960.f);
    // 0.5 + 0.75 passes 1, so the width is cut to 0.5 * 540 = 270 rather than 405.
    cam->rect = Rect(0.5f, 0.f, 0.75f, 0.5f);  // runs off the right edge: cut there
    EXPECT_EQ(cam->pixelRect(), Rect(270, 0, 270, 480));
    // The screen stays 540 by 960, so the size expected below can come only from the texture.
    cam->targetTexture = std::make_shared<RenderTexture>(256, 2048, 0, RenderTextureFormat::R8);
    cam->rect = Rect(0, 0, 1, 1);
    EXPECT_EQ(cam->pixelRect(), Rect(0, 0, 256, 2048));
}

}  // namespace
