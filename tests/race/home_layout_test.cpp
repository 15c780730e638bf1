// The home page as a finger and an eye meet it, at the first, second and a later level and on the
// window's size, a taller and a wider screen: a tap at the middle of every shown button reaches that
// button and no other, and no two shown buttons share any of the screen; in each language, no shown text
// runs into another there, nor over the revive offer that lies on a frozen race. Read from the node tree
// through the UI's own hit test.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/ui_system.h"
#include "race/game_scene.h"
#include "race/game_scene_airdrop_giftbox.h"
#include "race/game_scene_level_info.h"
#include "race/race_languages.h"
#include "race/rival_death_fixture.h"
#include "results/game_scene_continue_panel.h"
#include "support/race_scene_fixture.h"
#include "ui/custom_button.h"
#include "ui/widget_event.h"
#include "ui/zp_utils.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"

namespace racetest {
namespace {

struct Screen {
    const char* name;
    int width, height;
};

// gtest shows the cases by their names, never by their bytes.
void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}
struct Box {
    float x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// The race scene on a screen of that size, with the fan-page button offered.
class OnScreen : public RivalDeathSceneTest {
protected:
    void SetUpOn(const Screen& screen) {
        screenWidth = screen.width;
        screenHeight = screen.height;
        PanelSceneTest::SetUp();
        remoteValues.insert(1, "\"facebookFansEnable\": true, ");
    }
    // The page after p levels, a later visit of the process, the gift box landed.
    GameScene* Home(int p) {
        ThemeManager* themes = ThemeManager::Instance();
        if (!themes) return nullptr;
        themes->playTimes = p;
        themes->RefreshData();
        GameScene::sHasDisplayTaskPanel = true;
        GameScene::sLastShowTrialLevel = p + 1;
        GameSceneAirdropGiftbox::sNextShowTime = 0.f;
        GameScene* scene = EnterMode(GameScene::SceneMode::normal);
        if (!scene) return nullptr;
        // The edition-bound buttons too, each in its place.
        for (const char* name : {"realNameBtn", "arvelEnter"})
            if (engine::Node* n = scene->FindNode(name)) n->SetActive(true);
        for (int i = 0;
             i < 10 * 60 && scene->home()->mAirdropGiftbox && !scene->home()->mAirdropGiftbox->landed(); ++i)
            Frames(1);
        Unscaled(1.0);
        return scene;
    }
    static Box BoxOf(engine::Node* n) {
        engine::Vec3 c[4];
        engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
        return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                std::max(c[0].y, c[2].y)};
    }
};

class HomeLayout : public OnScreen, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override { SetUpOn(GetParam()); }
    // What takes a tap: a button, or a touch relay smaller than the screen (the gift box; the page's
    // own surface that starts the race lies under everything).
    engine::Component* Tappable(engine::Node* n) const {
        if (auto* b = n->GetComponent<CustomButton>()) return b->enabled() ? b : nullptr;
        auto* relay = n->GetComponent<WidgetEvent>();
        if (!relay || !relay->enabled() || !n->GetComponent<engine::RectTransform>()) return nullptr;
        const Box box = BoxOf(n);
        return (box.x1 - box.x0) * (box.y1 - box.y0) < 0.5f * float(screenWidth * screenHeight) ? relay
                                                                                                : nullptr;
    }
    void Collect(engine::Node* n, std::vector<engine::Component*>& out) const {
        if (!n->activeInHierarchy()) return;
        if (engine::Component* t = Tappable(n); t && n->transform().localScale().x > 0.f) out.push_back(t);
        for (size_t i = 0; i < n->childCount(); ++i)
            Collect(n->child(i), out);
    }
    // What a press at that point goes to: the first tappable at or above the top graphic hit.
    engine::Component* Answering(engine::Vec2 at) const {
        engine::RaycastResult hit = engine::UiSystem::Of(*engine)->Raycast(at);
        for (engine::Node* n = hit.node.get(); n; n = n->parent())
            if (engine::Component* t = Tappable(n)) return t;
        return nullptr;
    }
    static std::string Name(engine::Component* b) { return b ? b->node()->name() : "nothing"; }

    void CheckPage(int p) {
        SCOPED_TRACE("after " + std::to_string(p) + " levels");
        GameScene* scene = Home(p);
        ASSERT_NE(scene, nullptr);
        engine::UiSystem::Of(*engine)->UpdateLayout();
        std::vector<engine::Component*> buttons;
        Collect(ZPUtils::RootCanvas()->node(), buttons);
        ASSERT_FALSE(buttons.empty());
        for (engine::Component* b : buttons) {
            const Box box = BoxOf(b->node());
            const engine::Vec2 mid((box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f);
            EXPECT_EQ(Name(Answering(mid)), Name(b)) << "a tap at the middle of " << Name(b);
        }
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(BoxOf(buttons[i]->node()).Overlaps(BoxOf(buttons[j]->node())))
                    << Name(buttons[i]) << " and " << Name(buttons[j]) << " share the screen";
    }
};

TEST_P(HomeLayout, EveryShownButtonTakesTheTapsAtItsMiddleAndSharesNoScreenWithAnother) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameManager::SetGem(5000);
    for (int p : {0, 1, 10})
        CheckPage(p);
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

INSTANTIATE_TEST_SUITE_P(Screens, HomeLayout,
                         ::testing::Values(Screen{"window", 540, 960}, Screen{"taller", 540, 1170},
                                           Screen{"wider", 768, 1024}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::string(info.param.name);
                         });

// No shown text runs into another: the boxes of the drawn texts that hold a text, and what overflows
// them, do not meet, in each language, since a box is where its text may reach whatever its length there.
class TextsApart : public OnScreen, public ::testing::WithParamInterface<std::tuple<Screen, Language>> {
protected:
    void SetUp() override { SetUpOn(std::get<0>(GetParam())); }
    const char* AppTag() const { return std::get<1>(GetParam()).appTag; }

    static std::string Named(const engine::Text* t) { return t->node()->name() + " \"" + t->text() + "\""; }
    // Where a text reaches on the screen: its box, and past it, by its alignment, where it may overflow.
    static Box ExtentOf(const engine::Text* t) {
        Box b = BoxOf(t->node());
        const engine::Rect& r = t->node()->GetComponent<engine::RectTransform>()->rect();
        if (r.width <= 0.f || r.height <= 0.f) return b;
        if (t->horizontalOverflow == engine::HorizontalWrapMode::Overflow) {
            const float over = t->preferredWidth() * (b.x1 - b.x0) / r.width - (b.x1 - b.x0);
            const float ax = engine::AnchorX(t->alignment);
            if (over > 0.f) b = {b.x0 - over * ax, b.y0, b.x1 + over * (1.f - ax), b.y1};
        }
        if (t->verticalOverflow == engine::VerticalWrapMode::Overflow) {
            const float over = t->preferredHeight() * (b.y1 - b.y0) / r.height - (b.y1 - b.y0);
            const float fromTop = engine::AnchorFromTop(t->alignment);  // y grows upwards on the screen
            if (over > 0.f) b = {b.x0, b.y0 - over * (1.f - fromTop), b.x1, b.y1 + over * fromTop};
        }
        return b;
    }
    // "a and b" for each two drawn texts under the root canvas whose boxes meet.
    std::vector<std::string> Meeting() const {
        engine::UiSystem::Of(*engine)->UpdateLayout();
        std::vector<engine::Text*> all, shown;
        ZPUtils::RootCanvas()->node()->GetComponentsInChildren<engine::Text>(all, false);
        for (engine::Text* t : all)
            if (t->enabled() && !t->text().empty() && t->drawIndex() >= 0 && t->effectiveAlpha() > 0.01f &&
                !BoxOf(t->node()).Empty())
                shown.push_back(t);
        std::vector<std::string> out;
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (ExtentOf(shown[i]).Overlaps(ExtentOf(shown[j])))
                    out.push_back(Named(shown[i]) + " and " + Named(shown[j]));
        return out;
    }
    static std::string Join(const std::vector<std::string>& v) {
        std::string out;
        for (const auto& s : v)
            out += s + "\n";
        return out;
    }
};

TEST_P(TextsApart, NoTextOfTheHomePageRunsIntoAnother) {
    ASSERT_NE(Reach(AppTag()), nullptr);
    GameManager::SetGem(5000);
    for (int p : {0, 1, 3, 9, 10}) {
        SCOPED_TRACE("after " + std::to_string(p) + " levels");
        ASSERT_NE(Home(p), nullptr);
        EXPECT_EQ(Join(Meeting()), "");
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

INSTANTIATE_TEST_SUITE_P(ScreensAndLanguages, TextsApart,
                         ::testing::Combine(::testing::Values(Screen{"window", 540, 960},
                                                              Screen{"taller", 540, 1170},
                                                              Screen{"wider", 768, 1024}),
                                            ::testing::ValuesIn(kLanguages)),
                         [](const ::testing::TestParamInfo<std::tuple<Screen, Language>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace racetest
