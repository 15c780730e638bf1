// The home page and the race as a finger and an eye meet them, at the first, second and a later level
// and on the window's size, a taller and a wider screen: a tap at the middle of every shown button
// reaches that button and no other, and no two shown buttons share any of the screen; in each language,
// no shown text runs into another there, nor over the revive offer that lies on a frozen race; and in the
// running race of every mode and in bullet time, each with a toast up, no shown text (the toast's too)
// runs into another nor into a shown button or icon, nor the banner it is drawn on into another picture,
// the race's first frames with the start line's toast still up too, and the start line and race with a
// captioned button added in each free place of the home page's columns. The guide hands (the lent weapon's
// too) and the falling gift box cover no text, and the back arrow of the challenge and New-Year start
// lines lies on no plate of the bar. Read from the node tree through the UI's own hit test. The same
// checks with the cross-promotion card up are in home_card_layout_test.cpp.
#include <gtest/gtest.h>

#include "race/home_layout_fixture.h"

namespace racetest {
namespace {

TEST_P(HomeLayout, EveryShownButtonTakesTheTapsAtItsMiddleAndSharesNoScreenWithAnother) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameManager::SetGem(5000);
    for (int p : {0, 1, 10})
        CheckPage(p);
}

// The free middle of the page, between the level's row and the upgrade strip, is where a player presses
// to start: the landed gift box must not take that press.
TEST_P(HomeLayout, APressOnTheFreeMiddleWithTheGiftBoxDownStartsTheRace) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameScene* scene = Home(10);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->home()->mAirdropGiftbox, nullptr);
    ASSERT_TRUE(scene->home()->mAirdropGiftbox->landed());
    engine::Node* row = scene->FindNode("levelInfoBg");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(scene->home()->mGameAttributePanel, nullptr);
    engine::UiSystem::Of(*engine)->UpdateLayout();
    const float top = BoxOf(row).y0, bottom = BoxOf(scene->home()->mGameAttributePanel->node()).y1;
    ASSERT_GT(top, bottom);
    const engine::Vec2 middle(float(screenWidth) * 0.5f, (top + bottom) * 0.5f);
    EXPECT_EQ(Name(Answering(middle)), "nothing");
    Tap(middle);
    EXPECT_TRUE(scene->mIsGamePlaying) << "the press went to the gift box";
}

TEST_P(HomeLayout, TheChallengeStartLinesStageNumberIsClearOfTheBackArrow) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameScene* scene = EnterMode(GameScene::SceneMode::challenge);
    ASSERT_NE(scene, nullptr);
    Frames(2);
    engine::UiSystem::Of(*engine)->UpdateLayout();
    engine::Node* back = scene->FindNode("setting");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->activeInHierarchy());
    ASSERT_NE(scene->mLevelInfo, nullptr);
    auto* number = scene->mLevelInfo->cclevelIndex_Text.get();
    ASSERT_NE(number, nullptr);
    ASSERT_FALSE(number->text().empty());
    EXPECT_FALSE(BoxOf(number->node()).Overlaps(BoxOf(back))) << "the stage number lies on the back arrow";
}

INSTANTIATE_TEST_SUITE_P(Screens, HomeLayout, ::testing::ValuesIn(kScreens), ScreenName);

// The first, second and fourth levels' pages, and one of each kind with every button open: a normal
// level (11), a bonus level past the challenge's (13), whose tip hangs under the level's row, and a
// boss (20). After the first, no text lies on a button or icon that is not its own either.
TEST_P(TextsApart, NoTextOfTheHomePageRunsIntoAnother) {
    ASSERT_NE(Reach(AppTag()), nullptr);
    GameManager::SetGem(5000);
    for (int p : {0, 1, 3, 9, 10, 12, 19}) {
        SCOPED_TRACE("after " + std::to_string(p) + " levels");
        ASSERT_NE(Home(p), nullptr);
        EXPECT_EQ(Join(Meeting()), "");
        if (p > 0) {
            EXPECT_EQ(Join(OnPictures()), "");
        }
    }
}

// The guide hand the first time the challenge and the New-Year buttons show: where its sprites reach over
// one pass of its animation, against every shown text.
TEST_P(TextsApart, TheGuideHandCoversNoTextOfTheHomePage) {
    ASSERT_NE(Reach(AppTag()), nullptr);
    GameManager::SetGuideFirstUpgrade(false);
    struct Step {
        const char* button;
        bool challengePending;
    };
    for (const Step& step : {Step{"challengeBtn", true}, Step{"newyearBtn", false}}) {
        SCOPED_TRACE(step.button);
        GameManager::SetGuideFirstClickChallenge(step.challengePending);
        GameManager::SetGuideFirstClickNewyearBeast(true);
        GameScene* scene = Home(10);
        ASSERT_NE(scene, nullptr);
        engine::Node* button = scene->FindNode(step.button);
        ASSERT_NE(button, nullptr);
        engine::Node* hand = button->Find("finger");
        ASSERT_NE(hand, nullptr) << "no guide hand";
        const Box reach = HandReach(hand);
        ASSERT_FALSE(reach.Empty());
        for (engine::Text* t : ShownTexts())
            EXPECT_FALSE(InkOf(t).Overlaps(reach))
                << Named(t) << " under the guide hand (" << Span(InkOf(t)) << " under " << Span(reach) << ")";
    }
}

// The loan the home page offers before a race, as it opens there: a vehicle for a video, and a weapon,
// free or for a video.
TEST_P(TextsApart, NoTextOfTheTrialOfferRunsIntoAnotherOrIntoItsButtonsIcon) {
    noTrials.reset();
    ASSERT_NE(Reach(AppTag()), nullptr);
    GameManager::SetGuideFirstUpgrade(false);
    ThemeManager* themes = ThemeManager::Instance();
    ASSERT_NE(themes, nullptr);
    int level = 4;
    for (RecommendType recommend : {RecommendType::motor, RecommendType::weapon}) {
        SCOPED_TRACE(recommend == RecommendType::motor ? "a vehicle" : "a weapon");
        themes->playTimes = level++;
        themes->RefreshData();
        LevelTemplate* row = themes->currentLevel;
        ASSERT_NE(row, nullptr);
        const RecommendType was = row->recommend;
        row->recommend = recommend;
        GameScene* scene = EnterMode(GameScene::SceneMode::normal);
        row->recommend = was;
        ASSERT_NE(scene, nullptr);
        Unscaled(1.5);
        TrialPanel* offer = Opened<TrialPanel>();
        ASSERT_NE(offer, nullptr) << "no loan offered";
        EXPECT_EQ(Join(ClashesUnder(offer->node())), "");
        engine->Destroy(offer->node());
        Frames(1);
    }
}

TEST_P(TextsApart, NoTextOfTheReviveOfferOverTheFrozenRaceRunsIntoAnother) {
    GameScene* scene = Reach(AppTag());
    ASSERT_NE(scene, nullptr);
    Ride(scene, 1.5);
    // The free first revive, then the paid one of the next death with its "no thanks" grown in.
    ASSERT_NE(Die(scene), nullptr);
    Unscaled(2.5);
    {
        SCOPED_TRACE("the free revive");
        EXPECT_EQ(Join(Meeting()), "");
    }
    TapPanel("continue");
    Unscaled(0.2);
    ASSERT_EQ(Opened<GameSceneContinuePanel>(), nullptr);
    Ride(scene, 4.0);
    GameSceneContinuePanel* paid = Die(scene);
    ASSERT_NE(paid, nullptr);
    ASSERT_TRUE(paid->ccadsIcon->activeSelf());
    Unscaled(2.5);
    SCOPED_TRACE("the paid revive");
    EXPECT_EQ(Join(Meeting()), "");
}

TEST_P(TextsApart, NoTextOfTheNewYearReviveOfferOverTheFrozenRaceRunsIntoAnother) {
    ASSERT_NE(Reach(AppTag()), nullptr);
    GameScene* scene = EnterMode(GameScene::SceneMode::newyear);
    ASSERT_NE(scene, nullptr);
    Ride(scene, 1.5);
    ASSERT_NE(Die(scene), nullptr);
    Unscaled(2.5);
    EXPECT_EQ(Join(Meeting()), "");
}

TEST_P(TextsApart, NoTextOfANormalRaceRunsIntoAnotherOrOverAButtonOrIcon) {
    CheckRace(kRaces[0]);
}
TEST_P(TextsApart, NoTextOfABonusRaceRunsIntoAnotherOrOverAButtonOrIcon) {
    CheckRace(kRaces[1]);
}
TEST_P(TextsApart, NoTextOfABossRaceRunsIntoAnotherOrOverAButtonOrIcon) {
    CheckRace(kRaces[2]);
}
TEST_P(TextsApart, NoTextOfAChallengeRaceRunsIntoAnotherOrOverAButtonOrIcon) {
    CheckRace(kRaces[3]);
}
TEST_P(TextsApart, NoTextOfANewYearRaceRunsIntoAnotherOrOverAButtonOrIcon) {
    CheckRace(kRaces[4]);
}

// The gift box drops from above the top edge through the bars at the top of the page (the level's title
// and row, the currency counters) to its landing place: at every few frames of the fall, the box and
// its parachute are drawn over no shown text.
TEST_P(TextsApart, TheFallingGiftBoxIsDrawnOverNoTextOfTheHomePage) {
    ASSERT_NE(Reach(AppTag()), nullptr);
    ThemeManager* themes = ThemeManager::Instance();
    ASSERT_NE(themes, nullptr);
    themes->playTimes = 10;
    themes->RefreshData();
    GameScene::sHasDisplayTaskPanel = true;
    GameScene::sLastShowTrialLevel = 11;
    GameSceneAirdropGiftbox::sNextShowTime = 0.f;
    GameScene* scene = EnterMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    GameSceneAirdropGiftbox* box = scene->home()->mAirdropGiftbox;
    ASSERT_NE(box, nullptr);
    int seen = 0;
    for (int f = 0; f < 10 * 60 && !box->landed(); f += 3) {
        Frames(3);
        engine::UiSystem::Of(*engine)->UpdateLayout();
        const std::vector<engine::Text*> texts = ShownTexts();
        for (engine::Node* part : {box->ccgiftbox.get(), box->ccgiftTop.get()}) {
            auto* picture = part ? part->GetComponent<engine::Graphic>() : nullptr;
            if (!picture || !part->activeInHierarchy() || picture->drawIndex() < 0) continue;
            const Box at = BoxOf(part);
            if (at.y1 > float(screenHeight)) continue;  // still above the top edge
            ++seen;
            for (engine::Text* t : texts)
                if (picture->drawIndex() > t->drawIndex() && InkOf(t).Overlaps(at))
                    ADD_FAILURE() << part->name() << " over " << Named(t) << " (" << Span(at) << " over "
                                  << Span(InkOf(t)) << ", frame " << f << ")";
        }
    }
    EXPECT_TRUE(box->landed()) << "the box never landed";
    EXPECT_GT(seen, 0) << "the box was never on the screen";
}

// Level 5 offers a weapon for the race: taken, its button says it is on loan, while the upgrade guide's
// hand still points at that button for a player who never upgraded.
TEST_P(TextsApart, TheGuideHandCoversNoTextOfTheLentWeaponsButton) {
    noTrials.reset();
    ASSERT_NE(Reach(AppTag()), nullptr);
    ASSERT_TRUE(GameManager::guideFirstUpgrade());
    bridge->rewardedAnswer = testsupport::AdAnswer::yes;
    ThemeManager* themes = ThemeManager::Instance();
    ASSERT_NE(themes, nullptr);
    themes->playTimes = 4;
    themes->RefreshData();
    GameScene::sHasDisplayTaskPanel = true;
    GameScene* scene = EnterMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    auto* offer = Opened<WeaponTrialPanel>();
    ASSERT_NE(offer, nullptr) << "no weapon lent at level 5";
    Unscaled(1.1);
    TapPanel(offer->state.get() == TrialPanel::State::trial ? "trial" : "trialAds");
    Frames(1);
    ASSERT_EQ(Opened<TrialPanel>(), nullptr);
    GameAttributePanel* strip = scene->home()->mGameAttributePanel;
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->mIsWeaponTrial);
    Unscaled(1.0);
    engine::Node* hand = strip->ccweapon_CustomButton.node()->Find("finger");
    ASSERT_NE(hand, nullptr) << "no guide hand";
    const Box reach = HandReach(hand);
    ASSERT_FALSE(reach.Empty());
    bool loan = false;
    for (engine::Text* t : ShownTexts()) {
        loan = loan || t->text() == GameManager::GetText("@2020");
        EXPECT_FALSE(InkOf(t).Overlaps(reach))
            << Named(t) << " under the guide hand (" << Span(InkOf(t)) << " under " << Span(reach) << ")";
    }
    EXPECT_TRUE(loan) << "no loan label shown";
}

// The back arrow that the challenge and New-Year start lines show in place of the gear, slid in, against
// every shown picture of the bar beside it (the challenge's plate, the New-Year title's).
TEST_P(TextsApart, TheBackArrowOfTheChallengeAndNewYearStartLinesLiesOnNoPlateOfTheBar) {
    ASSERT_NE(Reach(AppTag()), nullptr);
    for (GameScene::SceneMode mode : {GameScene::SceneMode::challenge, GameScene::SceneMode::newyear}) {
        SCOPED_TRACE(mode == GameScene::SceneMode::challenge ? "challenge" : "New-Year");
        GameScene* scene = EnterMode(mode);
        ASSERT_NE(scene, nullptr);
        Frames(60);
        engine::UiSystem::Of(*engine)->UpdateLayout();
        engine::Node* back = scene->FindNode("setting");
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(back->activeInHierarchy());
        ASSERT_NE(scene->mLevelInfo, nullptr);
        const Box arrow = BoxOf(back);
        int plates = 0;
        for (engine::Graphic* g : Pictures()) {
            if (!Under(g->node(), scene->mLevelInfo->node())) continue;
            ++plates;
            EXPECT_FALSE(arrow.Overlaps(BoxOf(g->node())))
                << "the back arrow on " << g->node()->name() << " (" << Span(arrow) << " on "
                << Span(BoxOf(g->node())) << ")";
        }
        EXPECT_GT(plates, 0) << "no picture of the bar shown";
    }
}

// A toast raised on the start line (a video asked for and none there) is still up as the race starts
// and its tip banner comes in: each few frames of the first second and a half. In every mode and kind
// of level, nothing runs into it in the first half second either, as the urgent mission's banner
// (levels 1006 and 1004) slides in from off the left edge.
TEST_P(TextsApart, NoTextOfTheRacesFirstFramesRunsIntoTheToastOfTheStartLine) {
    ASSERT_NE(Reach(AppTag()), nullptr);
    // Level 1002 as a first ride, every clash counted; the race cases, the toast's.
    struct Ride {
        RaceMoment race;
        int playTimes, frames;
        bool everyClash;
    };
    std::vector<Ride> rides{{{"no banner", "1002", GameScene::SceneMode::normal}, 1, 90, true}};
    for (const RaceMoment& m : kRaces)
        rides.push_back({m, 4, 30, false});
    for (const Ride& ride : rides) {
        SCOPED_TRACE(ride.race.name);
        GameScene* scene = EnterLevel(ride.race.level, ride.race.mode, ride.playTimes);
        ASSERT_NE(scene, nullptr);
        Toast();
        StartRace();
        ASSERT_TRUE(scene->mIsGamePlaying);
        for (int f = 0; f < ride.frames; f += 3) {
            SCOPED_TRACE("frame " + std::to_string(f) + " of the race");
            ASSERT_NE(Tips::sLastTips.get(), nullptr) << "the toast is gone";
            EXPECT_EQ(Join(ride.everyClash ? Clashes() : ToastClashes()), "");
            Frames(3);
        }
    }
}

// A home-page button yet to come may take any free place of the page's two columns (a place of the
// columns' own spacing that holds no button, where a button and its caption meet nothing shown): with a
// captioned button in each in turn, made as the page makes its own, the start line's and the race's
// toast still lies clear of the HUD and of every button.
TEST_P(TextsApart, NoTextOfTheStartLineOrRaceRunsIntoAnotherWithAButtonInAFreeColumnPlace) {
    ASSERT_NE(Reach(AppTag()), nullptr);
    int tried = 0;
    for (const char* column : {"leftSide", "rightSide"})
        for (float y = -150.f; y > -2000.f; y -= 130.f) {
            addedButton = {column, column[0] == 'l' ? 110.f : -110.f, y};
            SCOPED_TRACE(std::string(column) + " at " + std::to_string(int(y)));
            for (const RaceMoment& m : kRaces)
                if (CheckMoments(m)) ++tried;
            // A level with no banner coming in at the start: the start line's toast, narrowed there,
            // widens again for the race's HUD.
            carried = true;
            CheckMoments({"carried", "1002", GameScene::SceneMode::normal});
            carried = false;
        }
    EXPECT_GT(tried, 0) << "no free place in the columns";
}

// Bullet time over the first ramp, with the damage numbers of a hit just before it still rising.
TEST_P(TextsApart, NoTextOfBulletTimeRunsIntoAnotherOrOverAButtonOrIcon) {
    ASSERT_NE(Reach(AppTag()), nullptr);
    GameScene* scene = EnterLevel("1005", GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    StartRace();
    ASSERT_TRUE(UntilBulletTime(scene)) << "never in bullet time";
    ASSERT_NE(HitTheRivalAhead(scene), nullptr) << "no rival ahead to hit";
    Toast();
    EXPECT_EQ(Join(Clashes()), "");
}

INSTANTIATE_TEST_SUITE_P(ScreensAndLanguages, TextsApart,
                         ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::ValuesIn(kLanguages)),
                         [](const ::testing::TestParamInfo<std::tuple<Screen, Language>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// A rival's damage number from a hit just before bullet time stays where it came up on the screen while
// it rises, through the slow motion's camera tilt.
class BulletTimeNumber : public OnScreen, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override { SetUpOn(GetParam()); }
    // The shown damage numbers beside the race's bar.
    static std::vector<engine::Node*> Numbers(GameScene* scene) {
        std::vector<engine::Node*> out;
        engine::Node* layer = scene->mLevelInfo ? scene->mLevelInfo->node()->parent() : nullptr;
        for (size_t i = 0; layer && i < layer->childCount(); ++i)
            if (engine::Node* c = layer->child(i);
                c->name() == "aiFlyNumber" && c->activeSelf() && !c->isBeingDestroyed())
                out.push_back(c);
        return out;
    }
};

TEST_P(BulletTimeNumber, AHitJustBeforeBulletTimeKeepsItsNumberWhereItCameUp) {
    ASSERT_NE(Reach("en"), nullptr);
    // The first ride finds when bullet time comes on the first ramp; the second hits half a second before.
    GameScene* scene = EnterLevel("1005", GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    StartRace();
    int until = 0;
    for (; until < 3600 && !scene->bulletTime()->hangTimeTouchRegistered(); ++until)
        Frames(1);
    ASSERT_TRUE(scene->bulletTime()->hangTimeTouchRegistered()) << "never in bullet time";
    scene = EnterLevel("1005", GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    StartRace();
    Frames(until - 30);
    ASSERT_FALSE(scene->bulletTime()->hangTimeTouchRegistered());
    ASSERT_NE(HitTheRivalAhead(scene), nullptr) << "no rival ahead to hit";
    Frames(1);
    ASSERT_EQ(Numbers(scene).size(), 1u);
    engine::UiSystem::Of(*engine)->UpdateLayout();
    const Box start = BoxOf(Numbers(scene)[0]);
    bool slowed = false;
    for (int f = 0; f < 120 && !Numbers(scene).empty(); ++f) {
        slowed = slowed || scene->bulletTime()->hangTimeTouchRegistered();
        engine::UiSystem::Of(*engine)->UpdateLayout();
        const Box now = BoxOf(Numbers(scene)[0]);
        ASSERT_NEAR((now.x0 + now.x1) * 0.5f, (start.x0 + start.x1) * 0.5f, 1.f) << "frame " << f;
        ASSERT_GE(now.y0, start.y0 - 1.f) << "frame " << f;
        Frames(1);
    }
    EXPECT_TRUE(slowed) << "the number was gone before bullet time";
    EXPECT_TRUE(Numbers(scene).empty()) << "still up after two seconds";
}

INSTANTIATE_TEST_SUITE_P(Screens, BulletTimeNumber, ::testing::ValuesIn(kScreens), ScreenName);

}  // namespace
}  // namespace racetest
