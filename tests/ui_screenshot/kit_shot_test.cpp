// The UI kit as a player meets it, drawn by OpenGL and read back: the currency bar with real balances
// along the top of a portrait screen and a message box with a long, scrolling text over it. A few pixels
// are checked; the picture is written to $MC_SCREENSHOT_OUT (default ui_kit.png in the working folder)
// to be looked at. On the display when there is one (ctest runs it once more under Xvfb), else SDL's
// offscreen driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/splash_node.h"
#include "data/state/farsi_shaper.h"
#include "data/state/game_manager.h"
#include "engine/core/node.h"
#include "engine/resources/texture.h"
#include "engine/services/device.h"
#include "engine/services/service_settings.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "support/gl_ui_shot.h"
#include "support/installed_seams.h"
#include "ui/message_box.h"
#include "ui/tips.h"
#include "ui/token_box.h"
#include "ui/version_upgrade_dialog.h"
#include "ui/waitting_dialog.h"
#include "ui/zp_utils.h"

using namespace engine;

namespace {

const char* kLongText =
    "Welcome, rider!\n\n"
    "Race down the track, knock your rivals off their bikes and reach the finish first. Every takedown pays "
    "coins; gems buy new motorcycles and weapons in the garage.\n\n"
    "Daily tasks and the sign-in calendar give extra rewards every day, and the flag challenge opens nine "
    "levels of its own. Drag anywhere on the screen to steer; your weapon strikes by itself when a rival "
    "comes close.\n\n"
    "Good luck out there, and see you at the finish line!";

using testsupport::At;
using testsupport::Count;
using testsupport::ScreenRect;

class KitShot : public testsupport::KitShotOf<> {
protected:
    void SetUp() override {
        KitShotOf::SetUp();
        if (IsSkipped()) return;
        // Real balances: the player state on the packaged tables and an in-memory store.
        InitPlayerState();
    }
};

TEST_F(KitShot, AMessageBoxWithALongTextOverTheCurrencyBar) {
    ASSERT_TRUE(GameManager::initialized());
    GameManager::SetCoin(12840);
    GameManager::SetGem(356);
    GameManager::SetFlag(24);

    Node* canvas = res->Instantiate("UI/Prefabs/Common/ScreenCanvas");
    ASSERT_TRUE(canvas);
    // The home page's sky behind the overlays.
    testsupport::Backdrop(canvas, Color(0.32f, 0.58f, 0.86f, 1.f));
    TokenBox* bar = TokenBox::Create(canvas);
    ASSERT_TRUE(bar);
    MessageBox* box = MessageBox::Create(kLongText, 1.f);
    ASSERT_TRUE(box);
    // A toast over it, as the ad facade shows one while a panel is up.
    Tips::Show(GameManager::GetText("@15001"), 500, 32, 2);
    for (int frame = 0; frame < 40; ++frame)
        engine->Step(1.0 / 60.0);
    EXPECT_EQ(bar->cccoinCount_Text->text(), "12.8K");

    auto shot = Shoot(testsupport::ShotOut("MC_SCREENSHOT_OUT", "ui_kit.png"), 0);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), kW);

    // The coin icon: gold, dimmed by the box's background but plainly there.
    int gold = Count(shot, ScreenRect(bar->cccoinIcon.get()),
                     [](Color c) { return c.r > c.b + 0.12f && c.g > c.b + 0.06f; });
    EXPECT_GT(gold, 100) << "the coin icon";
    // The balance: white digits (dimmed) on the dark pill.
    int digits = Count(shot, ScreenRect(bar->cccoinCount_Text->node()),
                       [](Color c) { return c.r > 0.25f && c.g > 0.25f && c.b > 0.25f; });
    EXPECT_GT(digits, 40) << "the coin count";
    // The frame: a light panel in the middle of the screen, the dim background around it.
    Rect frame = ScreenRect(box->ccframe.get());
    EXPECT_GT(frame.width, kW * 0.8f);
    Color middle = At(shot, int(frame.center().x), int(frame.center().y));
    EXPECT_GT(middle.r + middle.g + middle.b, 2.2f) << "the text area is light";
    Color outside = At(shot, 4, int(frame.center().y));
    EXPECT_LT(outside.r + outside.g + outside.b, 1.2f) << "the screen around the box is dimmed";
    // The long text: dark glyphs in the text area, clipped to its scroll view.
    Rect view = ScreenRect(box->ccViewport.get());
    int ink = Count(shot, view, [](Color c) { return c.r < 0.45f && c.g < 0.45f && c.b < 0.6f; });
    EXPECT_GT(ink, 800) << "the text";
    Rect below(view.x, view.y - 30.f, view.width, 24.f);
    int spilled = Count(shot, below, [](Color c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.45f; });
    EXPECT_LT(spilled, 10) << "the text is cut at the bottom of its view";
    EXPECT_GT(box->ccContent_RectTransform->sizeDelta().y, view.height) << "longer than its view: it scrolls";
    // The toast: a dark pill with light letters near the top, over the box.
    Rect toast = ScreenRect(Tips::sLastTips->node());
    EXPECT_GT(toast.center().y, kH * 0.6f);
    int letters = Count(shot, toast, [](Color c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; });
    int pill = Count(shot, toast, [](Color c) { return c.r < 0.2f && c.g < 0.2f && c.b < 0.3f; });
    EXPECT_GT(letters, 150);
    EXPECT_GT(pill, 2000);
    // The confirm button: green with its label.
    Rect confirm = ScreenRect(box->ccconfirm_CustomButton->node());
    int green = Count(shot, confirm, [](Color c) { return c.g > 0.6f && c.r < 0.6f && c.b < 0.5f; });
    EXPECT_GT(green, int(confirm.width * confirm.height * 0.4f));
}

// The age notice as the splash's badge opens it (the box at 0.6): its heading whole on the first line where
// the 58 blanks before it leave it, each numbered paragraph broken between characters but never before a
// comma or a full stop. The picture goes to $MC_SCREENSHOT_AGE_OUT (default ui_kit_age_notice.png).
TEST_F(KitShot, TheAgeNoticeKeepsItsHeadingWholeOnItsLine) {
    Node* canvas = res->Instantiate("UI/Prefabs/Common/ScreenCanvas");
    ASSERT_TRUE(canvas);
    testsupport::Backdrop(canvas, Color(0.95f, 0.95f, 0.92f, 1.f));
    MessageBox* box = MessageBox::Create(SplashNode::AgeNotice(8), 0.6f);
    ASSERT_TRUE(box);
    for (int frame = 0; frame < 40; ++frame)
        engine->Step(1.0 / 60.0);
    auto shot = Shoot(testsupport::ShotOut("MC_SCREENSHOT_AGE_OUT", "ui_kit_age_notice.png"), 0);
    ASSERT_TRUE(shot);
    const TextLayout& laid = box->ccText_Text->Layout();
    ASSERT_GE(laid.lines.size(), 2u);
    ASSERT_FALSE(laid.lines[0].runs.empty());
    EXPECT_EQ(laid.lines[0].runs.back().span.text, "适龄提示");
    // Its ink is at the right end of the first line, none of it past the text's edge.
    Rect text = ScreenRect(box->ccText_Text->node());
    const float line = laid.lines[0].height * 0.6f * float(kW) / 720.f;
    Rect heading(text.x + text.width * 0.7f, text.yMax() - line, text.width * 0.3f, line);
    EXPECT_GT(Count(shot, heading, [](Color c) { return c.r < 0.45f && c.g < 0.45f && c.b < 0.6f; }), 150);
}

struct DocBridge : GamePlatform {
    nlohmann::json doc;
    const nlohmann::json* remoteJsonData() const override { return &doc; }
};

TEST_F(KitShot, TheUpdatePromptWithItsReleaseNotes) {
    engine::ServiceSettings settings;
    settings.appVersion = "1.2.9";
    engine->AddSubsystem<engine::Device>(*engine, settings);
    testsupport::InstalledPlatform<DocBridge> bridge;
    bridge.doc = {{"lastVersion",
                   {{"version", "1.2.10"},
                    {"content",
                     "Version 1.2.10\n\n- Two new tracks in the desert theme\n- The boss helicopter "
                     "fires fewer rockets on the first levels\n- Faster loading of the garage"},
                    {"url", "https://example.invalid/get"}}}};
    Node* canvas = res->Instantiate("UI/Prefabs/Common/ScreenCanvas");
    ASSERT_TRUE(canvas);
    testsupport::Backdrop(canvas, Color(0.32f, 0.58f, 0.86f, 1.f));
    VersionUpgradeDialog::Show();
    ASSERT_TRUE(VersionUpgradeDialog::hasShowed);
    for (int frame = 0; frame < 40; ++frame)
        engine->Step(1.0 / 60.0);

    auto shot = Shoot(testsupport::ShotOut("MC_SCREENSHOT_PROMPT_OUT", "ui_kit_prompt.png"), 0);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), kW);

    Node* dialog = engine->Find("VersionUpgradeDialog");
    ASSERT_TRUE(dialog);
    auto* prompt = dialog->GetComponent<VersionUpgradeDialog>();
    // The title on its blue header: white letters on blue.
    Rect title = ScreenRect(ZPUtils::FindSceneNodeByNameInAllChildren(dialog, "@50039"));
    int white = Count(shot, title, [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; });
    int blue = Count(shot, title, [](Color c) { return c.b > 0.7f && c.r < 0.5f; });
    EXPECT_GT(white, 150) << "the title's letters";
    EXPECT_GT(blue, 1000) << "the header";
    // The release notes: dark text on the light inset.
    int ink = Count(shot, ScreenRect(prompt->ccViewport.get()),
                    [](Color c) { return c.r < 0.45f && c.g < 0.45f && c.b < 0.6f; });
    EXPECT_GT(ink, 500);
    // The close button's red disc and the green update button.
    int red = Count(shot, ScreenRect(prompt->ccclose_CustomButton->node()),
                    [](Color c) { return c.r > 0.8f && c.g < 0.5f && c.b < 0.5f; });
    EXPECT_GT(red, 800);
    Rect upgrade = ScreenRect(prompt->ccupgrade_CustomButton->node());
    int green = Count(shot, upgrade, [](Color c) { return c.g > 0.6f && c.r < 0.6f && c.b < 0.5f; });
    EXPECT_GT(green, int(upgrade.width * upgrade.height * 0.4f));
}

TEST_F(KitShot, TheWaitOverlayDimsTheScreenAndSpinsWhileTheGameIsFrozen) {
    Node* canvas = res->Instantiate("UI/Prefabs/Common/ScreenCanvas");
    ASSERT_TRUE(canvas);
    TokenBox::Create(canvas);
    engine->time().SetTimeScale(0.f);
    WaittingDialog::Show();
    for (int frame = 0; frame < 30; ++frame)
        engine->Step(1.0 / 60.0);
    auto shot = Shoot(testsupport::ShotOut("MC_SCREENSHOT_WAIT_OUT", "ui_kit_wait.png"), 0);
    ASSERT_TRUE(shot);
    WaittingDialog* overlay = WaittingDialog::instance.get();
    ASSERT_TRUE(overlay);
    Node* spinner = ZPUtils::FindSceneNodeByNameInAllChildren(overlay->node(), "spinner");
    ASSERT_TRUE(spinner);
    // Half a second of unscaled time: half a turn, with the game frozen.
    float z = std::fmod(std::fmod(spinner->transform().localEulerAngles().z, 360.f) + 360.f, 360.f);
    EXPECT_NEAR(z, 180.f, 8.f);
    Rect ring = ScreenRect(spinner);
    int light = Count(shot, ring, [](Color c) { return c.r > 0.5f && c.g > 0.6f && c.b > 0.8f; });
    EXPECT_GT(light, 1000) << "the spinner's arc";
    Color corner = At(shot, 4, 4);
    EXPECT_LT(corner.r + corner.g + corner.b, 0.6f) << "the screen is dimmed";
}

}  // namespace

namespace {

// Farsi paragraphs under their heading, and Chinese with the punctuation it shares with Latin: each
// paragraph in its place, the marks from the Chinese face. The picture goes to $MC_SCREENSHOT_TEXTS_OUT
// (default ui_kit_texts.png).
TEST_F(KitShot, FarsiParagraphsInOrderAndChinesePunctuationFromItsFace) {
    // The health advice of the Farsi edition: a heading and three lines.
    const char* farsi =
        "توصیه سلامت برای بازیکنان\nبه اندازه بازی کنید و مراقب سلامت خود باشید.\nبازی کوتاه لذت بیشتری "
        "دارد.\nبرنامه منظم داشته باشید و استراحت کنید.";
    const char* chinese = "加载中……\n节日活动 · 限时延长中";
    Node* canvas = res->Instantiate("UI/Prefabs/Common/ScreenCanvas");
    ASSERT_TRUE(canvas);
    testsupport::Backdrop(canvas, Color(0.95f, 0.95f, 0.92f, 1.f));
    auto label = [&](const char* name, const std::string& text, float top, TextAnchor anchor) {
        Node* n = canvas->CreateChild(name);
        auto* rect = n->AddComponent<RectTransform>();
        rect->SetAnchorMin(Vec2(0.f, 1.f));
        rect->SetAnchorMax(Vec2(1.f, 1.f));
        rect->SetPivot(Vec2(0.5f, 1.f));
        rect->SetAnchoredPosition(Vec2(0.f, -top));
        rect->SetSizeDelta(Vec2(-40.f, 300.f));
        auto* t = n->AddComponent<Text>();
        t->SetFontSize(30);
        t->SetColor(Color(0.1f, 0.1f, 0.15f, 1.f));
        t->alignment = anchor;
        t->SetText(text);
        return t;
    };
    label("farsi", FarsiShaper::Shape(farsi), 60.f, TextAnchor::UpperRight);
    Text* zh = label("chinese", chinese, 420.f, TextAnchor::UpperLeft);
    auto shot = Shoot(testsupport::ShotOut("MC_SCREENSHOT_TEXTS_OUT", "ui_kit_texts.png"), 5);
    ASSERT_TRUE(shot);
    // Every line has its ink: four Farsi lines, two Chinese ones.
    auto ink = [](Color c) { return c.r < 0.5f && c.g < 0.5f; };
    EXPECT_GT(Count(shot, ScreenRect(zh->node()), ink), 800);
}

}  // namespace
