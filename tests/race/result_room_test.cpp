// The result panels and the revive offers as a player on the desktop meets them from the seventh level
// on, a minute into the run, where the built-in pacing lets a native card in: the application object is
// the game's own on its desktop bridge, and the world's presentation makes the room for a card. On the
// window's size, a taller and a wider screen, each panel's column (its table, then its rows and buttons)
// stands where its layout file puts it on that screen, with no empty band in it wider than the file's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/state/challenge_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "race/game_scene.h"
#include "race/rival_death_fixture.h"
#include "results/game_scene_challenge_continue_panel.h"
#include "results/game_scene_challenge_result_panel.h"
#include "results/game_scene_continue_panel.h"
#include "results/game_scene_gem_result_panel.h"
#include "results/game_scene_result_panel.h"
#include "support/ui_tap.h"
#include "ui/rewarded_popup_panel.h"
#include "ui/zp_utils.h"

namespace racetest {
namespace {

using Mode = GameScene::SceneMode;

struct Screen {
    const char* name;
    int width, height;
};

// How the race ends: at the finish, or taken down by a rival.
enum class Way { win, die };

struct Panel {
    const char* name;
    Mode mode;
    int playTimes;  // levels finished: 6 is the seventh level, a normal one; 7 the bonus level after it
    Way way;
    const char* layout;
    // Top to bottom: the table first, then the rows and buttons under it.
    std::vector<const char*> column;
};

// gtest shows the cases by their names, never by their bytes.
void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}
void PrintTo(const Panel& p, std::ostream* os) {
    *os << p.name;
}

const Panel kPanels[] = {
    {"coins", Mode::normal, 6, Way::win, GameSceneResultPanel::kLayout, {"part1", "getfree", "nothanks"}},
    {"gems", Mode::normal, 7, Way::win, GameSceneGemResultPanel::kLayout, {"part1", "getfree", "nothanks"}},
    {"challenge", Mode::challenge, 6, Way::win, GameSceneChallengeResultPanel::kLayout, {"part1", "confirm"}},
    {"revive",
     Mode::normal,
     6,
     Way::die,
     GameSceneContinuePanel::kLayout,
     {"part1", "coinCollect", "continue", "nothanks"}},
    {"challengeRevive",
     Mode::challenge,
     6,
     Way::die,
     GameSceneChallengeContinuePanel::kLayout,
     {"part1", "continue", "challengeTimes", "nothanks"}},
};

struct Box {
    float x0, y0, x1, y1;
};

class DesktopResultPanels : public RivalDeathSceneTest,
                            public ::testing::WithParamInterface<std::tuple<Screen, Panel>> {
protected:
    void SetUp() override {
        screenWidth = std::get<0>(GetParam()).width;
        screenHeight = std::get<0>(GetParam()).height;
        PanelSceneTest::SetUp();
        // The remote configuration sets no pacing of its own: the built-in one, as the desktop runs.
        remoteValues = "{}";
    }
    // The application object main makes, with its desktop bridge, instead of the scripted one.
    startuptest::RoadApp* MakeApp(engine::Node* node) override { return RaceSceneTest::MakeApp(node); }

    static Box BoxOf(engine::Node* n) {
        engine::Vec3 c[4];
        engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
        return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                std::max(c[0].y, c[2].y)};
    }
    // Screen rows from the top, as a picture is looked at.
    std::string Rows(const Box& b) const {
        return "rows " + std::to_string(int(std::lround(float(screenHeight) - b.y1))) + ".." +
               std::to_string(int(std::lround(float(screenHeight) - b.y0)));
    }
    // The column's boxes on the screen as laid out now, top to bottom.
    std::vector<Box> Column(engine::Node* root, const Panel& p) {
        engine::UiSystem::Of(*engine)->UpdateLayout();
        std::vector<Box> out;
        for (const char* name : p.column) {
            engine::Node* n = testsupport::FindNamed(root, name);
            EXPECT_TRUE(n && n->activeInHierarchy()) << name << " is not shown";
            out.push_back(n ? BoxOf(n) : Box{});
        }
        return out;
    }
    // The widest empty band between two neighbours of the column, and the lower one's index.
    static float WidestBand(const std::vector<Box>& column, size_t& below) {
        float widest = 0.f;
        below = 1;
        for (size_t i = 1; i < column.size(); ++i)
            if (const float band = column[i - 1].y0 - column[i].y1; band > widest) {
                widest = band;
                below = i;
            }
        return widest;
    }

    // The panel opened by the race's end that way, at that level, in that mode; none when it never comes.
    engine::Node* Open(const Panel& p) {
        if (!Reach()) return nullptr;
        // The cooldown of the first card counts from the start of the run: by the seventh level's end a
        // player is well past it.
        Unscaled(61.0);
        ThemeManager* themes = ThemeManager::Instance();
        themes->playTimes = p.playTimes;
        themes->RefreshData();
        // The free first revive went with the player's first death, long before the seventh level.
        GameSceneContinuePanel::SetFirstContinue(false);
        if (p.mode == Mode::challenge) ChallengeManager::instance()->Start();
        GameScene* scene = EnterMode(p.mode);
        if (!scene || !scene->mCurrentLevel) return nullptr;
        EXPECT_EQ(scene->mCurrentLevel->type, p.playTimes == 7 ? LevelType::bonus : LevelType::normal);
        StartRace();
        Unscaled(1.0);
        RewardedPopupPanel* panel = nullptr;
        if (p.way == Way::die) {
            panel = Die<RewardedPopupPanel>(scene);
        } else {
            scene->OnGameCompleted();
            Pump([&] { return (panel = Opened<RewardedPopupPanel>()) != nullptr; }, 5);
        }
        if (!panel) return nullptr;
        const std::string_view layout(p.layout);
        EXPECT_EQ(panel->node()->name(), layout.substr(layout.rfind('/') + 1));
        Unscaled(2.5);  // the entrance and the late no-thanks button
        return panel->node();
    }
};

TEST_P(DesktopResultPanels, StandWhereTheirLayoutPutsThemWithNoBandWiderThanItsOwn) {
    const Panel& p = std::get<1>(GetParam());
    engine::Node* panel = Open(p);
    ASSERT_NE(panel, nullptr) << "the panel never opened";
    const std::vector<Box> shown = Column(panel, p);

    // The layout file alone, on the same screen under the same layer.
    engine::Node* file = ZPUtils::Instantiate(p.layout, panel->parent());
    ASSERT_NE(file, nullptr);
    const std::vector<Box> laid = Column(file, p);
    engine->DestroyImmediate(file);
    ASSERT_EQ(shown.size(), laid.size());

    size_t ownAt, shownAt;
    const float own = WidestBand(laid, ownAt), widest = WidestBand(shown, shownAt);
    EXPECT_LE(widest, own + 1.f) << "an empty band of " << widest << " px ("
                                 << Rows({0, shown[shownAt].y1, 0, shown[shownAt - 1].y0}) << ") between "
                                 << p.column[shownAt - 1] << " and " << p.column[shownAt]
                                 << "; the layout's widest is " << own << " px";
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(p.column[i]);
        EXPECT_NEAR(shown[i].y0, laid[i].y0, 1.f) << Rows(shown[i]) << ", laid out at " << Rows(laid[i]);
        EXPECT_NEAR(shown[i].y1, laid[i].y1, 1.f);
        EXPECT_NEAR(shown[i].x0, laid[i].x0, 1.f);
        EXPECT_NEAR(shown[i].x1, laid[i].x1, 1.f);
    }
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

INSTANTIATE_TEST_SUITE_P(ScreensAndPanels, DesktopResultPanels,
                         ::testing::Combine(::testing::Values(Screen{"window", 540, 960},
                                                              Screen{"taller", 540, 1170},
                                                              Screen{"wider", 768, 1024}),
                                            ::testing::ValuesIn(kPanels)),
                         [](const ::testing::TestParamInfo<std::tuple<Screen, Panel>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace racetest
