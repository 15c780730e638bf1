// The home page's cross-promotion card as the game reaches it: the run starts with the cross-promotion
// server on loopback holding a picture ad for the home site, the first race is won and its result
// closed, and the home page it comes back to (one level finished) shows the card with the ad's picture
// filling the card's frame. Drawn by OpenGL too, in each language; the pictures go to
// $MC_SCREENSHOT_HOME_CARD_DIR (default the working folder) as home_card_<language>.png. On the display
// when there is one (ctest runs it once more under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/more_game_manager.h"
#include "crosspromo/more_game_view.h"
#include "crosspromo/more_game_view_native.h"
#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/platform/screenshot.h"
#include "engine/resources/texture.h"
#include "engine/services/files.h"
#include "engine/services/key_value_store.h"
#include "engine/services/service_settings.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"
#include "features/task_panel.h"
#include "race/game_scene.h"
#include "race/race_languages.h"
#include "results/game_scene_result_panel.h"
#include "support/ad_record_builder.h"
#include "support/cross_promo_server.h"
#include "support/engine_fixture.h"
#include "support/race_scene_fixture.h"

using namespace engine;

namespace racetest {
namespace {

constexpr const char* kKey = "home0home1home2home3home4home5home6home7";
constexpr const char* kSite = "Moregame_home";
// The picture frame of the card's layout ("UI/Prefabs/MoreGame"), and the ad's picture.
const Vec2 kFrame(196.f, 124.f);
constexpr int kPictureW = 320, kPictureH = 200;

// Another racing game's picture: sky over sand, a dark road to the horizon.
Texture Dunes() {
    std::vector<uint8_t> px(size_t(kPictureW) * kPictureH * 4);
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x) {
            const float fy = float(y) / kPictureH, fx = float(x) / kPictureW;
            uint8_t* p = &px[(size_t(y) * kPictureW + size_t(x)) * 4];
            const bool sky = fy < 0.45f, road = !sky && std::fabs(fx - 0.5f) < 0.05f + 0.4f * (fy - 0.45f);
            // Sky, road and sand.
            static constexpr uint8_t kColours[3][3] = {{90, 150, 230}, {70, 70, 72}, {220, 160, 90}};
            const uint8_t* c = kColours[sky ? 0 : road ? 1 : 2];
            const uint8_t r = c[0], g = c[1], b = c[2];
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    return Texture(kPictureW, kPictureH, std::move(px));
}

class HomeCardTest : public PanelSceneTest {
protected:
    testsupport::CrossPromoServer crossPromo;

    void SetUp() override {
        PanelSceneTest::SetUp();
        TaskPanel::whenCompletedFactory.Replace([](Node*, TaskPanel::Callback close) -> TaskPanel* {
            close();  // no daily task finished
            return nullptr;
        });
        ASSERT_TRUE(crossPromo.Start());
        keptBack = [this] { return static_cast<size_t>(crossPromo.loopback().holding()); };
        configure = [this](ServiceSettings& s) {
            s.crossPromoApi = crossPromo.BaseUrl();
            s.crossPromoKey = kKey;
        };
    }
    void TearDown() override {
        crossPromo.Release();
        TaskPanel::whenCompletedFactory.Restore();
        PanelSceneTest::TearDown();
        crossPromo.Stop();
    }

    // The home site's ad on the server: the picture, with the words the server gives.
    void ServeTheHomeAd(const std::string& title, const std::string& description) {
        const std::string file = (dir / "dunes.png").string();
        std::string error;
        ASSERT_TRUE(SavePng(Dunes(), file, error)) << error;
        const std::optional<std::string> png = Files::ReadAll(file);
        ASSERT_TRUE(png);
        crossPromo.AddMedia("dunes.png", *png);
        crossPromo.SetSites({kSite});
        testsupport::AdRecordBuilder record(crossPromo.MediaUrl(""), 31, 310);
        record.Image("dunes").Set({"material", "title"}, title).Set({"material", "description"}, description);
        crossPromo.ScriptAdList(kSite, {testsupport::CrossPromoServer::Ad(record)});
    }

    // Frames that wait for the sockets and the worker first, as the game's own frames come.
    void Settle(int frames) {
        for (int i = 0; i < frames; ++i) {
            AwaitAnswers();
            engine->Step(testsupport::kFrame);
        }
    }

    // A new player's first run: the first race won, its result closed, and the home page it comes back to.
    GameScene* HomeAfterTheFirstRace(const std::string& appTag) {
        GameScene* scene = Reach(appTag);
        if (!scene) return nullptr;
        MoreGameManager* cards = MoreGameManager::Instance();
        if (!cards || !Pump([&] { return cards->IsNativeReady(kSite); })) {
            ADD_FAILURE() << "the home site's ad never came";
            return nullptr;
        }
        EXPECT_EQ(ThemeManager::Instance()->playTimes, 0);
        EXPECT_EQ(MoreGameViewNative::Active(), nullptr) << "no card before the first race";
        GameManager::SetRateInGameTimes(2);  // the rating question is not due
        StartRace();
        Unscaled(1.);
        scene->OnGameCompleted();
        if (!Pump([&] { return Opened<GameSceneResultPanel>() != nullptr; }, 5)) {
            ADD_FAILURE() << "no result";
            return nullptr;
        }
        Unscaled(2.5);  // the entrance and the no-thanks button
        TapPanel("nothanks");
        Unscaled(1.2);
        scene = AwaitReload([&] { EXPECT_TRUE(bridge->CloseInterstitial()); });
        if (!scene) return nullptr;
        EXPECT_EQ(KeyValueStore::Of(*engine)->GetInt("gamePlayTimes", -1), 1);
        // The picture decodes on the worker and shows on a later frame.
        Settle(5);
        return scene;
    }

    // The card's picture in its frame: the mask, clipping it, has the frame's size and holds the picture
    // fitted inside, drawn.
    void ExpectThePictureInTheFrame(MoreGameViewNative* card) {
        Node* mask = card->FindAll(MoreGameView::kMaskNode);
        ASSERT_NE(mask, nullptr) << "the picture was never placed";
        auto* frame = card->FindComponent<RawImage>(MoreGameView::kFrameNode);
        ASSERT_NE(frame, nullptr);
        UiSystem* ui = UiSystem::Of(*engine);
        ui->UpdateLayout();
        const Rect& masked = mask->GetComponent<RectTransform>()->rect();
        EXPECT_NEAR(masked.width, kFrame.x, 0.01f);
        EXPECT_NEAR(masked.height, kFrame.y, 0.01f);
        const Vec2 fitted = MoreGameView::FitSize(kFrame, kPictureW, kPictureH, false);
        EXPECT_NEAR(frame->rectTransform()->rect().width, fitted.x, 0.01f);
        EXPECT_NEAR(frame->rectTransform()->rect().height, fitted.y, 0.01f);
        ASSERT_NE(frame->texture, nullptr);
        EXPECT_EQ(frame->texture->width(), kPictureW);
        EXPECT_EQ(frame->texture->height(), kPictureH);
        EXPECT_TRUE(frame->isActiveAndEnabled());
        const auto& drawn = ui->drawList();
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const DrawItem& item) {
            return item.graphic.get() == frame;
        })) << "the frame is in the draw list";
    }
};

TEST_F(HomeCardTest, TheCardAfterTheFirstRaceShowsItsPictureAtTheFramesSize) {
    ServeTheHomeAd("Desert Rush", "Outrun the storm across the dunes.");
    GameScene* scene = HomeAfterTheFirstRace("en_gp");
    ASSERT_NE(scene, nullptr);
    MoreGameViewNative* card = MoreGameViewNative::Active();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->node()->parent(), scene->FindNode("MoreGameNode"));
    ExpectThePictureInTheFrame(card);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

class HomeCardShot : public RaceSceneShotOf<HomeCardTest>, public ::testing::WithParamInterface<Language> {
protected:
    // A label's words all shown: every line of it inside its box (none left out at the box's foot) and
    // under the foot of the label above it, on the screen.
    static void ExpectEveryLineInside(const Text& label, Node* above) {
        const Rect box = label.rectTransform()->rect(), shown = testsupport::ScreenRect(label.node());
        const float k = shown.height / box.height, aboveFoot = testsupport::ScreenRect(above).y;
        const TextLayout& layout = label.Layout();
        ASSERT_FALSE(layout.lines.empty()) << label.name();
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            const Vec2 o = label.LineOrigin(i);
            const float foot = shown.y + (o.y - box.y) * k, top = foot + layout.lines[i].height * k;
            const float left = shown.x + (o.x - box.x) * k, right = left + layout.lines[i].width * k;
            const std::string which = label.name() + " line " + std::to_string(i + 1);
            EXPECT_GE(left, shown.x - 0.5f) << which;
            EXPECT_LE(right, shown.xMax() + 0.5f) << which;
            EXPECT_GE(foot, shown.y - 0.5f) << which << " runs out of its box's foot";
            EXPECT_LE(top, shown.yMax() + 0.5f) << which << " runs out of its box's top";
            EXPECT_LE(top, aboveFoot + 0.5f) << which << " runs into " << above->name();
        }
    }
    // The server's words shaped as a packaged label's are: in Farsi every letter joined into its
    // presentation form, none left in its abstract form.
    static void ExpectShaped(const Text& label, const std::string& language) {
        if (language != "fa") return;
        const std::u32string shown = utf8::Decode(label.text());
        const auto unjoined =
            std::find_if(shown.begin(), shown.end(), [](char32_t c) { return c >= 0x0621 && c <= 0x06FF; });
        EXPECT_EQ(unjoined, shown.end()) << label.name() << " shows U+" << std::hex
                                         << uint32_t(unjoined == shown.end() ? 0 : *unjoined) << " unjoined";
    }
    static bool Sand(Color c) { return c.r > 0.8f && c.g > 0.55f && c.g < 0.7f && c.b < 0.45f; }
    static bool Road(Color c) { return c.r > 0.22f && c.r < 0.33f && std::fabs(c.r - c.b) < 0.03f; }
};

// The server's words as an ad for that language's players would bring them.
struct AdWords {
    const char* title;
    const char* description;
};
AdWords WordsFor(const std::string& language) {
    if (language == "zh") return {"沙漠狂飙", "穿越沙丘，跑赢风暴。"};
    if (language == "fa")
        return {"طوفان صحرا", "از طوفان روی تپه‌های شنی جلو بزن."};
    return {"Desert Rush", "Outrun the storm across the dunes."};
}

TEST_P(HomeCardShot, TheCardAfterTheFirstRace) {
    const AdWords words = WordsFor(GetParam().name);
    ServeTheHomeAd(words.title, words.description);
    GameScene* scene = HomeAfterTheFirstRace(GetParam().appTag);
    ASSERT_NE(scene, nullptr) << backendError;
    MoreGameViewNative* card = MoreGameViewNative::Active();
    ASSERT_NE(card, nullptr);
    ExpectThePictureInTheFrame(card);
    auto* title = card->FindComponent<Text>("Title");
    auto* description = card->FindComponent<Text>("Description");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(description, nullptr);
    ExpectShaped(*title, GetParam().name);
    ExpectShaped(*description, GetParam().name);
    ExpectEveryLineInside(*description, title->node());
    auto shot = Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_HOME_CARD_DIR",
                                                   std::string("home_card_") + GetParam().name + ".png"));
    ASSERT_NE(shot, nullptr);
    Node* mask = card->FindAll(MoreGameView::kMaskNode);
    ASSERT_NE(mask, nullptr);
    const Rect media = testsupport::ScreenRect(mask);
    EXPECT_GT(media.width * media.height, 0.f);
    EXPECT_GT(testsupport::Count(shot, media, Sand), int(media.width * media.height * 0.25f)) << "the sand";
    EXPECT_GT(testsupport::Count(shot, media, Road), 50) << "the road";
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeCardShot, ::testing::ValuesIn(kLanguages), LanguageName);

}  // namespace
}  // namespace racetest
