// The rating question and its rule: when it is asked (levels finished, one question a day, at most two),
// what a like and an unlike lead to, the finish flow going on exactly once, and one answer per panel
// even when both buttons fire in one frame.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/game_application.h"
#include "data/state/game_presentation.h"
#include "data/state/game_reports.h"
#include "data/state/theme_manager.h"
#include "engine/core/node.h"
#include "results/rate_panel.h"
#include "results/results_fixture.h"
#include "ui/zp_utils.h"

using namespace resultstest;

namespace {

class RatePanelTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        remote.bools["ratingsGuide"] = true;
        // The store page opens through the application object, which main makes before any scene.
        ASSERT_NE(GameApplication::Create(engine), nullptr);
    }
    RatePanel* Open() {
        engine::Node* n = ZPUtils::FindSceneNodeByNameInAllChildren(canvas, "RatePanel");
        return n ? n->GetComponent<RatePanel>() : nullptr;
    }
    // A finished level with the given count of levels before it: the rule, then the panel's answer if
    // one is given. Whether it asked; `flowed` counts the finish flow going on.
    bool Finish(int levelsBefore, std::optional<bool> like = std::nullopt) {
        ThemeManager::Instance()->playTimes = levelsBefore;
        GameManager::RateInGame([this] { ++flowed; });
        Frames(1);
        RatePanel* panel = Open();
        if (!panel) return false;
        Frames(40);
        if (like) Tap((*like ? panel->cclike_CustomButton : panel->ccunlike_CustomButton)->node());
        Frames(1);
        EXPECT_EQ(Open(), nullptr) << "the panel stays after an answer";
        return true;
    }
    int flowed = 0;
};

TEST_F(RatePanelTest, AnUnlikeAsksOnceMoreOnALaterDayAfterTheTwelfthLevel) {
    EXPECT_FALSE(Finish(4));
    EXPECT_EQ(flowed, 1);
    EXPECT_EQ(GameManager::RateInGameTimes(), 0);
    EXPECT_TRUE(Finish(5, false));
    EXPECT_EQ(flowed, 2);
    EXPECT_EQ(GameManager::RateInGameTimes(), 1);
    EXPECT_EQ(GameManager::LastRateInGameDay(), GameManager::nowDay());
    EXPECT_EQ(AppLines("RateByUrl"), 0u);
    // Not again that day, whatever the count.
    EXPECT_FALSE(Finish(20));
    clock.NextDay();
    EXPECT_FALSE(Finish(10));
    EXPECT_TRUE(Finish(11, false));
    EXPECT_EQ(GameManager::RateInGameTimes(), 2);
    clock.NextDay();
    EXPECT_FALSE(Finish(40));
    EXPECT_EQ(flowed, 6);
}

TEST_F(RatePanelTest, ALikeOpensTheStorePageAndEndsTheQuestions) {
    EXPECT_TRUE(Finish(5, true));
    EXPECT_EQ(GameManager::RateInGameTimes(), 2);
    EXPECT_EQ(AppLines("RateByUrl"), 1u);
    EXPECT_EQ(AppLines("RateInGame"), 0u);
    EXPECT_EQ(flowed, 1);
    for (int day = 0; day < 3; ++day) {
        clock.NextDay();
        EXPECT_FALSE(Finish(30 + day));
    }
    EXPECT_EQ(flowed, 4);
}

TEST_F(RatePanelTest, EachAnswerIsReportedOnceAsItsButton) {
    struct Clicks : GameReports {
        std::vector<std::pair<int, std::string>> heard;
        void TrackClickButton(int id, std::string_view name) override {
            heard.emplace_back(id, std::string(name));
        }
    };
    // An unlike first: a like ends the questions. The second question comes on a later day.
    struct Case {
        bool like;
        int levelsBefore;
        int id;
        const char* name;
    } cases[] = {{false, 5, 5, "rate_unlike"}, {true, 11, 6, "rate_like"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clicks clicks;
        GameManager::SetServices({&archive.kv, &clock, &engine, &remote, &clicks, nullptr});
        clock.NextDay();
        ASSERT_TRUE(Finish(c.levelsBefore, c.like));
        EXPECT_EQ(clicks.heard, (std::vector<std::pair<int, std::string>>{{c.id, c.name}}));
        GameManager::SetServices({&archive.kv, &clock, &engine, &remote, nullptr, nullptr});
    }
}

TEST_F(RatePanelTest, NoQuestionWhereTheRuleForbidsIt) {
    struct Case {
        const char* why;
        bool guide;
        const char* channel;
    };
    for (const Case& c : {Case{"ratingsGuide off", false, "android_googleplay"},
                          Case{"no rating on this channel", true, "android_pure"},
                          Case{"the desktop bridge offers no in-app rating", true, "ios_appstore"}}) {
        SCOPED_TRACE(c.why);
        remote.bools["ratingsGuide"] = c.guide;
        remote.channelName = c.channel;
        const int before = flowed;
        EXPECT_FALSE(Finish(8));
        EXPECT_EQ(flowed, before + 1);
        EXPECT_EQ(GameManager::RateInGameTimes(), 0);
        EXPECT_EQ(GameManager::LastRateInGameDay(), 0);
    }
}

TEST_F(RatePanelTest, TheCountsAreStoredBeforeTheQuestionShows) {
    ThemeManager::Instance()->playTimes = 5;
    GameManager::RateInGame([this] { ++flowed; });
    Frames(1);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(flowed, 0);
    EXPECT_EQ(archive.kv.GetInt("RateInGameTimes"), 1);
    EXPECT_EQ(archive.kv.GetInt("LastRateInGameDay"), GameManager::nowDay());
    EXPECT_FALSE(archive.kv.hasUnsavedChanges());
}

// A build whose presentation has no rating question (the result popups not linked in) still goes on
// with the finish, once, and keeps the rule's counts: the question is taken as an unlike.
TEST_F(RatePanelTest, WithoutARatingQuestionTheFinishGoesOnOnce) {
    GamePresentation none;
    GamePresentation::Install(&none);
    ThemeManager::Instance()->playTimes = 5;
    GameManager::RateInGame([this] { ++flowed; });
    Frames(1);
    GamePresentation::Install(nullptr);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(flowed, 1);
    EXPECT_EQ(GameManager::RateInGameTimes(), 1);
    EXPECT_EQ(AppLines("RateByUrl"), 0u);
}

TEST_F(RatePanelTest, BothButtonsInOneFrameGiveOneAnswer) {
    std::vector<bool> answers;
    RatePanel::Create([&](bool like) { answers.push_back(like); });
    Frames(40);
    RatePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    int closed = 0;
    panel->onClose.Subscribe([&] { ++closed; });
    panel->OnClickUnlike();
    panel->OnClickLike();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(closed, 1);
    Frames(1);
    EXPECT_EQ(Open(), nullptr);
}

TEST_F(RatePanelTest, WithoutARootCanvasTheAnswerIsUnlikeAtOnce) {
    engine.Destroy(canvas);
    Frames(1);
    std::vector<bool> answers;
    RatePanel::Create([&](bool like) { answers.push_back(like); });
    EXPECT_EQ(answers, std::vector<bool>{false});
}

}  // namespace
