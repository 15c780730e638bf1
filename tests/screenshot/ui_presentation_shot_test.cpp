// A panel as the game's layouts build them, drawn by OpenGL and read back: a sliced frame, outlined and
// shadowed titles in Latin, Chinese and Farsi, a filled sliced bar, a tiled strip, a scrolling line,
// a particle burst over the panel on unscaled time while the game is frozen, a button over the burst
// with the pointing finger on it, and the revenge banner. A few pixels are checked; the picture is
// written to $MC_SCREENSHOT_OUT (default ui_presentation.png in the working folder) to be looked at.
// On the display when there is one (ctest runs it once more under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/anim/skeletal_animation_2d.h"
#include "engine/core/node.h"
#include "engine/engine_components.h"
#include "engine/input/input.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/gl_window.h"
#include "support/temp_content.h"

using namespace engine;

namespace {

constexpr int kW = 360, kH = 640;

std::filesystem::path PackagedContent() {
    return std::filesystem::path(MC_TESTS_DIR).parent_path() / "content";
}

// The layout, as a panel's prefab would have it (Farsi letters already joined, in reading order).
const char* kLayout = R"({
  "name": "Shot", "components": [{"type": "Canvas"}],
  "children": [
    {"name": "bg", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "Image", "color": [0.1, 0.12, 0.2]}]},
    {"name": "panel", "rect": {"anchoredPosition": [0, -10], "sizeDelta": [300, 380]},
     "components": [{"type": "Image", "sprite": "UI/kit:frame", "imageType": "Sliced"}],
     "children": [
       {"name": "title", "rect": {"anchoredPosition": [0, 145], "sizeDelta": [280, 56]},
        "components": [{"type": "Text", "text": "VICTORY!", "fontSize": 40, "fontStyle": "Bold",
                        "alignment": "MiddleCenter", "color": "#FFD23F"},
                       {"type": "Outline", "effectColor": [0, 0, 0, 1], "effectDistance": [2, 2]}]},
       {"name": "chinese", "rect": {"anchoredPosition": [0, 95], "sizeDelta": [280, 40]},
        "components": [{"type": "Text", "text": "胜利！金币 +500", "fontSize": 28, "alignment": "MiddleCenter"},
                       {"type": "Shadow", "effectColor": [0, 0, 0, 0.9], "effectDistance": [3, -3]}]},
       {"name": "farsi", "rect": {"anchoredPosition": [0, 50], "sizeDelta": [280, 44]},
        "components": [{"type": "Text", "text": "\ufb58\ufbff\ufeae\ufeed\ufeaf\ufbfc", "fontSize": 32, "alignment": "MiddleCenter",
                        "color": "#7FE3FF"},
                       {"type": "Outline", "effectColor": [0.05, 0.1, 0.3, 1], "effectDistance": [2, 2]}]},
       {"name": "bar", "rect": {"anchoredPosition": [0, 0], "sizeDelta": [240, 28]},
        "components": [{"type": "Image", "sprite": "UI/kit:pill", "imageType": "Sliced",
                        "fillMethod": "Horizontal", "fillAmount": 0.6, "color": [0.4, 1, 0.4]}]},
       {"name": "dots", "rect": {"anchoredPosition": [0, -40], "sizeDelta": [240, 12]},
        "components": [{"type": "Image", "sprite": "UI/kit:dot", "imageType": "Tiled"}]},
       {"name": "line", "rect": {"anchoredPosition": [0, -65], "sizeDelta": [240, 8]},
        "components": [{"type": "RawImage", "texture": "UI/stripes", "wrapMode": "Repeat",
                        "uvRect": [0, 0, 6, 1]}]},
       {"name": "burst", "rect": {"anchoredPosition": [0, 20], "sizeDelta": [10, 10]},
        "components": [{"type": "ParticleSystem", "looping": false, "duration": 3, "startLifetime": 3,
                        "startSpeed": [90, 190], "startSize": [22, 34], "startColor": "#FFC83C",
                        "useUnscaledTime": true, "rateOverTime": 0, "bursts": [[0, 40]],
                        "shape": {"type": "Circle", "radius": 8}, "randomSeed": 7,
                        "material": {"shader": "Particles/Alpha Blended", "mainTexture": "UI/spark"}}]},
       {"name": "button", "rect": {"anchoredPosition": [0, -130], "sizeDelta": [180, 60]},
        "components": [{"type": "Image", "sprite": "UI/kit:pill", "imageType": "Sliced",
                        "color": [0.3, 0.75, 0.35]}],
        "children": [{"name": "label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                      "components": [{"type": "Text", "text": "OK", "fontSize": 30, "fontStyle": "Bold",
                                      "alignment": "MiddleCenter"},
                                     {"type": "Shadow"}]}]}
     ]}
  ]
})";

class UiPresentationShot : public ::testing::Test {
protected:
    static inline Window* window = nullptr;
    static inline std::string why;

    static void SetUpTestSuite() {
        window = testsupport::SharedGlWindow(kW, kH, testsupport::GlSurface::DisplayFirst, why);
    }

    testsupport::TempContent content;
    std::unique_ptr<Engine> engine;
    RenderSystem* rs = nullptr;
    Resources* res = nullptr;

    void SetUp() override {
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 context can be made here (" << why << ")";
        engine = std::make_unique<Engine>();
        res = &engine->AddSubsystem<Resources>(
            *engine, std::vector<std::filesystem::path>{content.root(), PackagedContent()});
        RegisterEngineComponents(*res);
        std::string error;
        auto backend = MakeGlBackend(error);
        if (!backend) GTEST_SKIP() << "the context is not usable: " << error;
        rs = &engine->AddSubsystem<RenderSystem>(*engine, std::move(backend));
        engine->AddSubsystem<UiSystem>(*engine);
        Vec2 size = window->drawableSize();
        Input::Of(*engine)->SetScreenSize(int(size.x), int(size.y));
    }
    void TearDown() override { engine.reset(); }

    void WriteKit() {
        // A 24-pixel frame: a gold rim two pixels wide with rounded corners around a dark blue middle.
        content.WriteImage("UI/kit.png", 36, 24, [](int x, int y) -> uint32_t {
            if (x >= 24 && y < 12) {  // a dot
                float dx = float(x - 30) + 0.5f, dy = float(y) - 5.5f;
                return dx * dx + dy * dy <= 16.f ? 0xFFFFFFFFu : 0u;
            }
            if (x >= 24) {  // a white pill to tint, corners of 5
                float cx = std::clamp(float(x - 24) + 0.5f, 5.f, 7.f),
                      cy = std::clamp(float(y - 12) + 0.5f, 5.f, 7.f);
                return std::hypot(float(x - 24) + 0.5f - cx, float(y - 12) + 0.5f - cy) <= 5.f ? 0xFFFFFFFFu
                                                                                               : 0u;
            }
            float cx = std::clamp(float(x) + 0.5f, 6.f, 18.f), cy = std::clamp(float(y) + 0.5f, 6.f, 18.f);
            float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            bool corner = (x < 6 || x >= 18) && (y < 6 || y >= 18);
            if (corner && d > 6.f) return 0u;
            bool rim = x < 2 || y < 2 || x >= 22 || y >= 22 || (corner && d > 4.f);
            return rim ? 0xF2C14EFFu : 0x1C2A4AFFu;
        });
        content.Write("UI/kit.atlas", R"({"sprites": {
            "frame": {"rect": [0, 0, 24, 24], "border": [8, 8, 8, 8]},
            "dot": {"rect": [24, 0, 12, 12]},
            "pill": {"rect": [24, 12, 12, 12], "border": [5, 5, 5, 5]}}})");
        // Two colours a texel: the line shows its stripes again and again only when it wraps.
        content.WriteImage("UI/stripes.png", 2, 1,
                           [](int x, int) { return x == 0 ? 0xFF4FD8FFu : 0x40FFE0FFu; });
        // A spark: a round core with four rays, white to take the particles' colour.
        content.WriteImage("UI/spark.png", 32, 32, [](int x, int y) -> uint32_t {
            float dx = std::fabs(float(x) - 15.5f) / 16.f, dy = std::fabs(float(y) - 15.5f) / 16.f;
            float core = std::clamp(1.5f - std::hypot(dx, dy) * 3.f, 0.f, 1.f);
            float rays = std::clamp(1.f - std::min(dx, dy) * 10.f, 0.f, 1.f) * (1.f - std::max(dx, dy));
            float a = std::max(core, rays);
            return 0xFFFFFF00u | uint32_t(std::lround(a * 255.f));
        });
        content.Write("UI/Shot.prefab", kLayout);
    }

    static Color At(const std::shared_ptr<Texture>& t, int x, int y) {
        return t->GetPixel(x, t->height() - 1 - y);
    }
    static Vec2 ScreenOf(Node* n) { return Vec2(n->transform().position()); }
};

bool Near(const Color& a, const Color& b, float tol = 0.1f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

TEST_F(UiPresentationShot, APanelWithEveryEffect) {
    WriteKit();
    Node* root = res->Instantiate("UI/Shot");
    ASSERT_TRUE(root);
    Node* panel = root->FindDeep("panel");
    Node* button = root->FindDeep("button");
    ASSERT_TRUE(panel && button);
    Node* finger = res->Instantiate("Spine/finger", button);
    ASSERT_TRUE(finger);
    finger->GetComponent<RectTransform>()->SetAnchoredPosition(Vec2(40, -10));
    Node* banner = res->Instantiate("Spine/revenge", root);
    ASSERT_TRUE(banner);
    banner->GetComponent<RectTransform>()->SetAnchoredPosition(Vec2(0, 250));
    ASSERT_TRUE(banner->GetComponent<SkeletalAnimation2D>()->SetSkin("revenge_fa"));

    // Frozen game: the burst, the finger and the banner run on unscaled time.
    engine->time().SetTimeScale(0.f);
    auto* line = root->FindDeep("line")->GetComponent<RawImage>();
    for (int frame = 0; frame < 24; ++frame) {
        line->uvRect.x += 0.05f;
        engine->Step(1.0 / 60.0);
    }
    auto shot = rs->ReadPixels();
    ASSERT_TRUE(shot);
    const char* out = std::getenv("MC_SCREENSHOT_OUT");
    std::string error;
    EXPECT_TRUE(SavePng(*shot, out && *out ? out : "ui_presentation.png", error)) << error;
    ASSERT_EQ(shot->width(), kW);

    // The frame: its rim two pixels wide at any size, its dark middle stretched.
    const Vec2 p = ScreenOf(panel);  // the panel's centre
    const int left = int(p.x) - 150, bottom = int(p.y) - 190;
    const Color gold(0xF2 / 255.f, 0xC1 / 255.f, 0x4E / 255.f),
        navy(0x1C / 255.f, 0x2A / 255.f, 0x4A / 255.f);
    EXPECT_TRUE(Near(At(shot, left, int(p.y) + 60), gold)) << "the rim at the left edge";
    EXPECT_TRUE(Near(At(shot, left + 6, int(p.y) + 60), navy))
        << "a stretched sprite would still be rim here";
    EXPECT_TRUE(Near(At(shot, int(p.x) + 120, bottom + 1), gold)) << "the rim at the bottom";

    // Title: yellow glyphs with black around them.
    int yellow = 0, black = 0;
    for (int y = int(p.y) + 145 - 28; y < int(p.y) + 145 + 28; ++y)
        for (int x = int(p.x) - 140; x < int(p.x) + 140; ++x) {
            Color c = At(shot, x, y);
            yellow += c.r > 0.9f && c.g > 0.7f && c.b < 0.4f;
            black += c.r < 0.06f && c.g < 0.06f && c.b < 0.06f;
        }
    EXPECT_GT(yellow, 300);
    EXPECT_GT(black, 200) << "the outline";
    // Farsi: its light blue letters.
    int cyan = 0;
    for (int y = int(p.y) + 50 - 22; y < int(p.y) + 50 + 22; ++y)
        for (int x = int(p.x) - 140; x < int(p.x) + 140; ++x) {
            Color c = At(shot, x, y);
            cyan += c.r < 0.65f && c.g > 0.8f && c.b > 0.9f;
        }
    EXPECT_GT(cyan, 150);
    // The bar: filled to 60%, so green on the left part and the panel's navy past the cut.
    EXPECT_TRUE(Near(At(shot, int(p.x) - 100, int(p.y) - 5), Color(0.4f, 1.f, 0.4f)));
    EXPECT_TRUE(Near(At(shot, int(p.x) + 100, int(p.y) - 5), navy)) << "past the fill";
    // The line: its stripes come round many times along its length.
    int changes = 0;
    for (int x = int(p.x) - 118; x < int(p.x) + 118; ++x)
        changes += (At(shot, x, int(p.y) - 65).r > 0.6f) != (At(shot, x + 1, int(p.y) - 65).r > 0.6f);
    EXPECT_GE(changes, 8);
    // The burst: gold dots spread over the panel, and the button drawn over them.
    int dots = 0;
    for (int y = int(p.y) - 30; y < int(p.y) + 110; ++y)
        for (int x = int(p.x) - 140; x < int(p.x) + 140; ++x) {
            Color c = At(shot, x, y);
            dots += c.r > 0.9f && c.g > 0.65f && c.g < 0.9f && c.b < 0.4f;
        }
    EXPECT_GT(dots, 200);
    // The finger: skin-coloured pixels near its tip on the button.
    const Vec2 tip = ScreenOf(finger);
    int skin = 0;
    for (int y = int(tip.y) - 90; y < int(tip.y) + 10; ++y)
        for (int x = int(tip.x) - 40; x < int(tip.x) + 50; ++x) {
            Color c = At(shot, x, y);
            skin += c.r > 0.9f && c.g > 0.7f && c.g < 0.9f && c.b > 0.55f && c.b < 0.75f;
        }
    EXPECT_GT(skin, 300);
}

}  // namespace
