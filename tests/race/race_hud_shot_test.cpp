// The race's top bars as a player meets them, drawn by OpenGL and read back, in each language: the
// pre-race bar of each mode and level type on one sheet, the race views (progress and place with the HP
// bar and a rival's box, the boss bar, a bonus level with a beaten rival) on another. A few pixels are
// checked; the sheets go to $MC_RACE_HUD_SHOT_DIR (default the working folder) as
// race_hud_<language>_<prerace|race>.png to be looked at. The screen is $MC_RACE_HUD_SHOT_SIZE ("540x960"
// unless told), so a run under Xvfb can be a tall phone. On the display when there is one, else SDL's
// offscreen driver.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/state/challenge_manager.h"
#include "data/state/farsi_shaper.h"
#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/ai_template.h"
#include "data/tables/boss_template.h"
#include "data/tables/config_manager.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/resources/texture.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_shaper.h"
#include "engine/ui/ui_system.h"
#include "race/game_scene.h"
#include "race/game_scene_blood_groove.h"
#include "race/game_scene_level_info.h"
#include "support/gl_ui_shot.h"
#include "ui/token_box.h"
#include "world/boss.h"
#include "world/game_world_map.h"
#include "world/motorcycle_ai.h"
#include "world/motorcycle_host.h"
#include "world/player.h"

using namespace engine;

namespace {

struct ScreenSize {
    int w = 540, h = 960;
};

ScreenSize ShotSize() {
    ScreenSize s;
    const char* text = std::getenv("MC_RACE_HUD_SHOT_SIZE");
    if (text && *text && std::sscanf(text, "%dx%d", &s.w, &s.h) != 2) s = ScreenSize{};
    return s;
}

std::string OutPath(const std::string& name) {
    return testsupport::ShotIn("MC_RACE_HUD_SHOT_DIR", name);
}

class RaceHudShot : public testsupport::KitShotOf<::testing::TestWithParam<std::string>> {
protected:
    static void SetUpTestSuite() {
        const ScreenSize s = ShotSize();
        OpenWindow(s.w, s.h);
    }

    Node* canvas = nullptr;
    Node* topLayer = nullptr;
    std::deque<MotorcycleAttributeTemplate> attributes;
    std::deque<WeaponAttributeTemplate> weapons;
    std::deque<BossTemplate> bossRows;

    void SetUp() override {
        KitShotOf::SetUp();
        if (IsSkipped()) return;
        const std::string language = GetParam();
        ConfigManager::SetSystemLanguageProvider([language] { return language; });
        // As the Farsi edition does: its texts are shaped into joined, right-to-left forms.
        if (language == "farsi") {
            FarsiShaper::Install();
            TextShaper::SetEnabled(true);
        }
        InitPlayerState();
        Node* camera = engine->CreateNode("MainCamera");
        camera->SetTag("MainCamera");
        auto* cam = camera->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color(0.42f, 0.62f, 0.86f, 1.f);
        camera->transform().SetPosition({0.f, 3.f, -8.f});
    }
    // A fresh canvas with a road below the sky, the currency bar and the scene's top layer. The race
    // hides the currency bar when it starts.
    void Stage(bool racing = false) {
        if (canvas) engine->DestroyImmediate(canvas);
        canvas = res->Instantiate("UI/Prefabs/Common/ScreenCanvas");
        ASSERT_TRUE(canvas);
        Node* road = canvas->CreateChild("road");
        auto* r = road->AddComponent<RectTransform>();
        r->SetAnchorMin(Vec2(0.f));
        r->SetAnchorMax(Vec2(1.f, 0.55f));
        r->SetSizeDelta(Vec2(0.f));
        road->AddComponent<Image>()->SetColor(Color(0.24f, 0.25f, 0.3f, 1.f));
        topLayer = canvas->CreateChild("TopLayer");
        auto* t = topLayer->AddComponent<RectTransform>();
        t->SetAnchorMin(Vec2(0.f));
        t->SetAnchorMax(Vec2(1.f));
        t->SetSizeDelta(Vec2(0.f));
        TokenBox* coins = TokenBox::Create(topLayer);
        ASSERT_TRUE(coins);
        if (racing) coins->Hide();
    }

    template <class T>
    T* Racer(int hp, int maxHP, int atk, const std::string& name = "") {
        Node* n = engine->CreateNode("racer");
        n->SetActive(false);
        T* racer = n->AddComponent<T>();
        attributes.emplace_back();
        attributes.back().maxHP = maxHP;
        racer->attribute = &attributes.back();
        racer->HP = hp;
        Node* rider = n->CreateChild("rider");
        racer->player = rider->AddComponent<Player>();
        weapons.emplace_back();
        weapons.back().ATK = atk;
        racer->player->weaponAttribute = &weapons.back();
        racer->player->spinePoint = rider->CreateChild("spine");
        racer->player->spinePoint->transform().SetPosition({1.2f, 1.f, 6.f});
        if constexpr (std::is_same_v<T, MotorcycleAI>) racer->aiTemplate = AITemplate::Tem(name);
        return racer;
    }

    void Campaign(int playTimes) {
        ThemeManager* themes = ThemeManager::Instance();
        ASSERT_NE(themes, nullptr);
        themes->playTimes = playTimes;
        themes->RefreshData();
    }

    // The frame after that many more, not written: the views go to a sheet.
    std::shared_ptr<Texture> Shoot(int frames) {
        Frames(frames);
        return testsupport::DrawAndRead(*engine);
    }

    // The views side by side, rows from the top as the textures keep them.
    static void SaveSheet(const std::vector<std::shared_ptr<Texture>>& views, const std::string& path) {
        ASSERT_FALSE(views.empty());
        const int w = views[0]->width(), h = views[0]->height(), gap = 8;
        const int sheetW = int(views.size()) * (w + gap) - gap;
        std::vector<uint8_t> rgba(size_t(sheetW) * size_t(h) * 4, 255);
        for (size_t v = 0; v < views.size(); ++v)
            for (int y = 0; y < h; ++y)
                std::copy_n(views[v]->pixels().begin() + ptrdiff_t(size_t(y) * size_t(w) * 4), size_t(w) * 4,
                            rgba.begin() + ptrdiff_t((size_t(y) * size_t(sheetW) + v * size_t(w + gap)) * 4));
        testsupport::SaveShot(Texture(sheetW, h, std::move(rgba)), path);
    }

    // Pixels of the node's screen rect in white or gold (the texts over the sky and the bars).
    static int Bright(const std::shared_ptr<Texture>& t, Node* n) {
        return testsupport::Count(t, testsupport::ScreenRect(n),
                                  [](Color p) { return p.r > 0.85f && p.g > 0.7f; });
    }
};

TEST_P(RaceHudShot, ThePreRaceBarOfEachMode) {
    std::vector<std::shared_ptr<Texture>> views;
    struct View {
        const char* what;
        GameScene::SceneMode mode;
        int playTimes;
        LevelType type;
    };
    const View list[] = {
        {"a normal level", GameScene::SceneMode::normal, 5, LevelType::normal},
        {"a bonus level", GameScene::SceneMode::normal, 7, LevelType::bonus},
        {"the boss level", GameScene::SceneMode::normal, 9, LevelType::boss},
        {"the challenge", GameScene::SceneMode::challenge, 0, LevelType::normal},
        {"New Year", GameScene::SceneMode::newyear, 0, LevelType::boss},
    };
    for (const View& v : list) {
        SCOPED_TRACE(v.what);
        Stage();
        Campaign(v.playTimes);
        GameSceneLevelInfo* bar = GameSceneLevelInfo::Create(topLayer, v.type, v.mode);
        ASSERT_NE(bar, nullptr);
        // The HP bar is made too, and stays invisible until the race starts.
        if (v.type != LevelType::bonus)
            if (GameSceneBloodGroove* groove = GameSceneBloodGroove::Create(topLayer))
                groove->player = Racer<MotorcycleHost>(200, 200, 10);
        views.push_back(Shoot(30));
        ASSERT_TRUE(views.back());
        Node* title = v.mode == GameScene::SceneMode::normal      ? bar->cclevel_Text.node()
                      : v.mode == GameScene::SceneMode::challenge ? bar->ccchallengeTimes_Text.node()
                                                                  : bar->ccnewyearBeastNode.get();
        EXPECT_GT(Bright(views.back(), title), 60) << "the title is drawn";
    }
    SaveSheet(views, OutPath(std::string("race_hud_") + GetParam() + "_prerace.png"));
}

TEST_P(RaceHudShot, TheRaceViews) {
    std::vector<std::shared_ptr<Texture>> views;

    // A normal level: progress and place, the HP bar, a rival just hit.
    Stage(true);
    Campaign(5);
    GameSceneLevelInfo* bar =
        GameSceneLevelInfo::Create(topLayer, LevelType::normal, GameScene::SceneMode::normal);
    ASSERT_NE(bar, nullptr);
    bar->Play();
    auto* host = Racer<MotorcycleHost>(140, 200, 25);
    host->rank = 2;
    bar->host = host;
    Node* mapNode = engine->CreateNode("MapRoot");
    mapNode->SetActive(false);
    auto* map = mapNode->AddComponent<GameWorldMap>();
    map->gameProgress = 0.45f;
    bar->gameWorldMap = map;
    GameSceneBloodGroove* groove = GameSceneBloodGroove::Create(topLayer);
    ASSERT_NE(groove, nullptr);
    groove->player = host;
    groove->Show();
    auto* ai = Racer<MotorcycleAI>(100, 100, 0, "1003");
    Shoot(5);
    ai->HP = 75;
    bar->ShowAttackAI(ai);
    views.push_back(Shoot(40));
    ASSERT_TRUE(views.back());
    EXPECT_GT(Bright(views.back(), bar->ccdescription_Text.node()), 40) << "the place";
    EXPECT_GT(Bright(views.back(), bar->ccaiName_Text.node()), 40) << "the rival's name";

    // The boss bar.
    Stage(true);
    Campaign(9);
    bar = GameSceneLevelInfo::Create(topLayer, LevelType::boss, GameScene::SceneMode::normal);
    ASSERT_NE(bar, nullptr);
    bar->Play();
    Node* bossNode = engine->CreateNode("boss");
    bossNode->SetActive(false);
    Boss* boss = bossNode->AddComponent<Boss>();
    bossRows.emplace_back();
    bossRows.back().maxHP = 500;
    boss->template_ = &bossRows.back();
    boss->HP = 300;
    bar->boss = boss;
    groove = GameSceneBloodGroove::Create(topLayer);
    groove->player = Racer<MotorcycleHost>(60, 200, 25);
    groove->Show();
    views.push_back(Shoot(70));
    EXPECT_GT(Bright(views.back(), bar->ccbossTitle_Text.node()), 40) << "the boss's title";

    // A bonus level with a rival just beaten; no HP bar on bonus levels.
    Stage(true);
    Campaign(7);
    bar = GameSceneLevelInfo::Create(topLayer, LevelType::bonus, GameScene::SceneMode::normal);
    ASSERT_NE(bar, nullptr);
    bar->Play();
    bar->host = Racer<MotorcycleHost>(200, 200, 40);
    map->gameProgress = 0.7f;
    bar->gameWorldMap = map;
    auto* beaten = Racer<MotorcycleAI>(100, 100, 0, "1001");
    beaten->HP = 60;
    bar->ShowAttackAI(beaten);
    Shoot(40);
    beaten->HP = 20;
    bar->ShowAttackAI(beaten);
    Shoot(20);
    beaten->HP = 0;
    bar->ShowAttackAI(beaten);
    views.push_back(Shoot(20));

    // The New-Year beast.
    Stage(true);
    bar = GameSceneLevelInfo::Create(topLayer, LevelType::boss, GameScene::SceneMode::newyear);
    ASSERT_NE(bar, nullptr);
    bar->Play();
    boss->HP = 120;
    bar->boss = boss;
    views.push_back(Shoot(70));

    SaveSheet(views, OutPath(std::string("race_hud_") + GetParam() + "_race.png"));
}

INSTANTIATE_TEST_SUITE_P(Languages, RaceHudShot,
                         ::testing::Values(std::string("english"), std::string("chinesesimplified"),
                                           std::string("farsi")),
                         [](const auto& info) { return info.param; });

}  // namespace
