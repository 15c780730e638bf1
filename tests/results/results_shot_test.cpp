// The reward box and the rating question as a player meets them, drawn by OpenGL over the currency bar
// and read back. A few pixels are checked; the pictures go to $MC_SCREENSHOT_REWARD_OUT and
// $MC_SCREENSHOT_RATE_OUT (default reward_box.png and rate_panel.png in the working folder) to be looked
// at. On the display when there is one (ctest runs it once more under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "data/state/game_manager.h"
#include "engine/core/node.h"
#include "engine/engine_components.h"
#include "engine/input/input.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "results/rate_panel.h"
#include "results/reward_box.h"
#include "support/gl_window.h"
#include "ui/token_box.h"
#include "ui/ui_kit_components.h"
#include "ui/ui_kit_fixture.h"
#include "ui/zp_utils.h"
#include "world/world_components.h"

using namespace engine;

namespace {

constexpr int kW = 540, kH = 960;

class ResultsShot : public ::testing::Test {
protected:
    static inline Window* window = nullptr;
    static inline std::string why;

    static void SetUpTestSuite() {
        window = testsupport::SharedGlWindow(kW, kH, testsupport::GlSurface::DisplayFirst, why);
    }

    std::unique_ptr<Engine> engine;
    RenderSystem* rs = nullptr;
    Resources* res = nullptr;
    uikittest::MemoryArchive archive;
    GamePlatform platform;
    TokenBox* bar = nullptr;

    void SetUp() override {
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 context can be made here (" << why << ")";
        uikittest::ResetKit();
        engine = std::make_unique<Engine>();
        const char* roots = std::getenv("MC_CONTENT_DIR");
        if (!roots || !*roots) roots = MC_CONTENT_DIR;
        res = &engine->AddSubsystem<Resources>(*engine, Resources::SplitRoots(roots));
        RegisterEngineComponents(*res);
        RegisterUiKitComponents(res->components());
        RegisterWorldComponents(*res);
        std::string error;
        auto backend =
            MakeGlBackend(error, [this](const std::string& path) { return res->Load<Texture>(path); });
        if (!backend) GTEST_SKIP() << "the context is not usable: " << error;
        rs = &engine->AddSubsystem<RenderSystem>(*engine, std::move(backend));
        engine->AddSubsystem<UiSystem>(*engine);
        Vec2 size = window->drawableSize();
        Input::Of(*engine)->SetScreenSize(int(size.x), int(size.y));
        Archive::archiveInterface = &archive;
        ABTestManager::SetVersionSource([] { return std::string("1.0.0"); });
        GameManager::SetServices({&archive.kv, nullptr, engine.get(), &platform, nullptr, nullptr});
        GameManager::Init();
        GameManager::SetCoin(12840);
        GameManager::SetGem(356);
        Node* canvas = res->Instantiate("UI/Prefabs/Common/ScreenCanvas");
        ASSERT_TRUE(canvas);
        // The home page's sky behind the popups.
        Node* sky = canvas->CreateChild("sky");
        auto* skyRect = sky->AddComponent<RectTransform>();
        skyRect->SetAnchorMin(Vec2(0.f));
        skyRect->SetAnchorMax(Vec2(1.f));
        skyRect->SetSizeDelta(Vec2(0.f));
        sky->AddComponent<Image>()->SetColor(Color(0.32f, 0.58f, 0.86f, 1.f));
        bar = TokenBox::Create(canvas);
        ASSERT_TRUE(bar);
    }
    void TearDown() override {
        if (engine) engine->Shutdown();
        engine.reset();
        uikittest::ResetKit();
    }

    std::shared_ptr<Texture> Shoot(const char* variable, const char* fallback) {
        for (int frame = 0; frame < 45; ++frame)
            engine->Step(1.0 / 60.0);
        auto shot = rs->ReadPixels();
        if (!shot) return nullptr;
        const char* out = std::getenv(variable);
        std::string error;
        EXPECT_TRUE(SavePng(*shot, out && *out ? out : fallback, error)) << error;
        EXPECT_EQ(shot->width(), kW);
        return shot;
    }
    static Color At(const std::shared_ptr<Texture>& t, int x, int y) {
        return t->GetPixel(x, t->height() - 1 - y);
    }
    static Rect ScreenRect(Node* n) {
        Vec3 c[4];
        UiSystem::GetWorldCorners(n->GetComponent<RectTransform>(), c);
        Vec2 lo(c[0]), hi(c[0]);
        for (const Vec3& p : c) {
            lo = glm::min(lo, Vec2(p));
            hi = glm::max(hi, Vec2(p));
        }
        return Rect::MinMax(lo, hi);
    }
    template <class Fn>
    static int Count(const std::shared_ptr<Texture>& t, const Rect& r, Fn fn) {
        int n = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(t->height(), int(r.yMax())); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(t->width(), int(r.xMax())); ++x)
                n += fn(At(t, x, y)) ? 1 : 0;
        return n;
    }
    static int Green(const std::shared_ptr<Texture>& t, Node* n) {
        return Count(t, ScreenRect(n), [](Color c) { return c.g > 0.6f && c.r < 0.6f && c.b < 0.5f; });
    }
};

TEST_F(ResultsShot, AGemRewardBoxOverTheCurrencyBar) {
    RewardBox* box = RewardBox::Create(RewardBox::RewardType::gem, 300, "@30011", "@30012", "fb");
    ASSERT_TRUE(box);
    auto shot = Shoot("MC_SCREENSHOT_REWARD_OUT", "reward_box.png");
    ASSERT_TRUE(shot);
    // The gem: blue in the middle of its rect.
    int blue =
        Count(shot, ScreenRect(box->ccicon_Image->node()), [](Color c) { return c.b > 0.7f && c.r < 0.6f; });
    EXPECT_GT(blue, 1500) << "the gem";
    // The amount: gold digits.
    int gold = Count(shot, ScreenRect(box->cccount_Text->node()),
                     [](Color c) { return c.r > 0.8f && c.g > 0.6f && c.b < 0.4f; });
    EXPECT_GT(gold, 200) << "the amount";
    // The description: dark letters on the light panel.
    int ink = Count(shot, ScreenRect(box->ccdesc_Text->node()),
                    [](Color c) { return c.r < 0.45f && c.g < 0.45f && c.b < 0.6f; });
    EXPECT_GT(ink, 150) << "the description";
    Rect get = ScreenRect(box->ccget_CustomButton->node());
    EXPECT_GT(Green(shot, box->ccget_CustomButton->node()), int(get.width * get.height * 0.4f));
    Color corner = At(shot, 4, 4);
    EXPECT_LT(corner.r + corner.g + corner.b, 1.2f) << "the screen around the box is dimmed";
}

TEST_F(ResultsShot, TheRatingQuestionOverTheCurrencyBar) {
    RatePanel::Create([](bool) {});
    Node* panel = engine->Find("RatePanel");
    ASSERT_TRUE(panel);
    auto shot = Shoot("MC_SCREENSHOT_RATE_OUT", "rate_panel.png");
    ASSERT_TRUE(shot);
    auto* rate = panel->GetComponent<RatePanel>();
    // The two answers side by side: gray on the left, green on the right, on one row.
    Rect unlike = ScreenRect(rate->ccunlike_CustomButton->node());
    Rect like = ScreenRect(rate->cclike_CustomButton->node());
    EXPECT_LT(unlike.xMax(), like.x);
    EXPECT_NEAR(unlike.center().y, like.center().y, 1.f);
    EXPECT_GT(Green(shot, rate->cclike_CustomButton->node()), int(like.width * like.height * 0.4f));
    int gray = Count(shot, unlike, [](Color c) { return std::abs(c.r - c.b) < 0.12f && c.r > 0.55f; });
    EXPECT_GT(gray, int(unlike.width * unlike.height * 0.3f));
    // The face: warm yellow in the middle.
    Node* face = ZPUtils::FindSceneNodeByNameInAllChildren(panel, "Image");
    ASSERT_TRUE(face);
    int yellow =
        Count(shot, ScreenRect(face), [](Color c) { return c.r > 0.85f && c.g > 0.6f && c.b < 0.4f; });
    EXPECT_GT(yellow, 3000) << "the face";
    // The question on the blue header.
    Node* title = ZPUtils::FindSceneNodeByNameInAllChildren(panel, "@50034");
    ASSERT_TRUE(title);
    int white =
        Count(shot, ScreenRect(title), [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; });
    EXPECT_GT(white, 150) << "the question";
}

}  // namespace
