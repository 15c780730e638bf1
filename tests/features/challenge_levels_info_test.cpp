// The challenge strip as the race's top bar and the challenge revive offer make it: the dots pushed
// away from the current one by whole-number steps, green behind it, yellow and punching on it, the
// prize at the end (its picture, or a gem once owned) pulsing on the last level, and the death mark
// that stops the punch where it stands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/tables/theme_template.h"
#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "features/challenge_fixture.h"
#include "ui/zp_utils.h"

using namespace challengetest;

namespace {

constexpr engine::Color kWhite{1.f, 1.f, 1.f, 1.f};
constexpr engine::Color kGreen{0.f, 1.f, 0.f, 1.f};
constexpr engine::Color kYellow{1.f, 0.92156863f, 0.015686275f, 1.f};

bool Near(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

class ChallengeStripTest : public ChallengeTest {
protected:
    // The dots' x in the layout, before any strip moved them.
    std::vector<float> LayoutX() {
        engine::Node* raw = ZPUtils::Instantiate(ChallengeLevelsInfo::kLayout, PopupLayer());
        std::vector<float> x;
        for (size_t j = 0; raw && j < 9; ++j)
            x.push_back(raw->child(j)->GetComponent<engine::RectTransform>()->anchoredPosition().x);
        if (raw) engine->DestroyImmediate(raw);
        return x;
    }
    float ScaleOf(engine::Node* n) { return n->transform().localScale().x; }
};

TEST_F(ChallengeStripTest, DotsSpreadFromTheCurrentLevelGreenBehindYellowOnItAndThePrizePulsesOnTheLast) {
    ASSERT_NE(Home(), nullptr) << Errors();
    const std::vector<float> base = LayoutX();
    ASSERT_EQ(base.size(), 9u);
    struct Case {
        int level;
        std::vector<int> moved;  // per dot, in whole units
        bool pulses;
    };
    const Case cases[] = {
        {0, {0, 8, 4, 2, 2, 1, 1, 1, 1}, false},
        {4, {-2, -2, -4, -8, 0, 8, 4, 2, 2}, false},
        {8, {-1, -1, -1, -1, -2, -2, -4, -8, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("L=" + std::to_string(c.level));
        SetRun({State::challenging, c.level, 0, false});
        ChallengeLevelsInfo* strip = ChallengeLevelsInfo::Create(PopupLayer());
        ASSERT_NE(strip, nullptr) << Errors();
        EXPECT_EQ(strip->currentDot(), c.level);
        for (int j = 0; j < 9; ++j) {
            engine::Node* dot = strip->dot(j);
            EXPECT_FLOAT_EQ(dot->GetComponent<engine::RectTransform>()->anchoredPosition().x -
                                base[static_cast<size_t>(j)],
                            static_cast<float>(c.moved[static_cast<size_t>(j)]))
                << "dot " << j;
            EXPECT_TRUE(Near(ColorOf(dot), j < c.level    ? kGreen
                                           : j == c.level ? kYellow
                                                          : kWhite))
                << "dot " << j;
            EXPECT_FLOAT_EQ(ScaleOf(dot), j == c.level ? 1.5f : 1.f) << "dot " << j;
        }
        EXPECT_EQ(TextOf(strip->ccdeathMark_Text->node()), "");
        EXPECT_EQ(SpriteName(strip->ccchallengeRewardIcon_Image.get()), Prize()->template_->thumbnail);
        // A quarter second on: the current dot punches around 1.5; the prize greys only on the last level,
        // on unscaled time, so a frozen race does not stop it.
        engine->time().SetTimeScale(0.f);
        Seconds(0.15);
        // Where the layout pass put them, as drawn.
        for (int j = 0; j < 9; ++j)
            EXPECT_FLOAT_EQ(
                strip->dot(j)->transform().localPosition().x,
                base[static_cast<size_t>(j)] + static_cast<float>(c.moved[static_cast<size_t>(j)]))
                << "dot " << j << " as laid out";
        const engine::Color icon = strip->ccchallengeRewardIcon_Image->color();
        EXPECT_EQ(icon.r < 0.99f, c.pulses);
        if (c.pulses) {
            EXPECT_GT(icon.r, 0.74f);
        }
        engine->time().SetTimeScale(1.f);
        Seconds(0.25);
        EXPECT_GT(std::abs(ScaleOf(strip->dot(c.level)) - 1.5f), 1e-3f) << "punching";
        engine->DestroyImmediate(strip->node());
    }
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(ChallengeStripTest, MarkDeathStopsThePunchWhereItStandsAndCentresTheCrossOnTheDot) {
    ASSERT_NE(Home(), nullptr) << Errors();
    SetRun({State::challenging, 3, 0, true});
    ChallengeLevelsInfo* strip = ChallengeLevelsInfo::Create(PopupLayer());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(SpriteName(strip->ccchallengeRewardIcon_Image.get()), "challengebar_diamond")
        << "the prize is owned";
    engine::Node* dot = strip->dot(3);
    Seconds(0.2);
    for (int i = 0; i < 10 && std::abs(ScaleOf(dot) - 1.5f) < 1e-3f; ++i)
        Frames(1);
    ASSERT_GT(std::abs(ScaleOf(dot) - 1.5f), 1e-3f) << "caught mid-punch";
    strip->MarkDeath();
    EXPECT_FLOAT_EQ(ScaleOf(dot), 1.5f);
    engine::Node* mark = strip->ccdeathMark_Text->node();
    EXPECT_EQ(mark->parent(), dot);
    EXPECT_EQ(TextOf(mark), "X");
    EXPECT_EQ(mark->transform().localPosition(), engine::Vec3(0.f));
    EXPECT_EQ(mark->GetComponent<engine::RectTransform>()->anchoredPosition(), engine::Vec2(0.f));
    EXPECT_EQ(mark->transform().localScale(), engine::Vec3(1.f));
    for (int i = 0; i < 4; ++i) {
        Seconds(0.2);
        EXPECT_FLOAT_EQ(ScaleOf(dot), 1.5f) << "the killed punch leaves the scale";
    }
}

TEST_F(ChallengeStripTest, ALevelPastTheNineDotsIsDrawnAndMarkedOnTheLast) {
    ASSERT_NE(Home(), nullptr) << Errors();
    // A challenge over a ten-level theme: its tenth level has no dot of its own.
    ActivityChallengeTemplate* shipped = challenge()->currentChallengeTemplate();
    ActivityChallengeTemplate longer = *shipped;
    longer.theme = ThemeTemplate::Tem("1001");
    ASSERT_NE(longer.theme, nullptr);
    ASSERT_EQ(longer.theme->levelList.size(), 10u);
    challenge()->SetCurrentChallengeTemplate(&longer);
    SetRun({State::challenging, 9, 0, false});
    ASSERT_EQ(challenge()->levelIndex(), 9);
    ChallengeLevelsInfo* strip = ChallengeLevelsInfo::Create(PopupLayer());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->currentDot(), 8);
    EXPECT_TRUE(Near(ColorOf(strip->dot(8)), kYellow));
    EXPECT_TRUE(Near(ColorOf(strip->dot(7)), kGreen));
    strip->MarkDeath();
    EXPECT_EQ(strip->ccdeathMark_Text->node()->parent(), strip->dot(8));
    engine->DestroyImmediate(strip->node());
    challenge()->SetCurrentChallengeTemplate(shipped);
}

TEST_F(ChallengeStripTest, TheTopBarOfAChallengeRaceShowsTheRunsStrip) {
    ASSERT_NE(Home(), nullptr) << Errors();
    SetRun({State::challenging, 2, 0, false});
    GameScene* race = EnterMode(GameScene::SceneMode::challenge);
    ASSERT_NE(race, nullptr) << Errors();
    engine::Node* holder = race->FindNode("challengeLevelsNode");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->childCount(), 1u);
    auto* strip = holder->child(0)->GetComponent<ChallengeLevelsInfo>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->currentDot(), 2);
    EXPECT_TRUE(Near(ColorOf(strip->dot(1)), kGreen));
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

}  // namespace
