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
#include "engine/resources/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "results/rate_panel.h"
#include "results/reward_box.h"
#include "support/gl_ui_shot.h"
#include "ui/token_box.h"
#include "ui/zp_utils.h"

using namespace engine;

namespace {

using testsupport::At;
using testsupport::Count;
using testsupport::ScreenRect;

class ResultsShot : public testsupport::KitShotOf<> {
protected:
    TokenBox* bar = nullptr;

    void SetUp() override {
        KitShotOf::SetUp();
        if (IsSkipped()) return;
        InitPlayerState();
        GameManager::SetCoin(12840);
        GameManager::SetGem(356);
        Node* canvas = res->Instantiate("UI/Prefabs/Common/ScreenCanvas");
        ASSERT_TRUE(canvas);
        // The home page's sky behind the popups.
        testsupport::Backdrop(canvas, Color(0.32f, 0.58f, 0.86f, 1.f));
        bar = TokenBox::Create(canvas);
        ASSERT_TRUE(bar);
    }

    std::shared_ptr<Texture> Shoot(const char* variable, const char* fallback) {
        auto shot = KitShotOf::Shoot(testsupport::ShotOut(variable, fallback));
        if (shot) {
            EXPECT_EQ(shot->width(), kW);
        }
        return shot;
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
