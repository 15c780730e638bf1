// The garage's item panel in each of its states with the tag strip above it, and the gem offer, drawn by
// OpenGL in English and in Farsi and read back. A few pixels are checked; the pictures go to the folder
// $MC_SCREENSHOT_GARAGE_DIR (default: the working folder) as garage_<state>_<language>.png and
// gem_offer_<language>.png, to be looked at. On the display when there is one (ctest runs it once more
// under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "data/state/farsi_shaper.h"
#include "data/state/game_manager.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "engine/core/node.h"
#include "engine/resources/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_shaper.h"
#include "engine/ui/ui_system.h"
#include "garage/gem_get_panel.h"
#include "garage/shop_motor_item_attribute_panel.h"
#include "garage/shop_tag_box.h"
#include "garage/shop_weapon_item_attribute_panel.h"
#include "support/gl_ui_shot.h"
#include "ui/token_box.h"
#include "ui/zp_utils.h"

using namespace engine;

namespace {

using testsupport::At;
using testsupport::Count;
using testsupport::ScreenRect;

// Runs each panel test once per language. SetUp builds the player state and a bare canvas, a test
// puts its panels under that canvas and changes the shop's items, and Shoot draws the result so
// that pixels can be counted inside a node's screen rectangle. The parameter is at once the system
// language reported to the game, the test's name and the end of the picture's name.
class GarageShot : public testsupport::KitShotOf<::testing::TestWithParam<std::string>> {
protected:
    Node* canvas = nullptr;

    std::string language() const { return GetParam(); }

    void SetUp() override {
        KitShotOf::SetUp();
        // A skip in the base SetUp only leaves that function, so without this check a skipped test
        // would go on to build its canvas.
        if (IsSkipped()) return;
        const std::string word = language();
        // Set before the player state and the canvas are built, so both are made under the test's
        // language. The lambda holds its own copy of the word because it can be called after this
        // function has returned.
        ConfigManager::SetSystemLanguageProvider([word] { return word; });
        if (word == "farsi") {
            FarsiShaper::Install();
            TextShaper::SetEnabled(true);
        }
        InitPlayerState();
        GameManager::SetGuideFirstUse(false);
        GameManager::SetGuideFirstBuy(false);
        GameManager::SetCoin(12840);
        GameManager::SetGem(356);
        canvas = res->Instantiate("UI/Prefabs/Common/ScreenCanvas");
        ASSERT_TRUE(canvas);
        // The garage's backdrop behind the panels.
        testsupport::Backdrop(canvas, Color(0.27f, 0.33f, 0.47f, 1.f));
        ASSERT_TRUE(TokenBox::Create(canvas));
    }
    void TearDown() override {
        // The engine goes before the shaper and the language provider are put back, so nothing on
        // the canvas lives through that change. Both settings are process-wide, and a Farsi run
        // would otherwise leave them on for the next test.
        if (engine) engine->Shutdown();
        engine.reset();
        TextShaper::SetEnabled(false);
        ConfigManager::SetSystemLanguageProvider(nullptr);
        KitShotOf::TearDown();
    }

    std::shared_ptr<Texture> Shoot(const std::string& name) {
        auto shot = KitShotOf::Shoot(
            testsupport::ShotIn("MC_SCREENSHOT_GARAGE_DIR", name + "_" + language() + ".png"));
        if (shot) {
            EXPECT_EQ(shot->width(), kW);
        }
        return shot;
    }
    static int Ink(const std::shared_ptr<Texture>& t, Node* n) {
        return Count(t, ScreenRect(n), [](Color c) { return c.r < 0.35f && c.g < 0.35f && c.b < 0.5f; });
    }
    // The tag strip above the panel, where the garages hold it.
    ShopTagBox* TagStrip() {
        ShopTagBox* box = ShopTagBox::Create(canvas);
        box->node()->GetComponent<RectTransform>()->SetAnchoredPosition(Vec2(0.f, -80.f));
        return box;
    }
};

// The panel and the strip are made once and fed item after item, so whatever one state fails to
// undo can show up in the next picture.
TEST_P(GarageShot, TheWeaponPanelInEachStateUnderItsTags) {
    ShopManager* shop = ShopManager::Instance();
    ASSERT_TRUE(shop);
    ShopTagBox* tags = TagStrip();
    auto* panel = ShopWeaponItemAttributePanel::Create(canvas);
    ASSERT_TRUE(panel && tags);
    // Makes a weapon owned by writing its fields, so no price is paid. OnLevelUpdate comes after
    // the level is written because it takes no argument and can only work from the value already
    // there.
    auto owned = [&](const char* key, int level) {
        ShopDataWeapon* w = shop->weaponDic.at(key);
        w->getted = true;
        w->level = level;
        w->OnLevelUpdate();
        return w;
    };
    struct Case {
        const char* name;
        // A function rather than a ready item, because the cases change shared state and must do
        // so in turn: "locked" and "sale" show the same weapon 1003, with 3 and then 30 levels
        // finished. Arranged up front, both would see 30.
        std::function<ShopData*()> arrange;
        const char* ink;  // a node whose dark text must show
    };
    const Case cases[] = {
        {"event", [&] { return shop->weaponDic.at("1005"); }, "activityDescription"},
        {"locked",
         [&] {
             ThemeManager::Instance()->playTimes = 3;
             return shop->weaponDic.at("1003");
         },
         "unlockDescription"},
        {"sale",
         [&] {
             ThemeManager::Instance()->playTimes = 30;
             shop->weaponDic.at("1002")->SetWatchAdsTimes(1);
             return shop->weaponDic.at("1003");
         },
         "attrName"},
        {"upgrade_coins", [&] { return owned("1004", 2); }, "attrName"},
        {"upgrade_ad",
         [&] {
             // Nothing resets the coins between cases, so the 20 set here also hold for "top"
             // after it.
             GameManager::SetCoin(20);
             return owned("1006", 3);
         },
         "attrName"},
        {"top", [&] { return owned("1008", shop->weaponDic.at("1008")->maxLevel); }, "attrName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopData* item = c.arrange();
        panel->SetShopData(item);
        tags->SetShopData(item);
        auto shot = Shoot(std::string("garage_") + c.name);
        ASSERT_TRUE(shot);
        Node* text = ZPUtils::FindSceneNodeByNameInAllChildren(panel->node(), c.ink);
        ASSERT_TRUE(text);
        EXPECT_GT(Ink(shot, text), 100) << c.ink;
        // The banner wears the quality's colour.
        const Color tint = panel->cctitle_Image->color();
        const Rect title = ScreenRect(panel->cctitle_Image->node());
        const Color mid = At(shot, int(title.x + 12), int(title.center().y));
        // Blue minus red is compared rather than the colours themselves, so shading that adds the
        // same to each channel does not matter. With a tint of red 0.2 and blue 0.8 the difference
        // is 0.6, and the sampled pixel passes from 0.35 to 0.85.
        EXPECT_NEAR(mid.b - mid.r, tint.b - tint.r, 0.25f) << "banner tint";
    }
}

TEST_P(GarageShot, TheMotorPanelWithTheAbilityTag) {
    ShopManager* shop = ShopManager::Instance();
    ThemeManager::Instance()->playTimes = 30;
    ShopTagBox* tags = TagStrip();
    auto* panel = ShopMotorItemAttributePanel::Create(canvas);
    ASSERT_TRUE(panel && tags);
    for (const char* key : {"1003", "1002"}) {
        SCOPED_TRACE(key);
        ShopData* item = shop->motorcycleDic.at(key);
        panel->SetShopData(item);
        tags->SetShopData(item);
        auto shot = Shoot(std::string("garage_motor_") + key);
        ASSERT_TRUE(shot);
        int white = Count(shot, ScreenRect(tags->cccapacityDes_Text->node()),
                          [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; });
        EXPECT_GT(white, 150) << "the ability's line";
    }
}

TEST_P(GarageShot, TheGemOfferOfTheGiftBox) {
    Node* layer = canvas->CreateChild("PopupLayer");
    GemGetPanel* offer = GemGetPanel::Create(
        layer, [] {}, "@30009", eAdsTag::reward_gem_airdrop);
    ASSERT_TRUE(offer);
    auto shot = Shoot("gem_offer");
    ASSERT_TRUE(shot);
    int blue =
        Count(shot, ScreenRect(offer->ccgemIcon.get()), [](Color c) { return c.b > 0.7f && c.r < 0.6f; });
    EXPECT_GT(blue, 1500) << "the gem";
    // The cap on red keeps white out: white has enough blue and green, but its red of 1.0 fails
    // the test.
    int count = Count(shot, ScreenRect(offer->ccgemCount_Text->node()),
                      [](Color c) { return c.b > 0.8f && c.g > 0.7f && c.r < 0.7f; });
    EXPECT_GT(count, 150) << "the amount";
}

// gtest builds the test's name from this string, so a language word may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, GarageShot,
                         ::testing::Values(std::string("english"), std::string("farsi")),
                         [](const auto& info) { return info.param; });

}  // namespace
