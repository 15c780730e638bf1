// The frame the renderer builds, headless: which cameras draw what in which order, per-renderer materials,
// fallbacks for broken shaders, meshes and textures, global shader values, render textures and immediate
// drawing with the null backend, and the renderer's components read from a prefab.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/light.h"
#include "engine/render/render_fixture.h"
#include "engine/render/render_tweens.h"
#include "engine/render/shader_globals.h"
#include "engine/render/vignette.h"
#include "engine/resources/texture.h"
#include "engine/tween/tweens.h"

using namespace engine;

namespace {

// Builds frames from small scenes and compares which camera draws which items, in what order and
// with what material, shader and texture. Most tests follow one path: place cameras and boxes,
// call Build, then read Drawn or the frame's cameras, whose opaque and transparent lists are
// sorted by different rules. Scene changes show only after the next Build. Others go straight to
// the render system for global shader values, temporary textures and immediate drawing, or load a
// whole prefab and build from that.
class RenderFrames : public rendertest::RenderTest {};

TEST_F(RenderFrames, CamerasDrawTheirLayersInDepthOrder) {
    Camera* main = MakeCamera(Vec3(0, 0, -10));
    Camera* overlay = MakeCamera(Vec3(0, 0, -10), Vec3(0.f), "Overlay");
    // MakeCamera tags both cameras as main, so the overlay loses its tag to leave Camera::Main one
    // candidate.
    overlay->node()->SetTag("Untagged");
    overlay->depth = 5.f;
    main->depth = 1.f;
    // The mask holds one bit per layer. The overlay takes layer 8 alone and the main camera takes
    // all the others, so no box is drawn twice.
    overlay->cullingMask = 1u << 8;
    main->cullingMask = ~(1u << 8);
    MakeBox("ground", Vec3(0, 0, 0));
    MakeBox("weapon", Vec3(0, 0, 1))->node()->SetLayer(8);
    MakeBox("hidden", Vec3(2, 0, 0))->SetEnabled(false);
    Build();
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].camera, main) << "lower depth first";
    EXPECT_EQ(Drawn(0), std::vector<std::string>{"ground"});
    EXPECT_EQ(Drawn(1), std::vector<std::string>{"weapon"});
    EXPECT_EQ(Camera::Main(engine), main);
}

TEST_F(RenderFrames, OpaqueNearFirstTransparentFarFirstAndSortingOrderOnTop) {
    MakeCamera(Vec3(0, 0, -10));
    auto glass = Mat("Unlit/Transparent", Color(1, 1, 1, 0.5f));
    MakeBox("far", Vec3(0, 0, 20));
    MakeBox("near", Vec3(0, 0, 2));
    MakeBox("glass far", Vec3(0, 0, 15), glass);
    MakeBox("glass near", Vec3(0, 0, 1), glass);
    MakeBox("label", Vec3(0, 0, 30), glass)->sortingOrder = 10;
    auto* forced = MakeBox("forced into the transparent queue", Vec3(0, 0, 5), Mat("Standard"));
    // The material's own queue moves the box to the transparent list, although its shader is the
    // opaque Standard one.
    forced->sharedMaterial()->renderQueue = 3000;
    Build();
    // Seen from z = -10, the opaque boxes are 12 and 30 away and go near first. The transparent
    // ones go far first: 25, 15, 11. The label is farthest of all at 40 and would come first among
    // them, but its sorting order of 10 puts it last.
    EXPECT_EQ(Drawn(),
              (std::vector<std::string>{"near", "far", "glass far", "forced into the transparent queue",
                                        "glass near", "label"}));
}

// Opaque things of one shader are grouped by material in the order their first one came, never by
// where the materials sit in memory: that changes from run to run, and with it which of two surfaces
// at one depth shows.
TEST_F(RenderFrames, OpaqueMaterialsDrawInTheOrderTheyCameWhereverTheySitInMemory) {
    MakeCamera(Vec3(0, 0, -10));
    auto a = Mat("Standard", Color(1, 0, 0, 1)), b = Mat("Standard", Color(0, 0, 1, 1));
    // The material higher in memory first, so that an order by address would swap the groups.
    const bool aLower = std::less<const Material*>{}(a.get(), b.get());
    auto high = aLower ? b : a, low = aLower ? a : b;
    MakeBox("high", Vec3(0, 0, 5), high);
    MakeBox("low", Vec3(0, 0, 2), low);
    MakeBox("high, nearer", Vec3(0, 0, 1), high);
    Build();
    // The boxes are 11, 15 and 12 away. By distance alone "low" would come between the two that
    // share a material; grouping keeps those together and sorts near first within the group.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"high, nearer", "high", "low"}));
}

TEST_F(RenderFrames, ThingsOutOfViewAreLeftOutUnlessTheWorldIsBent) {
    MakeCamera(Vec3(0, 0, 0));
    MakeBox("ahead", Vec3(0, 0, 10));
    auto* behind = MakeBox("behind", Vec3(0, 0, -10));
    MakeBox("far beyond the far plane", Vec3(0, 0, 5000));
    Build();
    EXPECT_EQ(Drawn(), std::vector<std::string>{"ahead"});
    // The flag tells whether the last built frame drew the renderer, so it has to be read after a
    // Build.
    EXPECT_TRUE(engine.Find("ahead")->GetComponent<MeshRenderer>()->isVisible());
    EXPECT_FALSE(behind->isVisible());
    // Any bend in the world turns culling by bounds off, so the box behind the camera and the one
    // past the far plane are both kept.
    rs->globals().SetFloat("_Global_WorldCurved_Y", -14.f);
    Build();
    EXPECT_EQ(Drawn().size(), 3u) << "bent geometry is not where its bounds say";
}

TEST_F(RenderFrames, MaterialOfARendererIsItsOwnCopyAndTweensColourOnlyIt) {
    MakeCamera();
    auto shared = Mat("Standard", Color(1, 0, 0));
    auto* a = MakeBox("a", Vec3(0, 0, 0), shared);
    auto* b = MakeBox("b", Vec3(1, 0, 0), shared);
    // Asking for material() gives this renderer a copy of its own, so the offset and the tween
    // below reach neither the shared material nor box b.
    a->material().SetMainTextureOffset(Vec2(0.5f, 0));
    tween::ColorTo(a, Color(0, 0, 1), 1.f).SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_NEAR(a->material().color().b, 0.5f, 0.05f) << "halfway to blue";
    EXPECT_EQ(b->sharedMaterial(), shared) << "the other box keeps the shared material";
    EXPECT_EQ(shared->color(), Color(1, 0, 0));
    EXPECT_EQ(shared->mainTextureOffset(), Vec2(0.f));
    // This brings the total to 1.1 s, past the tween's one second, so the colour must now be
    // exactly the target and not merely near it.
    Seconds(0.6);
    EXPECT_EQ(a->material().color(), Color(0, 0, 1));
    engine.Destroy(a->node());
    Frames(1);
    EXPECT_EQ(Tweens::Of(engine).activeCount(), 0u) << "the tween went with the node";
}

TEST_F(RenderFrames, BrokenShadersMeshesAndTexturesFallBackWithOneLineEach) {
    // The file is valid JSON, but its passes are a number where a list is needed.
    content.Write("Shaders/Broken.shader", "{\"passes\": 3}");
    // Queue 3000 puts this shader's boxes in the transparent list, where the check further down
    // looks for it.
    content.Write("Shaders/Custom/Glow.shader",
                  R"({"queue": 3000, "keywords": ["_GLOW"], "passes": [{"blend": "Additive", "zWrite": false,
                      "vertex": "void main() {}", "fragment": "void main() {}"}]})");
    MakeCamera();
    LogCapture log;
    MakeBox("unknown", Vec3(0, 0, 0), Mat("Nope/Never"));
    MakeBox("broken", Vec3(1, 0, 0), Mat("Broken"));
    MakeBox("glow", Vec3(2, 0, 0), Mat("Custom/Glow"));
    auto textured = Mat("Unlit/Texture");
    textured->SetMainTexture("Textures/missing");
    MakeBox("untextured", Vec3(3, 0, 0), textured);
    Node* bad = engine.CreateNode("bad mesh");
    auto mesh = std::make_shared<Mesh>("torn");
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}});
    // Index 2 is out of range, since two vertices allow only 0 and 1.
    mesh->SetTriangles({0, 1, 2});
    bad->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    bad->AddComponent<MeshRenderer>();
    // Several builds in a row show that a fault is reported once and not again with each frame.
    for (int i = 0; i < 3; ++i)
        Build();
    std::vector<std::string> drawn = Drawn();
    // Only the set of names matters here, so sorting takes the drawing order out of the
    // comparison.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<std::string>{"broken", "glow", "unknown", "untextured"}))
        << "all but the torn mesh";
    for (const RenderItem& item : frame.cameras[0].opaque) {
        std::string n = item.source->node()->name();
        if (n == "unknown" || n == "broken") {
            // A shader that is missing or cannot be read is replaced by Standard, so the box still
            // shows.
            EXPECT_EQ(item.shader->name, "Standard") << n;
        }
        if (n == "untextured") {
            EXPECT_EQ(item.mainTexture, rs->whiteTexture());
        }
    }
    EXPECT_EQ(frame.cameras[0].transparent[0].shader->name, "Custom/Glow") << "a shader file of the content";
    // The four are the unknown shader, the broken shader file, the missing texture and the torn
    // mesh.
    EXPECT_EQ(log.Count(LogLevel::Error), 4u) << "one line each, not one a frame";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no shader 'Nope/Never'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken.shader"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no texture 'Textures/missing'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "index 2 is past its 2 vertices"));
}

TEST_F(RenderFrames, GlobalsKeywordsLightAndVignetteReachTheFrame) {
    ShaderGlobals& g = rs->globals();
    // The id belongs to the name and not to one set of globals, so it can be looked up once and
    // kept.
    int id = ShaderGlobals::PropertyToID("_Global_Stamp_OffsetZ");
    EXPECT_EQ(id, ShaderGlobals::PropertyToID("_Global_Stamp_OffsetZ")) << "ids are stable";
    EXPECT_EQ(ShaderGlobals::PropertyName(id), "_Global_Stamp_OffsetZ");
    g.SetFloat(id, -5.f);
    EXPECT_EQ(g.GetFloat("_Global_Stamp_OffsetZ"), -5.f) << "by id and by name alike";
    g.SetVector("_Global_Stamp_TexelSize", Vec4(1 / 15.f, 1 / 120.f, 1 / 256.f, 1 / 2048.f));
    EXPECT_FLOAT_EQ(g.GetVector("_Global_Stamp_TexelSize").w, 1 / 2048.f);
    auto tex = std::make_shared<RenderTexture>(256, 2048, 0, RenderTextureFormat::R8);
    g.SetTexture("_Global_Stamp_Texture", tex);
    EXPECT_EQ(g.GetTexture("_Global_Stamp_Texture"), tex);
    g.SetTexture("_Global_Stamp_Texture", nullptr);
    EXPECT_EQ(g.GetTexture("_Global_Stamp_Texture"), nullptr) << "cleared";
    g.EnableKeyword("_CURVED_SHADOW");
    EXPECT_TRUE(g.IsKeywordEnabled("_CURVED_SHADOW"));
    g.DisableKeyword("_CURVED_SHADOW");
    EXPECT_FALSE(g.IsKeywordEnabled("_CURVED_SHADOW"));
    EXPECT_TRUE(rs->shaders().Find("Standard").KnowsKeyword("_CURVED_SHADOW"));

    Camera* cam = MakeCamera();
    auto* v = cam->node()->AddComponent<Vignette>();
    Node* sun = engine.CreateNode("Sun");
    // A turn of 90 degrees about x points the node's forward, +z, straight down.
    sun->transform().SetEulerAngles(Vec3(90, 0, 0));
    auto* light = sun->AddComponent<Light>();
    light->intensity = 2.f;
    Build();
    EXPECT_FALSE(frame.cameras[0].vignette) << "all zero shows nothing";
    ASSERT_TRUE(frame.light.present);
    EXPECT_NEAR(frame.light.direction.y, -1.f, 1e-5f) << "shines along its forward, down";
    // The frame holds colour times intensity: white * 2 in each channel, while alpha stays at 1.
    EXPECT_EQ(frame.light.color, Color(2, 2, 2, 1));
    v->intensity = 4.f;
    Build();
    EXPECT_TRUE(frame.cameras[0].vignette);
    EXPECT_EQ(frame.cameras[0].vignetteSettings.intensity, 4.f);
    // A disabled vignette is treated as if the camera had none, even with its intensity still at
    // 4.
    v->SetEnabled(false);
    Build();
    EXPECT_FALSE(frame.cameras[0].vignette);
}

TEST_F(RenderFrames, TemporaryTexturesAreReusedAndImmediateDrawingCounts) {
    auto a = rs->GetTemporary(256, 2048, 0, RenderTextureFormat::R8);
    auto b = rs->GetTemporary(256, 2048, 0, RenderTextureFormat::R8);
    EXPECT_NE(a, b) << "both in use";
    EXPECT_EQ(rs->temporaryInUse(), 2u);
    // Releasing hands the texture back for reuse. The next request with the same size and format
    // gets that very object, so whoever released it must not go on drawing into it.
    rs->ReleaseTemporary(a);
    EXPECT_EQ(rs->GetTemporary(256, 2048, 0, RenderTextureFormat::R8), a) << "a released one comes back";
    EXPECT_NE(rs->GetTemporary(256, 2048, 0, RenderTextureFormat::ARGB32), a) << "not of another format";
    EXPECT_EQ(a->format(), RenderTextureFormat::R8);
    EXPECT_FALSE(a->isReadable());
    EXPECT_EQ(a->GetPixel(0, 0), Color::Clear()) << "no pixels on this side";

    auto brush = std::make_shared<Material>();
    brush->SetShader("Custom/Brush");
    EXPECT_EQ(rs->shaders().Find("Custom/Brush").passes.size(), 3u);
    // The counter keeps running, so the test compares differences and not totals.
    long long before = rs->stats().immediateDraws;
    // The shader has three passes, 0 to 2, and the three draws use one each.
    rs->Blit(a, b.get(), brush.get(), 2);
    rs->DrawTexture(a.get(), Rect(0, 0, 256, 136.5f), b, brush.get(), 1);
    rs->DrawTriangleStrip(a.get(), {{0, 0}, {0, 4}, {4, 0}, {4, 4}}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
                          nullptr, brush.get(), 0);
    EXPECT_EQ(rs->stats().immediateDraws - before, 3);
    LogCapture log;
    // Two points make no triangle, and there is one texture coordinate for two points. This call
    // and the one without a target each log a warning and draw nothing.
    rs->DrawTriangleStrip(a.get(), {{0, 0}, {1, 1}}, {{0, 0}}, nullptr);
    rs->Blit(a, nullptr);
    EXPECT_EQ(rs->stats().immediateDraws - before, 3) << "refused";
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_EQ(rs->ReadPixels(a.get()), nullptr) << "headless has nothing to read";
}

TEST_F(RenderFrames, TheRenderersComponentsComeFromPrefabs) {
    content.Write("Materials/Red.mat", R"({"shader": "Unlit/Color", "color": [1, 0, 0, 1],
        "mainTextureOffset": [0.25, 0], "mainTextureScale": [2, 2], "renderQueue": 2100,
        "textures": {"_SecondTex": "Textures/b"}})");
    content.Write("Prefabs/Rig.prefab", R"({"name": "Rig", "children": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "orthographic": true,
        "orthographicSize": 8, "clearFlags": "SolidColor", "backgroundColor": [0, 0, 1], "cullingMask": [0, 9],
        "rect": [0, 0, 0.5, 1], "depth": 2}, {"type": "Vignette", "intensity": 1, "blurSpread": 3}]},
      {"name": "Box", "components": [{"type": "MeshFilter", "mesh": "Cylinder"},
        {"type": "MeshRenderer", "material": "Materials/Red", "sortingOrder": 3}]},
      {"name": "Inline", "components": [{"type": "MeshFilter", "mesh": "Teapot"},
        {"type": "MeshRenderer", "material": {"shader": "Unlit/Transparent", "color": [1, 1, 1, 0.5]}}]},
      {"name": "Line", "components": [{"type": "LineRenderer", "positions": [0, 0, 0, 0, 0, 5], "startWidth": 0.5,
        "endColor": [1, 1, 1, 0]}]},
      {"name": "Sun", "components": [{"type": "Light", "intensity": 0.5, "color": "#FFEEDD"}]}
    ]})");
    // The capture begins before the prefab is read, so that errors raised while its components are
    // filled in are caught.
    LogCapture log;
    Node* rig = res->Instantiate("Prefabs/Rig");
    ASSERT_NE(rig, nullptr);
    auto* cam = rig->Find("Cam")->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->orthographicSize, 8.f);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    // The prefab lists layer numbers, and each one becomes a bit: layers 0 and 9 give 1 + 512 =
    // 513.
    EXPECT_EQ(cam->cullingMask, (1u << 0) | (1u << 9));
    EXPECT_EQ(cam->rect, Rect(0, 0, 0.5f, 1));
    EXPECT_EQ(cam->node()->GetComponent<Vignette>()->blurSpread, 3.f);
    auto* box = rig->Find("Box")->GetComponent<MeshRenderer>();
    ASSERT_NE(box->sharedMaterial(), nullptr);
    EXPECT_EQ(box->sharedMaterial()->mainTextureOffset(), Vec2(0.25f, 0));
    EXPECT_EQ(box->sharedMaterial()->mainTextureScale(), Vec2(2, 2));
    EXPECT_EQ(box->sharedMaterial()->renderQueue, 2100);
    EXPECT_EQ(box->sharedMaterial()->texturePaths().at("_SecondTex"), "Textures/b");
    EXPECT_EQ(box->sortingOrder, 3);
    // Comparing addresses works because a built-in shape is made once and shared by everyone who
    // asks for it.
    EXPECT_EQ(box->mesh(), PrimitiveMesh(PrimitiveType::Cylinder).get());
    EXPECT_EQ(rig->Find("Inline")->GetComponent<MeshRenderer>()->mesh(), nullptr)
        << "an unknown mesh draws nothing";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "names no mesh 'Teapot'"));
    EXPECT_EQ(rig->Find("Sun")->GetComponent<Light>()->intensity, 0.5f);
    Build();
    ASSERT_EQ(frame.cameras.size(), 1u);
    // The rectangle in the prefab is a share of the screen: half of 540 across and all of 960
    // down.
    EXPECT_EQ(frame.cameras[0].pixelRect, Rect(0, 0, 270, 960));
    // The box is in the opaque list with its queue of 2100, and Drawn names that list before the
    // transparent one that holds the line.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Box", "Line"})) << "the mesh-less one is skipped";
}

}  // namespace
