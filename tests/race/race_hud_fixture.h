#pragma once
// The race's top bars on the packaged layouts, headless: the player state on the packaged tables, a world
// camera, the scene's "TopLayer" under the canvas, a campaign theme of the test's own, and racers that are
// only their numbers (components on inactive nodes, so nothing of the world runs; the bars only read them).
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "data/state/theme.h"
#include "data/state/theme_manager.h"
#include "data/tables/ai_template.h"
#include "data/tables/boss_template.h"
#include "data/tables/level_template.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/theme_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "race/game_scene.h"
#include "race/game_scene_blood_groove.h"
#include "race/game_scene_level_info.h"
#include "support/game_kit_fixture.h"
#include "world/boss.h"
#include "world/game_world_map.h"
#include "world/motorcycle_ai.h"
#include "world/motorcycle_host.h"
#include "world/player.h"

namespace racehudtest {

class RaceHudTest : public uikittest::GameKitTest {
protected:
    engine::Node* topLayer = nullptr;
    engine::Node* camera = nullptr;
    std::deque<LevelTemplate> levels;
    std::deque<MotorcycleAttributeTemplate> attributes;
    std::deque<WeaponAttributeTemplate> weapons;
    std::deque<AITemplate> aiRows;
    std::deque<BossTemplate> bossRows;
    ThemeTemplate themeRow, nextRow;
    std::unique_ptr<Theme> theme, next;

    void SetUp() override {
        GameKitTest::SetUp();
        InitPlayerState();
        camera = engine.CreateNode("MainCamera");
        camera->SetTag("MainCamera");
        camera->AddComponent<engine::Camera>();
        camera->transform().SetPosition({0.f, 3.f, -8.f});
        topLayer = canvas->CreateChild("TopLayer");
        auto* rect = topLayer->AddComponent<engine::RectTransform>();
        rect->SetAnchorMin(engine::Vec2(0.f));
        rect->SetAnchorMax(engine::Vec2(1.f));
        rect->SetSizeDelta(engine::Vec2(0.f));
        themeRow.icon = "theme_icon_harbor";
        nextRow.icon = "theme_icon_canyon";
        theme = std::make_unique<Theme>(&themeRow);
        next = std::make_unique<Theme>(&nextRow);
        theme->next = next.get();
    }
    void TearDown() override {
        // The campaign's pointers lead into this test's rows.
        if (ThemeManager* themes = ThemeManager::Instance()) themes->currentTheme = nullptr;
        GameKitTest::TearDown();
    }

    // The campaign at level `current` of a theme whose levels have these types, playTimes levels done.
    void Campaign(const std::vector<LevelType>& types, int current, int playTimes) {
        themeRow.levelList.clear();
        for (LevelType type : types) {
            levels.emplace_back();
            levels.back().type = type;
            themeRow.levelList.push_back(&levels.back());
        }
        ThemeManager* themes = ThemeManager::Instance();
        ASSERT_NE(themes, nullptr);
        themes->currentTheme = theme.get();
        themes->currentLevelIndexInTheme = current;
        themes->playTimes = playTimes;
    }

    GameSceneLevelInfo* Bar(LevelType type, GameScene::SceneMode mode = GameScene::SceneMode::normal) {
        GameSceneLevelInfo* bar = GameSceneLevelInfo::Create(topLayer, type, mode);
        EXPECT_NE(bar, nullptr);
        return bar;
    }

    // A racer of kind T with hp of maxHP; a rider with a weapon of atk and a spine point.
    template <class T>
    T* Racer(int hp, int maxHP, int atk = 0, const std::string& name = "@20002") {
        engine::Node* n = engine.CreateNode("racer");
        n->SetActive(false);
        T* racer = n->AddComponent<T>();
        attributes.emplace_back();
        attributes.back().maxHP = maxHP;
        racer->attribute = &attributes.back();
        racer->HP = hp;
        engine::Node* rider = n->CreateChild("rider");
        racer->player = rider->AddComponent<Player>();
        weapons.emplace_back();
        weapons.back().ATK = atk;
        racer->player->weaponAttribute = &weapons.back();
        racer->player->spinePoint = rider->CreateChild("spine");
        racer->player->spinePoint->transform().SetPosition({0.f, 1.f, 10.f});
        if constexpr (std::is_same_v<T, MotorcycleAI>) {
            aiRows.emplace_back();
            aiRows.back().name = name;
            racer->aiTemplate = &aiRows.back();
        }
        return racer;
    }
    Boss* BossOf(int hp, int maxHP) {
        engine::Node* n = engine.CreateNode("boss");
        n->SetActive(false);
        Boss* boss = n->AddComponent<Boss>();
        bossRows.emplace_back();
        bossRows.back().maxHP = maxHP;
        boss->template_ = &bossRows.back();
        boss->HP = hp;
        return boss;
    }
    GameWorldMap* Map(float progress) {
        engine::Node* n = engine.CreateNode("MapRoot");
        n->SetActive(false);
        auto* map = n->AddComponent<GameWorldMap>();
        map->gameProgress = progress;
        return map;
    }

    bool Tweening(const void* target) const {
        return engine::Tweens::Of(const_cast<engine::Engine&>(engine)).IsTweening(target);
    }
    // The damage numbers on screen: copies of the bar's template under its parent.
    std::vector<engine::Node*> FlyNumbers() const {
        std::vector<engine::Node*> out;
        for (size_t i = 0; i < topLayer->childCount(); ++i) {
            engine::Node* c = topLayer->child(i);
            if (c->name() == "aiFlyNumber" && c->activeSelf() && !c->isBeingDestroyed()) out.push_back(c);
        }
        return out;
    }
    static bool Shown(const Bound<engine::Node>& n) { return n.get() && n->activeSelf(); }
    static std::string TextOf(const Bound<engine::Text>& t) { return t.get() ? t->text() : "<none>"; }
};

}  // namespace racehudtest
