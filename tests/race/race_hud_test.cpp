// The level bar and the HP bar on their packaged layouts, driven on the stepped clock: what each view
// shows, the fills and the change detection behind the punches, the rival box's life, and the clocks
// the animations run on.
#include <gtest/gtest.h>

#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "engine/resources/texture.h"
#include "engine/ui/rect_transform.h"
#include "race/race_hud_fixture.h"
#include "results/challenge_levels_info.h"

namespace racehudtest {
namespace {

using Mode = GameScene::SceneMode;

// An absent image and an image without a sprite both give an empty string, so a wrong picture
// shows up as a failed name comparison, not a crash.
std::string SpriteName(engine::Image* image) {
    return image && image->sprite() ? image->sprite()->name() : std::string();
}

TEST_F(RaceHudTest, TheThemeRowIsCentredWithOneDotPerLevelColouredByProgress) {
    const auto N = LevelType::normal, B = LevelType::bonus, S = LevelType::boss;
    // `types` lists the theme's levels from left to right and `current` is a zero-based index into
    // it. `width` is the expected width of the background, and `xs` holds the expected local x of
    // each dot, so its size is also the expected number of dots.
    struct Case {
        const char* what;
        std::vector<LevelType> types;
        int current;
        float width;
        std::vector<float> xs;
    };
    // Dots stand 20 apart around x = 0: five run from -40 to 40, two sit at -10 and 10. The
    // background is 240 wide plus 20 per dot, so five levels give 340, two give 280 and an empty
    // theme keeps 240.
    const Case cases[] = {
        {"five levels, the first one a boss", {S, N, B, N, N}, 0, 340.f, {-40.f, -20.f, 0.f, 20.f, 40.f}},
        {"five levels at the bonus one", {N, N, B, N, S}, 2, 340.f, {-40.f, -20.f, 0.f, 20.f, 40.f}},
        {"two levels, the last one current", {N, N}, 1, 280.f, {-10.f, 10.f}},
        {"a theme without levels", {}, 0, 240.f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Campaign(c.types, c.current, 7);
        // The bar is made as a normal level in each case, even when the current level is a boss or
        // bonus one. The dots' tags and colours therefore have to come from the campaign's level
        // list, not from the bar's own type.
        GameSceneLevelInfo* bar = Bar(LevelType::normal);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(Shown(bar->cclaunchNode));
        // The campaign is given 7 and the text is filled with 8: the stored level counts from
        // zero, the shown one from one.
        EXPECT_EQ(TextOf(bar->cclevel_Text), GameManager::GetText("@2022", {8}));
        EXPECT_EQ(SpriteName(bar->cccurrentThemeIcon_Image.get()), "theme_icon_harbor");
        EXPECT_EQ(SpriteName(bar->ccnextThemeIcon_Image.get()), "theme_icon_canyon");
        EXPECT_FLOAT_EQ(bar->cclevelInfoBg->GetComponent<engine::RectTransform>()->sizeDelta().x, c.width);
        EXPECT_FALSE(bar->cclevelNode->activeSelf()) << "the template is hidden";

        Frames(1);  // laid out: a dot's place survives its resize
        engine::Node* row = bar->cclevelNodes.get();
        std::vector<engine::Node*> dots;
        // The hidden template stays a child of the row. Counting it would make one dot too many
        // and shift each index against `xs` and `types`.
        for (size_t i = 0; i < row->childCount(); ++i)
            if (row->child(i) != bar->cclevelNode.get()) dots.push_back(row->child(i));
        ASSERT_EQ(dots.size(), c.xs.size());
        for (size_t i = 0; i < dots.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(dots[i]->transform().localPosition().x, c.xs[i]);
            const engine::Color colour = dots[i]->GetComponent<engine::Image>()->color();
            // With `current` at 2 of five levels, dots 0 and 1 are done, dot 2 is current, and
            // dots 3 and 4 are still to come.
            const engine::Color want = int(i) < c.current    ? GameSceneLevelInfo::kDoneColor
                                       : int(i) == c.current ? GameSceneLevelInfo::kCurrentColor
                                                             : GameSceneLevelInfo::kComingColor;
            EXPECT_EQ(colour, want);
            engine::Node* tag = ZPUtils::FindSceneNodeByName(dots[i], "tag");
            const float height = dots[i]->GetComponent<engine::RectTransform>()->sizeDelta().y;
            // A normal level ends its checks here, because the lines below dereference the tag,
            // which such a dot doesn't have.
            if (c.types[i] == LevelType::normal) {
                EXPECT_EQ(tag, nullptr) << "a normal level has no tag";
                EXPECT_FLOAT_EQ(height, 16.f);
                continue;
            }
            ASSERT_NE(tag, nullptr);
            EXPECT_FLOAT_EQ(height, 16.f + GameSceneLevelInfo::kTaggedDotGrowth);
            EXPECT_EQ(SpriteName(tag->GetComponent<engine::Image>()),
                      c.types[i] == LevelType::bonus ? "home_leveldiamond" : "home_levelboss");
            EXPECT_EQ(Tweening(tag), int(i) == c.current) << "only the current level's tag rocks";
        }
        // Destroyed at once, so that the next case's bar is built without this one still under the
        // layer.
        engine.DestroyImmediate(bar->node());
    }
}

// The first level is a bonus one and also the current one, so its dot has both a tag and the
// rocking. It is looked up as child 1 because the row holds the hidden template as well.
TEST_F(RaceHudTest, TheCurrentTagRocksWithoutEndOnTheRaceClock) {
    Campaign({LevelType::bonus, LevelType::normal}, 0, 0);
    GameSceneLevelInfo* bar = Bar(LevelType::bonus);
    engine::Node* tag = ZPUtils::FindSceneNodeByName(bar->cclevelNodes->child(1), "tag");
    ASSERT_NE(tag, nullptr);
    Seconds(3.3);
    EXPECT_TRUE(Tweening(tag)) << "looped";
    engine.time().SetTimeScale(0.f);
    // Read after the time scale drops to zero and before another frame runs, so any later
    // difference could only come from an animation that ignores the race clock.
    const engine::Quat still = tag->transform().localRotation();
    Seconds(0.3);
    EXPECT_EQ(tag->transform().localRotation(), still) << "a standing race stops the row";
}

// Each case builds a fresh bar and leaves it unplayed, so what is checked is the state right after
// creation: one pre-race view up, the in-game and boss views down, the progress empty and the
// rival box transparent.
TEST_F(RaceHudTest, EachModeAndLevelTypeGetsItsOwnPreRaceView) {
    Campaign({LevelType::normal, LevelType::bonus, LevelType::boss}, 1, 11);
    ChallengeManager* challenge = ChallengeManager::instance();
    ASSERT_NE(challenge, nullptr);
    const std::string rows = GameManager::GetText("@2022", {12});
    // `launch`, `challengeView` and `newyear` say which of the three pre-race nodes is visible;
    // each case sets exactly one. The strings are expected texts and sprite names, where an empty
    // one means the text must be blank.
    struct Case {
        Mode mode;
        LevelType type;
        bool launch, challengeView, newyear;
        std::string level, levelIndex, description, progressBg, progress;
    };
    // In normal mode the level type decides the small texts: a normal level shows its number, a
    // bonus level shows a description instead, and a boss level shows neither. The bonus level
    // also has its own pair of progress sprites; the other rows share one pair.
    const Case cases[] = {
        {Mode::normal, LevelType::normal, true, false, false, rows, "12", "", "game_bar_base1",
         "game_bar_top2"},
        {Mode::normal, LevelType::bonus, true, false, false, rows, "", GameManager::GetText("@19001"),
         "game_bar_base2", "game_bar_top1"},
        {Mode::normal, LevelType::boss, true, false, false, rows, "", "", "game_bar_base1", "game_bar_top2"},
        {Mode::challenge, LevelType::normal, false, true, false, "",
         std::to_string(challenge->levelIndex() + 1), "", "game_bar_base1", "game_bar_top2"},
        {Mode::newyear, LevelType::boss, false, false, true, "", "", "", "game_bar_base1", "game_bar_top2"},
    };
    std::vector<engine::Node*> strips;
    // Stands in for the factory of the challenge's level strip. It notes the parent it was asked
    // to build under and makes nothing, so the test can check where the strip belongs, and that
    // other modes never request one.
    auto fake = ChallengeLevelsInfo::factory.Scoped([&](engine::Node* parent) {
        strips.push_back(parent);
        return nullptr;
    });
    for (const Case& c : cases) {
        // The trace number packs both enums: the mode in the tens, the level type in the units.
        SCOPED_TRACE(int(c.mode) * 10 + int(c.type));
        // Cleared before the bar is made, since the bar asks for its strip while it is being
        // created. Clearing afterwards would lose the request this case is about to check.
        strips.clear();
        GameSceneLevelInfo* bar = Bar(c.type, c.mode);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->mSceneMode, c.mode);
        EXPECT_EQ(bar->mLevelType, c.type);
        EXPECT_EQ(Shown(bar->cclaunchNode), c.launch);
        EXPECT_EQ(Shown(bar->ccchallengeNode), c.challengeView);
        EXPECT_EQ(Shown(bar->ccnewyearBeastNode), c.newyear);
        EXPECT_FALSE(Shown(bar->ccinGameNode));
        EXPECT_FALSE(Shown(bar->ccbossNode));
        // The row's text is compared just for the launch view; in the other modes that view is
        // hidden, and `level` is left empty in their rows.
        if (c.launch) {
            EXPECT_EQ(TextOf(bar->cclevel_Text), c.level);
        }
        EXPECT_EQ(TextOf(bar->cclevelIndex_Text), c.levelIndex);
        EXPECT_EQ(TextOf(bar->ccdescription_Text), c.description);
        if (c.challengeView) {
            EXPECT_EQ(TextOf(bar->ccchallengeTimes_Text),
                      GameManager::GetText("@26023", {challenge->remainingTimes()}));
        }
        EXPECT_EQ(strips, c.challengeView ? std::vector<engine::Node*>{bar->ccchallengeLevelsNode.get()}
                                          : std::vector<engine::Node*>{})
            << "the challenge's strip is made under its node";
        EXPECT_EQ(SpriteName(bar->ccgameProgressBg_Image.get()), c.progressBg);
        EXPECT_EQ(SpriteName(bar->ccgameProgress_Image.get()), c.progress);
        EXPECT_FLOAT_EQ(bar->ccgameProgress_Image->fillAmount(), 0.f);
        EXPECT_FLOAT_EQ(bar->ccaiInfoBox_CanvasGroup->alpha(), 0.f);
        engine.DestroyImmediate(bar->node());
    }
}

TEST_F(RaceHudTest, PlaySwitchesToTheProgressOrTheBossViewTitledByMode) {
    Campaign({LevelType::normal}, 0, 0);
    struct Case {
        Mode mode;
        LevelType type;
        bool progress, bossView;
        const char* title;
    };
    // The level type picks the view and the mode picks the title. A challenge on a boss level gets
    // the boss view, one on a normal level gets the progress view; normal and challenge bosses
    // share a title, and New Year has its own.
    const Case cases[] = {
        {Mode::normal, LevelType::normal, true, false, ""},
        {Mode::normal, LevelType::bonus, true, false, ""},
        {Mode::normal, LevelType::boss, false, true, "@20002"},
        {Mode::challenge, LevelType::boss, false, true, "@20002"},
        {Mode::newyear, LevelType::boss, false, true, "@29008"},
        {Mode::challenge, LevelType::normal, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + int(c.type));
        GameSceneLevelInfo* bar = Bar(c.type, c.mode);
        ASSERT_NE(bar, nullptr);
        bar->Play();
        EXPECT_FALSE(Shown(bar->cclaunchNode));
        EXPECT_FALSE(Shown(bar->ccchallengeNode));
        EXPECT_FALSE(Shown(bar->ccnewyearBeastNode));
        EXPECT_EQ(Shown(bar->ccinGameNode), c.progress);
        EXPECT_EQ(Shown(bar->ccbossNode), c.bossView);
        if (c.bossView) {
            EXPECT_EQ(TextOf(bar->ccbossTitle_Text), GameManager::GetText(c.title));
        }
        engine.DestroyImmediate(bar->node());
    }
}

// Follows one bar through its whole change detection: no host, first host, an unchanged rank, a
// changed rank, then changes that arrive while a punch is still running.
TEST_F(RaceHudTest, ThePlaceIsSetAndPunchedOnTheFirstFrameWithAHostAndOnEachChangeOnly) {
    Campaign({LevelType::normal}, 0, 0);
    GameSceneLevelInfo* bar = Bar(LevelType::normal);
    bar->Play();
    Frames(2);
    EXPECT_EQ(TextOf(bar->ccdescription_Text), "") << "no host, no place";
    engine::Node* place = bar->ccdescription_Text.node();
    EXPECT_FALSE(Tweening(place));
    // Taken before the first punch moves the node; it is the reference for the drift check at the
    // end.
    const engine::Vec3 rest = place->transform().localPosition();

    auto* host = Racer<MotorcycleHost>(100, 100);
    host->rank = 2;
    bar->host = host;
    bar->gameWorldMap = Map(0.25f);
    Frames(1);
    EXPECT_EQ(TextOf(bar->ccdescription_Text), GameManager::GetRank(2));
    EXPECT_FLOAT_EQ(bar->ccgameProgress_Image->fillAmount(), 0.25f);
    EXPECT_TRUE(Tweening(place)) << "punched on the first frame";
    // Unscaled: the punch ends after 1 s of real time even while the race stands still.
    engine.time().SetTimeScale(0.f);
    // Slightly longer than the one-second punch. The rank has not changed meanwhile, so a bar that
    // punched on each frame would still be tweening here.
    Seconds(1.05);
    EXPECT_FALSE(Tweening(place)) << "one punch, not one per frame";
    engine.time().SetTimeScale(1.f);

    // Zero is a rank like the others and has to be shown, not taken for a missing value.
    host->rank = 0;
    Frames(1);
    EXPECT_EQ(TextOf(bar->ccdescription_Text), GameManager::GetRank(0));
    EXPECT_TRUE(Tweening(place)) << "punched again on the change";
    // A punch on a punch starts from the node's place, never from where the running one left it.
    for (int rank : {1, 2, 1}) {
        // The ranks go 0, 1, 2, 1, so each step is a real change. Five frames pass before each new
        // rank, far less than a punch lasts, so the punches overlap.
        Frames(5);
        host->rank = rank;
    }
    // The loop sets its last rank after its frames, so the bar needs one more frame to notice it
    // before the wait for the punch to end begins.
    Frames(1);
    Seconds(1.1);
    EXPECT_NEAR(place->transform().localPosition().x, rest.x, 0.5f);
    EXPECT_EQ(TextOf(bar->ccdescription_Text), GameManager::GetRank(1));
}

// The host has a rank here, yet the bonus description must stay and must not be punched, while the
// progress fill still follows the map.
TEST_F(RaceHudTest, BonusLevelsShowTheProgressButNoPlace) {
    Campaign({LevelType::bonus}, 0, 0);
    GameSceneLevelInfo* bar = Bar(LevelType::bonus);
    bar->Play();
    auto* host = Racer<MotorcycleHost>(100, 100);
    host->rank = 3;
    bar->host = host;
    GameWorldMap* map = Map(0.4f);
    bar->gameWorldMap = map;
    Frames(1);
    EXPECT_FLOAT_EQ(bar->ccgameProgress_Image->fillAmount(), 0.4f);
    // Progress beyond the end of the track must not overfill the bar: 1.7 is drawn as 1.
    map->gameProgress = 1.7f;
    Frames(1);
    EXPECT_FLOAT_EQ(bar->ccgameProgress_Image->fillAmount(), 1.f) << "clamped";
    EXPECT_EQ(TextOf(bar->ccdescription_Text), GameManager::GetText("@19001"));
    EXPECT_FALSE(Tweening(bar->ccdescription_Text.node()));
}

TEST_F(RaceHudTest, TheBossBarFillsByHPAndPunchesOnEachRocket) {
    Campaign({LevelType::boss}, 0, 0);
    GameSceneLevelInfo* bar = Bar(LevelType::boss);
    bar->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(bar->ccbossHp_Image->fillAmount(), 0.f) << "no boss yet";
    Boss* boss = BossOf(300, 300);
    bar->boss = boss;
    engine::Node* groove = bar->ccbossHpBG.get();
    const engine::Vec3 rest = groove->transform().localPosition();
    // The first frame with a boss counts as a change too: the bar goes from empty to 300 of 300,
    // and the groove is punched although nothing has been hit.
    Frames(1);
    EXPECT_FLOAT_EQ(bar->ccbossHp_Image->fillAmount(), 1.f);
    EXPECT_TRUE(Tweening(groove));
    struct Rocket {
        int hp;
        float fill;
    };
    // Each rocket takes 100 of the 300 HP, so the fill steps through 2/3, 1/3 and 0.
    for (const Rocket r : {Rocket{200, 2.f / 3.f}, Rocket{100, 1.f / 3.f}, Rocket{0, 0.f}}) {
        Frames(10);
        boss->HP = r.hp;
        Frames(1);
        EXPECT_FLOAT_EQ(bar->ccbossHp_Image->fillAmount(), r.fill);
        EXPECT_EQ(bar->mLastBossHP, r.hp);
        EXPECT_TRUE(Tweening(groove));
    }
    Seconds(1.1);
    EXPECT_FALSE(Tweening(groove));
    EXPECT_NEAR(groove->transform().localPosition().y, rest.y, 0.01f) << "back at its place";
    // The test leaves `bar->boss` as it was, so the following frames run on a boss whose node has
    // been destroyed, and the bar has to treat that as having no boss.
    engine.Destroy(boss->node());
    Frames(2);
    EXPECT_FLOAT_EQ(bar->ccbossHp_Image->fillAmount(), 0.f) << "a boss that is gone";
}

TEST_F(RaceHudTest, AHitOnARivalShowsTheDamageAndTheBoxByOutcome) {
    Campaign({LevelType::normal}, 0, 0);
    // `hpBefore` other than 100 asks for an earlier hit first. `withHost` false still creates the
    // host but never hands it to the bar, and `shows` tells whether both the number and the box
    // should appear.
    struct Case {
        const char* what;
        int atk;
        bool withHost;
        int hpBefore, hpAfter;
        bool shows;
    };
    // The number shown is the weapon's ATK, not the HP lost: the kill takes 20 HP yet shows 30.
    // Without a host, with ATK below 1 or with HP unchanged, neither number nor box appears.
    const Case cases[] = {
        {"a hit that leaves HP", 30, true, 100, 70, true},
        {"a kill", 30, true, 20, 0, true},
        {"a weapon below 1 ATK", 0, true, 100, 100, false},
        {"no host yet", 30, false, 100, 70, false},
        {"a hit the shield or fever absorbed", 30, true, 100, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameSceneLevelInfo* bar = Bar(LevelType::normal);
        bar->Play();
        auto* host = Racer<MotorcycleHost>(100, 100, c.atk);
        if (c.withHost) bar->host = host;
        auto* ai = Racer<MotorcycleAI>(100, 100, 0, "@20002");
        // An earlier hit took the rival down to hpBefore; its box is gone by now.
        if (c.hpBefore != 100) {
            // The bar has to see this lower HP through a hit of its own, so that the kill is then
            // judged as 20 to 0. The wait of 2.5 s outlasts the box, which makes the next hit open
            // it afresh.
            ai->HP = c.hpBefore;
            bar->ShowAttackAI(ai);
            Seconds(2.5);
        }
        // The HP is lowered before the bar is told, so `ShowAttackAI` reads the value after the
        // hit.
        ai->HP = c.hpAfter;
        bar->ShowAttackAI(ai);
        Frames(1);
        const auto numbers = FlyNumbers();
        EXPECT_EQ(numbers.size(), c.shows ? 1u : 0u);
        EXPECT_EQ(bar->mAIInfoIsShow, c.shows);
        if (!c.shows) {
            // Waits before looking, so a box that faded in late would be caught as well.
            Seconds(0.3);
            EXPECT_FLOAT_EQ(bar->ccaiInfoBox_CanvasGroup->alpha(), 0.f);
            engine.DestroyImmediate(bar->node());
            continue;
        }
        EXPECT_EQ(numbers[0]->GetComponent<engine::Text>()->text(), std::to_string(c.atk));
        EXPECT_EQ(TextOf(bar->ccaiName_Text), GameManager::GetText("@20002"));
        // The fill starts at the HP after the hit plus the ATK: 70 + 30 gives 1.0, and the kill's
        // 0 + 30 gives 0.3. One frame has already moved it downwards, hence the wide tolerance.
        EXPECT_NEAR(bar->ccaiHp_Image->fillAmount(), (c.hpAfter + c.atk) / 100.f, 0.05f)
            << "from the HP before";
        EXPECT_EQ(bar->ccaiDeathLine_Image->color().a, c.hpAfter < 1 ? 1.f : 0.f);
        Seconds(0.7);
        EXPECT_FLOAT_EQ(bar->ccaiHp_Image->fillAmount(), c.hpAfter / 100.f) << "down to the HP after";
        EXPECT_FLOAT_EQ(
            bar->ccaiInfoBox_CanvasGroup->node()->GetComponent<engine::RectTransform>()->anchoredPosition().x,
            0.f)
            << "slid in";
        // A killed rival's box blinks and is gone by 1.7 s after the hit; a surviving rival's box
        // is still fully opaque at 1.9 s and gone about a third of a second later.
        if (c.hpAfter < 1) {
            Seconds(0.8);  // 1.5 s after the hit: blinking
            EXPECT_TRUE(bar->mAIInfoIsShow);
            Seconds(0.2);  // 1.7 s
            EXPECT_FALSE(bar->mAIInfoIsShow);
            EXPECT_FLOAT_EQ(bar->ccaiInfoBox_CanvasGroup->alpha(), 0.f) << "the blink ends invisible";
        } else {
            Seconds(1.2);  // 1.9 s
            EXPECT_TRUE(bar->mAIInfoIsShow);
            EXPECT_GT(bar->ccaiInfoBox_CanvasGroup->alpha(), 0.99f);
            Seconds(0.35);
            EXPECT_FALSE(bar->mAIInfoIsShow);
            EXPECT_FLOAT_EQ(bar->ccaiInfoBox_CanvasGroup->alpha(), 0.f);
        }
        EXPECT_TRUE(FlyNumbers().empty()) << "the number is gone after 1 s";
        engine.DestroyImmediate(bar->node());
    }
}

TEST_F(RaceHudTest, HitsWithinTwoSecondsKeepTheBoxUpAndItSlidesInOnce) {
    Campaign({LevelType::normal}, 0, 0);
    GameSceneLevelInfo* bar = Bar(LevelType::normal);
    bar->Play();
    bar->host = Racer<MotorcycleHost>(100, 100, 10);
    auto* ai = Racer<MotorcycleAI>(100, 100);
    auto* rect = bar->ccaiInfoBox_CanvasGroup->node()->GetComponent<engine::RectTransform>();
    // Each wait of 1.5 s is shorter than the box's two seconds, but the four together last 6 s.
    // The box survives only if each hit restarts its time.
    for (int hit = 0; hit < 4; ++hit) {
        // The HP must really drop each time, because a hit that leaves it unchanged does not show
        // the box and so would not prolong it.
        ai->HP -= 10;
        bar->ShowAttackAI(ai);
        // The first hit is left out, since that is the one that slides the box in and it starts
        // away from x = 0.
        if (hit > 0) {
            EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 0.f) << "a box already in is not moved";
        }
        Seconds(1.5);
        EXPECT_TRUE(bar->mAIInfoIsShow);
        EXPECT_GT(bar->ccaiInfoBox_CanvasGroup->alpha(), 0.9f);
    }
    Seconds(0.7);
    EXPECT_FALSE(bar->mAIInfoIsShow) << "2.15 s after the last hit";
}

TEST_F(RaceHudTest, TheDamageNumberRunsOnRealTimeAndTheBoxOnTheRaceClock) {
    Campaign({LevelType::normal}, 0, 0);
    GameSceneLevelInfo* bar = Bar(LevelType::normal);
    bar->Play();
    bar->host = Racer<MotorcycleHost>(100, 100, 40);
    auto* ai = Racer<MotorcycleAI>(60, 100);
    // The race is stopped before the hit, so the number and the box both begin on a standing
    // clock, and only what runs on real time can move.
    engine.time().SetTimeScale(0.f);
    bar->ShowAttackAI(ai);
    Frames(1);
    ASSERT_EQ(FlyNumbers().size(), 1u);
    const engine::Vec3 start = FlyNumbers()[0]->transform().localPosition();
    Seconds(0.5);
    ASSERT_EQ(FlyNumbers().size(), 1u);
    // Half a second at 20 a second makes 10; the start was read one frame after the hit, so both
    // readings belong to the rising number.
    EXPECT_NEAR(FlyNumbers()[0]->transform().localPosition().y - start.y, 10.f, 1.f)
        << "rising at 20 a second";
    Seconds(0.6);
    EXPECT_TRUE(FlyNumbers().empty()) << "gone after 1 s of real time";
    // The rival has 60 of 100 HP and the ATK is 40, so the fill starts at 60 + 40 = 100, a full
    // bar, and drops to 0.6 once the clock runs again.
    EXPECT_NEAR(bar->ccaiHp_Image->fillAmount(), 1.f, 1e-4f) << "the fill waits for the race";
    engine.time().SetTimeScale(1.f);
    Seconds(0.7);
    EXPECT_FLOAT_EQ(bar->ccaiHp_Image->fillAmount(), 0.6f);
}

TEST_F(RaceHudTest, TheDamageNumberStartsAboveTheRivalsSpineOnTheScreen) {
    Campaign({LevelType::normal}, 0, 0);
    GameSceneLevelInfo* bar = Bar(LevelType::normal);
    bar->Play();
    bar->host = Racer<MotorcycleHost>(100, 100, 40);
    auto* ai = Racer<MotorcycleAI>(60, 100);
    bar->ShowAttackAI(ai);
    // Checked with no frame in between, because the number starts rising as soon as frames run and
    // would leave the point it was placed at.
    ASSERT_EQ(FlyNumbers().size(), 1u);
    // The expected point is one world unit above the spine, projected to the screen. The number's
    // own position is compared with it directly, in pixels.
    const engine::Vec3 screen = camera->GetComponent<engine::Camera>()->WorldToScreenPoint(
        ai->player->spinePoint->transform().position() + engine::Vec3(0.f, 1.f, 0.f));
    const engine::Vec3 p = FlyNumbers()[0]->transform().position();
    EXPECT_NEAR(p.x, screen.x, 0.5f);
    EXPECT_NEAR(p.y, screen.y, 0.5f);
    EXPECT_FLOAT_EQ(FlyNumbers()[0]->transform().localScale().x, 1.f);
}

TEST_F(RaceHudTest, ShowAndHideChangeOnlyTheOpacity) {
    Campaign({LevelType::normal}, 0, 0);
    GameSceneLevelInfo* bar = Bar(LevelType::normal);
    bar->Play();
    auto* host = Racer<MotorcycleHost>(100, 100);
    host->rank = 1;
    bar->host = host;
    GameWorldMap* map = Map(0.1f);
    bar->gameWorldMap = map;
    bar->Hide();
    EXPECT_FLOAT_EQ(bar->ccGameSceneLevelInfo_CanvasGroup->alpha(), 0.f) << "at once";
    // Both values change while the bar is transparent. The next frame must still draw them, so
    // that `Show` brings back a current bar and not the one from before `Hide`.
    map->gameProgress = 0.5f;
    host->rank = 4;
    Frames(1);
    EXPECT_FLOAT_EQ(bar->ccgameProgress_Image->fillAmount(), 0.5f);
    EXPECT_EQ(TextOf(bar->ccdescription_Text), GameManager::GetRank(4));
    EXPECT_TRUE(Shown(bar->ccinGameNode));
    bar->Show();
    EXPECT_FLOAT_EQ(bar->ccGameSceneLevelInfo_CanvasGroup->alpha(), 1.f);
}

TEST_F(RaceHudTest, TheHPBarIsDrawnOnTheFirstFrameAndOnEachChangeAndRefilledByARevive) {
    GameSceneBloodGroove* groove = GameSceneBloodGroove::Create(topLayer);
    ASSERT_NE(groove, nullptr);
    EXPECT_FLOAT_EQ(groove->ccGameSceneBloodGroove_CanvasGroup->alpha(), 0.f) << "invisible until shown";
    engine::Node* body = groove->ccrootNode.get();
    Frames(1);
    EXPECT_FALSE(Tweening(body)) << "no racer, nothing drawn";

    auto* racer = Racer<MotorcycleHost>(80, 200);
    // The first frame with a racer draws 80 of 200 HP as 0.4, and the later drop to 20 gives 0.1.
    groove->player = racer;
    Frames(1);
    EXPECT_EQ(TextOf(groove->ccHP_Text), "80");
    EXPECT_FLOAT_EQ(groove->ccHPImage_Image->fillAmount(), 0.4f);
    EXPECT_TRUE(Tweening(body));
    Seconds(1.05);
    EXPECT_FALSE(Tweening(body)) << "punched once for one value";

    racer->HP = 20;
    Frames(1);
    EXPECT_EQ(TextOf(groove->ccHP_Text), "20");
    EXPECT_FLOAT_EQ(groove->ccHPImage_Image->fillAmount(), 0.1f);
    EXPECT_TRUE(Tweening(body));

    // Death: the wreck goes, the bar keeps its last value; the revive hands it a new racer at full HP.
    racer->HP = 0;
    // This frame lets the bar draw the zero while the racer still exists; once the node is gone,
    // it has nothing left to read.
    Frames(1);
    engine.Destroy(racer->node());
    Frames(2);
    EXPECT_EQ(TextOf(groove->ccHP_Text), "0");
    // Lets the punch for the zero run out, so that the tween checked at the end can only be the
    // refill's.
    Seconds(1.1);
    auto* revived = Racer<MotorcycleHost>(200, 200);
    groove->player = revived;
    Frames(1);
    EXPECT_EQ(TextOf(groove->ccHP_Text), "200");
    EXPECT_FLOAT_EQ(groove->ccHPImage_Image->fillAmount(), 1.f);
    EXPECT_TRUE(Tweening(body)) << "the refill is punched";
}

TEST_F(RaceHudTest, TheHPBarFadesOnRealTimeAndKeepsFollowingWhileHidden) {
    GameSceneBloodGroove* groove = GameSceneBloodGroove::Create(topLayer);
    ASSERT_NE(groove, nullptr);
    auto* racer = Racer<MotorcycleHost>(50, 100);
    groove->player = racer;
    // Stopped for the whole test, so the fades and the HP updates have to work without the race
    // clock.
    engine.time().SetTimeScale(0.f);
    groove->Show();
    Seconds(0.2);
    EXPECT_FLOAT_EQ(groove->ccGameSceneBloodGroove_CanvasGroup->alpha(), 1.f) << "in slow motion too";
    groove->Hide();
    // Changed after `Hide`, so the new text proves that the bar goes on reading its racer while it
    // fades out and afterwards.
    racer->HP = 25;
    Seconds(0.2);
    EXPECT_FLOAT_EQ(groove->ccGameSceneBloodGroove_CanvasGroup->alpha(), 0.f);
    EXPECT_EQ(TextOf(groove->ccHP_Text), "25");
    // A row with no max HP shows an empty bar rather than dividing by zero.
    attributes.back().maxHP = 0;
    // The bar redraws when the HP changes, so the HP has to move as well; with a new maximum
    // alone, the old fill of 0.25 would stay.
    racer->HP = 24;
    Frames(1);
    EXPECT_FLOAT_EQ(groove->ccHPImage_Image->fillAmount(), 0.f);
}

}  // namespace
}  // namespace racehudtest
