// The race scene built by mode, level type and gear, on the start-up road: each case reloads the scene
// the way the game does and looks at what was built.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/newyear_lottery_template.h"
#include "data/tables/theme_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/random.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "features/setting_panel.h"
#include "race/game_scene_blood_groove.h"
#include "support/race_scene_fixture.h"
#include "ui/token_box.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"
#include "world/player.h"

namespace racetest {
namespace {

// Puts a table value back when the case ends, so a broken row never leaks into the next case.
template <class T>
struct Restore {
    // Bound by reference, so the restored field must outlive this object. The type is deduced from
    // the argument, which lets callers write Restore rows(boss->bossList) without naming the list
    // type.
    T& ref;
    T saved;
    explicit Restore(T& r) : ref(r), saved(r) {}
    // Runs on an early return too: a failed ASSERT leaves the test body by returning, and the
    // destructor still writes the saved copy back.
    ~Restore() { ref = saved; }
};

// Cases share the helpers below and the fixture's way of entering a mode. Each case calls Reach
// first, because the managers, tables and the first race scene are used right after it.
class GameSceneModes : public RaceSceneTest {
protected:
    // The level has to be set before entering, since a normal race reads its level from
    // ThemeManager while the scene is built. Setting it afterwards would leave the old level in
    // the scene just made.
    GameScene* Campaign(LevelTemplate* level) {
        ThemeManager::Instance()->currentLevel = level;
        return EnterMode(GameScene::SceneMode::normal);
    }
    // Gives the first match in table order, or null when no row has the type, so callers must
    // check the result before using it.
    static LevelTemplate* FirstLevelOf(LevelType type) {
        for (LevelTemplate* level : LevelTemplate::Lis())
            if (level->type == type) return level;
        return nullptr;
    }
    // Follows config, then the lottery row, then its theme, and gives null as soon as a link is
    // missing.
    ThemeTemplate* NewyearTheme() const {
        MainTemplate* config = GameManager::config;
        return config && config->newyearLottery ? config->newyearLottery->theme : nullptr;
    }
    // Position of the marked motorcycle in the map's player list, or -1 when the mark is null or
    // not listed. That list also holds the racer, so the result is not an index into the level's
    // aiList.
    int RivalIndex(GameScene* scene) const {
        const auto& players = scene->map()->players();
        auto it = std::find(players.begin(), players.end(), scene->mLastRevengedMotorcycle);
        return it == players.end() ? -1 : int(it - players.begin());
    }
};

TEST_F(GameSceneModes, EachModeRacesItsOwnLevel) {
    ASSERT_NE(Reach(), nullptr);
    ThemeTemplate* newyear = NewyearTheme();
    ASSERT_NE(newyear, nullptr);
    const int count = int(newyear->levelList.size());
    // With a single level, index 1 used below would not exist and the wrap-around could not be
    // told from always taking the first level.
    ASSERT_GT(count, 1);

    GameScene* scene = EnterMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->mCurrentLevel, ThemeManager::Instance()->currentLevel);

    ChallengeManager* challenge = ChallengeManager::instance();
    ASSERT_NE(challenge, nullptr);
    // The index is chosen before the scene is entered, so that currentLevel and currentTheme
    // already point at the level the scene is expected to pick up.
    challenge->SetLevelIndex(2);
    scene = EnterMode(GameScene::SceneMode::challenge);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(GameScene::sceneMode, GameScene::SceneMode::challenge);
    EXPECT_EQ(scene->mCurrentLevel, challenge->currentLevel());
    EXPECT_EQ(scene->mCurrentTheme, challenge->currentTheme());

    // The attempts played pick the New-Year level, round and round the theme's list.
    struct Case {
        int times;
        int index;
    };
    // The expected index is times modulo count. With 5 levels, 0 gives 0, 1 gives 1, 5 wraps to 0,
    // 6 gives 1, and 9 gives 4, the last level on the second round.
    for (Case c :
         {Case{0, 0}, Case{1, 1}, Case{count, 0}, Case{count + 1, 1}, Case{2 * count - 1, count - 1}}) {
        SCOPED_TRACE(c.times);
        GameManager::SetNewyearLotteryTimes(c.times);
        scene = EnterMode(GameScene::SceneMode::newyear);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(GameScene::sceneMode, GameScene::SceneMode::newyear);
        EXPECT_EQ(scene->mCurrentLevel, newyear->levelList[size_t(c.index)]);
        EXPECT_EQ(scene->mCurrentTheme->template_, newyear);
    }
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(GameSceneModes, ANewyearThemeWithoutLevelsRacesTheCampaignLevelAndDropsASwitchAskedMeanwhile) {
    ASSERT_NE(Reach(), nullptr);
    ThemeTemplate* newyear = NewyearTheme();
    ASSERT_NE(newyear, nullptr);
    Restore levels(newyear->levelList);
    newyear->levelList.clear();
    // A switch asked while the scene is being made must not come through.
    bool asked = false;
    // The handler runs during the scene load, before EnterMode has handed the scene back. The flag
    // lets it ask only once, so later loads of the same scene do not ask again.
    engine->scenes().sceneLoaded.Subscribe([&](engine::Scene* s, engine::LoadSceneMode) {
        if (s->name() != "GameScene" || asked) return;
        asked = true;
        GameScene::Enter(GameScene::SceneMode::challenge);
    });
    GameScene* scene = EnterMode(GameScene::SceneMode::newyear);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(asked);
    // An empty level list changes the mode itself, not just the level: the scene falls back to
    // normal and takes the campaign level.
    EXPECT_EQ(GameScene::sceneMode, GameScene::SceneMode::normal);
    EXPECT_EQ(scene->mCurrentLevel, ThemeManager::Instance()->currentLevel);
    ASSERT_NE(scene->mHost, nullptr);
    EXPECT_EQ(LogCount("the New-Year theme has no levels"), 1u);
    // Counted once the scene is up, then compared after three seconds of running, so a switch that
    // was merely postponed would show as one more load.
    const int loads = gameSceneLoads;
    Seconds(3);
    EXPECT_EQ(gameSceneLoads, loads) << "the switch asked during creation was carried out";
    EXPECT_EQ(GameScene::sceneMode, GameScene::SceneMode::normal);
}

TEST_F(GameSceneModes, LevelTypesGetTheirBarsAndBoss) {
    ASSERT_NE(Reach(), nullptr);
    LevelTemplate* bonus = FirstLevelOf(LevelType::bonus);
    LevelTemplate* boss = FirstLevelOf(LevelType::boss);
    LevelTemplate* normal = FirstLevelOf(LevelType::normal);
    ASSERT_TRUE(bonus && boss && normal);
    struct Case {
        LevelTemplate* level;
        bool hpBar, withBoss;
    };
    // Only the bonus level goes without the health bar, and only the boss level has a boss. The
    // three rows together show that the two do not simply follow each other.
    for (Case c : {Case{normal, true, false}, Case{bonus, false, false}, Case{boss, true, true}}) {
        SCOPED_TRACE(c.level->key);
        GameScene* scene = Campaign(c.level);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->mCurrentLevel, c.level);
        ASSERT_NE(scene->mHost, nullptr);
        EXPECT_EQ(scene->mBloodGroove != nullptr, c.hpBar);
        EXPECT_EQ(scene->mBoss != nullptr, c.withBoss);
        // Against a boss the rider throws rockets: the weapon is put away.
        ASSERT_NE(scene->mHost->player, nullptr);
        EXPECT_EQ(scene->mHost->player->weaponVisiable(), !c.withBoss);
    }
    // Checked before the boss rows are emptied, so the log line provoked on purpose below cannot
    // mix with errors from the sound levels.
    EXPECT_EQ(ErrorCount(), 0u) << Errors();

    // A boss level whose boss rows are gone races without a boss, logged.
    Restore rows(boss->bossList);
    boss->bossList.clear();
    GameScene* scene = Campaign(boss);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->mBoss, nullptr);
    EXPECT_NE(scene->mBloodGroove, nullptr);
    ASSERT_NE(scene->mHost, nullptr);
    EXPECT_EQ(LogCount("has no boss rows; raced without a boss"), 1u);
}

TEST_F(GameSceneModes, TheRevengeMarkIsASeededDrawAmongTheRivalsOfANormalRace) {
    ASSERT_NE(Reach(), nullptr);
    LevelTemplate* level = ThemeManager::Instance()->currentLevel;
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(level->aiList.empty());
    // Sets the wish anew for each draw and seeds the generator immediately before Enter, inside
    // the reload action, so that random numbers used earlier cannot shift the draw.
    auto markedWithSeed = [&](uint64_t seed) {
        GameManager::SetNeedRevenge(true);
        return AwaitReload([&] {
            engine::GlobalRandom().Seed(seed);
            GameScene::Enter(GameScene::SceneMode::normal);
        });
    };
    GameScene* scene = markedWithSeed(7);
    ASSERT_NE(scene, nullptr);
    const int first = RivalIndex(scene);
    ASSERT_GE(first, 0);
    // The racer sits in the same player list, so a valid index alone does not prove that a rival
    // was marked.
    EXPECT_NE(scene->map()->players()[size_t(first)], static_cast<Motorcycle*>(scene->mHost));
    scene = markedWithSeed(7);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(RivalIndex(scene), first) << "the same seed marks the same rival";
    // Over a few seeds every rival is drawn, the last one too.
    std::set<int> drawn;
    // Fixed seeds make the outcome repeatable. Twelve draws can cover at most twelve rivals, so a
    // start-up level with a longer aiList would need more seeds here.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        scene = markedWithSeed(seed);
        ASSERT_NE(scene, nullptr);
        drawn.insert(RivalIndex(scene));
    }
    EXPECT_EQ(drawn.size(), level->aiList.size()) << "some rival is never drawn";
    // Needed beside the size check: with three rivals, a set of -1, 0 and 1 also has three entries
    // although one rival was missed.
    EXPECT_EQ(drawn.count(-1), 0u);

    // No mark without the wish, outside a normal race, or without rivals.
    GameManager::SetNeedRevenge(false);
    scene = EnterMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->mLastRevengedMotorcycle, nullptr);
    GameManager::SetNeedRevenge(true);
    scene = EnterMode(GameScene::SceneMode::challenge);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->mLastRevengedMotorcycle, nullptr);
    Restore rivals(level->aiList);
    level->aiList.clear();
    scene = Campaign(level);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->mLastRevengedMotorcycle, nullptr);
    EXPECT_NE(scene->mHost, nullptr);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(GameSceneModes, LentGearRacesAtItsTopLevelAndOwnedGearAtItsOwn) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    ShopManager* shop = ShopManager::Instance();
    ShopDataMotorcycle* owned = shop->selectedMotorcycle();
    ShopDataWeapon* ownedWeapon = shop->selectedWeapon();
    ASSERT_TRUE(owned && ownedWeapon);
    ShopDataMotorcycle* lent = nullptr;
    // There is no break, so the last match is used. A top level above 1 makes racing at maxLevel
    // distinguishable from racing at level 1, and horses are left out because they also move the
    // camera.
    for (ShopDataMotorcycle* m : shop->motorcycles)
        if (!m->getted && m->template_ && m->maxLevel > 1 && m->template_->type != VehicleType::horse)
            lent = m;
    ASSERT_NE(lent, nullptr);
    ShopDataWeapon* lentWeapon = nullptr;
    for (ShopDataWeapon* w : shop->weapons)
        if (!w->getted && w->template_ && w->maxLevel > 1) lentWeapon = w;
    ASSERT_NE(lentWeapon, nullptr);

    // Levels count from 1 and list entries from 0, with out-of-range levels clamped. In a list of
    // 5, level 1 reads entry 0, level 0 also reads entry 0, and level 9 reads entry 4. The list
    // must not be empty, as clamp needs its lower bound not above its upper one.
    auto attributeAt = [](auto& list, int level) {
        return list[size_t(std::clamp(level, 1, int(list.size())) - 1)];
    };
    // CreateHost is called directly on the running scene, so the gear choice can be compared
    // several times without a reload.
    MotorcycleHost* host = scene->CreateHost(0, 0, 0);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->template_, owned->template_);
    EXPECT_EQ(host->attribute, attributeAt(owned->template_->attributeList, owned->level));
    EXPECT_EQ(host->player->weaponAttribute,
              attributeAt(ownedWeapon->template_->attributeList, ownedWeapon->level));

    // A lent motorcycle replaces only the vehicle; the weapon must still come from the shop's
    // selection at its own level.
    scene->mLastTrialShopData = lent;
    host = scene->CreateHost(0, 0, 0);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->template_, lent->template_);
    EXPECT_EQ(host->attribute, attributeAt(lent->template_->attributeList, lent->maxLevel));
    EXPECT_EQ(host->player->weaponAttribute,
              attributeAt(ownedWeapon->template_->attributeList, ownedWeapon->level));

    // The same field carries either kind of lent gear, so this replaces the lent motorcycle and
    // the host goes back to the owned one.
    scene->mLastTrialShopData = lentWeapon;
    host = scene->CreateHost(0, 0, 0);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->template_, owned->template_);
    EXPECT_EQ(host->player->weaponAttribute,
              attributeAt(lentWeapon->template_->attributeList, lentWeapon->maxLevel));
}

TEST_F(GameSceneModes, TheHorseCameraSitsOneBackAndALittleUpEveryTime) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    ShopManager* shop = ShopManager::Instance();
    ShopDataMotorcycle* horse = nullptr;
    for (ShopDataMotorcycle* m : shop->motorcycles)
        if (m->template_ && m->template_->type == VehicleType::horse) horse = m;
    ASSERT_NE(horse, nullptr);
    engine::Node* camera = scene->FindNode("MainCamera");
    ASSERT_NE(camera, nullptr);
    engine::Transform& t = camera->transform();
    // The stored camera position is local, while the comparison below is made in world space, so
    // it is taken through the parent when there is one.
    const engine::Vec3 home = t.parent() ? t.parent()->TransformPoint(scene->mInitCameraLocalPosition)
                                         : scene->mInitCameraLocalPosition;
    // Worked out before the first horse is created, from the camera's axes at that moment: one
    // unit against forward and 0.35 along up.
    const engine::Vec3 expected = home - t.forward() * 1.f + t.up() * 0.35f;
    scene->mLastTrialShopData = horse;
    // Repeating shows that the offset starts from the stored position each time. Added to the
    // current position instead, it would leave the camera four units back after the fourth call.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(scene->CreateHost(0, 0, 0), nullptr);
        const engine::Vec3 at = t.position();
        EXPECT_NEAR(at.x, expected.x, 1e-4f);
        EXPECT_NEAR(at.y, expected.y, 1e-4f);
        EXPECT_NEAR(at.z, expected.z, 1e-4f);
    }
    // Back on a motorbike the camera is at home again.
    scene->mLastTrialShopData = nullptr;
    ASSERT_NE(scene->CreateHost(0, 0, 0), nullptr);
    EXPECT_NEAR(t.localPosition().z, scene->mInitCameraLocalPosition.z, 1e-4f);
    EXPECT_NEAR(t.localPosition().y, scene->mInitCameraLocalPosition.y, 1e-4f);
}

TEST_F(GameSceneModes, ChallengeAndNewyearRacesShowTheBackArrowWithoutTheHomePage) {
    ASSERT_NE(Reach(), nullptr);
    struct Case {
        GameScene::SceneMode mode;
        float pitch;
    };
    // The pitch is in degrees around the x axis: none for a challenge, ten degrees negative for
    // the New-Year race.
    for (Case c : {Case{GameScene::SceneMode::challenge, 0.f}, Case{GameScene::SceneMode::newyear, -10.f}}) {
        SCOPED_TRACE(int(c.mode));
        GameScene* scene = EnterMode(c.mode);
        ASSERT_NE(scene, nullptr);
        engine::Node* setting = scene->FindNode("setting");
        ASSERT_NE(setting, nullptr);
        EXPECT_TRUE(setting->activeSelf());
        auto* image = setting->GetComponent<engine::Image>();
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->sprite(), nullptr);
        EXPECT_EQ(image->sprite()->name(), "end_back");
        EXPECT_FALSE(scene->FindNode("HomePage")->activeSelf());
        Frames(30);  // the currency bar fades out
        ASSERT_NE(TokenBox::instance.get(), nullptr);
        ASSERT_NE(TokenBox::instance.get()->ccTokenBox_CanvasGroup.get(), nullptr);
        EXPECT_LT(TokenBox::instance.get()->ccTokenBox_CanvasGroup.get()->alpha(), 0.01f);
        // The New-Year pitch is composed onto the stored pose; the position stays.
        engine::Node* camera = scene->FindNode("MainCamera");
        const engine::Quat stored = engine::math::Euler(scene->mInitCameraLocalRotation);
        const engine::Quat wanted = stored * engine::math::Euler(engine::Vec3(c.pitch, 0.f, 0.f));
        const engine::Quat now = camera->transform().localRotation();
        // A quaternion and its negative describe the same rotation, hence the absolute value. The
        // dot product is the cosine of half the angle between them, so a missing ten-degree pitch
        // would give about 0.9962 and fail the tolerance.
        EXPECT_NEAR(std::abs(glm::dot(now, wanted)), 1.f, 1e-4f);
        EXPECT_NEAR(camera->transform().localPosition().z, scene->mInitCameraLocalPosition.z, 1e-4f);
        EXPECT_NE(scene->mHost, nullptr);
    }
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(GameSceneModes, TappingTheBackArrowOfAChallengeRaceReturnsToTheCampaign) {
    ASSERT_NE(Reach(), nullptr);
    for (GameScene::SceneMode mode : {GameScene::SceneMode::challenge, GameScene::SceneMode::newyear}) {
        SCOPED_TRACE(int(mode));
        ASSERT_NE(EnterMode(mode), nullptr);
        Frames(30);  // the layout is placed
        // The ASSERT sits in a lambda, so a failed tap ends only the lambda; the scene check that
        // follows is what stops the test itself.
        GameScene* scene = AwaitReload([&] { ASSERT_TRUE(TapNode("setting")); });
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(GameScene::sceneMode, GameScene::SceneMode::normal);
        EXPECT_EQ(scene->mCurrentLevel, ThemeManager::Instance()->currentLevel);
    }
    // On the home page the same button opens the settings under the popup layer, through its factory.
    std::vector<engine::Node*> parents;
    // Kept in a local so the replacement factory stays in place through the click below. It
    // records the parent and returns null, so no real panel is built.
    auto fake = SettingPanel::factory.Scoped([&](engine::Node* parent, SettingPanel::Callback) {
        parents.push_back(parent);
        return nullptr;
    });
    GameScene* scene = GameScene::instance.get();
    scene->home()->OnClickSetting();
    EXPECT_EQ(parents, std::vector<engine::Node*>{scene->FindNode("PopupLayer")});
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

// Every level of the tables, raced in turn: its track, its rivals and the racer, its boss, nothing logged.
TEST_F(GameSceneModes, EveryPackagedLevelBuildsWithItsTrackRivalsAndBoss) {
    ASSERT_NE(Reach(), nullptr);
    const auto all = LevelTemplate::Lis();
    // A copy of the row pointers, so the loop does not depend on the table's own container while
    // scenes are reloaded.
    const std::vector<LevelTemplate*> levels(all.begin(), all.end());
    ASSERT_FALSE(levels.empty());
    for (LevelTemplate* level : levels) {
        SCOPED_TRACE(level->key);
        // Emptied for each level, so an error is reported under the key of the level that caused
        // it and not again under the following ones.
        log.Clear();
        GameScene* scene = Campaign(level);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->mCurrentLevel, level);
        GameWorldMap* map = scene->map();
        ASSERT_NE(map, nullptr);
        EXPECT_GT(map->mapLength, 0.f);
        // One entry per rival row plus the racer: a level with three rivals gives four players.
        EXPECT_EQ(map->players().size(), level->aiList.size() + 1);
        EXPECT_NE(scene->mHost, nullptr);
        // Checked in both directions: a boss level must have its boss, and any other type must not
        // have one.
        EXPECT_EQ(scene->mBoss != nullptr, level->type == LevelType::boss);
        EXPECT_EQ(ErrorCount(), 0u) << Errors();
    }
}

}  // namespace
}  // namespace racetest
