// The panels the race opens are made through replaceable factories: a fake answers in place of the
// panel and the guard puts the panel's own body back; a panel that cannot open takes its way out that
// pays nothing, at once, and logs why.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "features/pause_panel.h"
#include "features/task_panel.h"
#include "garage/item_change_panel.h"

namespace {

TEST(PanelFactory, AFakeAnswersInsteadOfThePanelUntilItsGuardGoes) {
    std::vector<std::string> calls;
    {
        auto fake =
            PausePanel::factory.Scoped([&](engine::Node*, PausePanel::Callback, PausePanel::Callback goback) {
                calls.push_back("pause");
                goback();
                return nullptr;
            });
        EXPECT_TRUE(PausePanel::factory.replaced());
        int wentBack = 0, closed = 0;
        PausePanel::Create(
            nullptr, [&] { ++closed; }, [&] { ++wentBack; });
        EXPECT_EQ(calls, std::vector<std::string>{"pause"});
        EXPECT_EQ(wentBack, 1);
        EXPECT_EQ(closed, 0);
    }
    EXPECT_FALSE(PausePanel::factory.replaced());
    // The panel's own body again: with no layer to open on it refuses, logged, and runs neither callback.
    engine::LogCapture log;
    int closed = 0;
    EXPECT_EQ(PausePanel::Create(
                  nullptr, [&] { ++closed; }, [] { FAIL() << "nothing was chosen"; }),
              nullptr);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "PausePanel: no layer to open on"));
}

TEST(PanelFactory, ARecommendationThatCannotOpenClosesAtOnceWithNothingPaidAndSaysWhy) {
    struct Case {
        const char* panel;
        std::function<void(std::function<void()> close)> open;
    };
    const Case cases[] = {
        {"MotorChangePanel", [](auto close) { MotorChangePanel::Create(nullptr, nullptr, close); }},
        {"WeaponChangePanel", [](auto close) { WeaponChangePanel::Create(nullptr, nullptr, close); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        engine::LogCapture log;
        int closed = 0;
        c.open([&] { ++closed; });
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string(c.panel) + ": the layout"));
    }
}

TEST(PanelFactory, AnInnerFakeGivesBackTheOuterOneAndTheLastGuardTheBody) {
    std::vector<std::string> seen;
    auto open = [] { return TaskPanel::Create(nullptr, [] {}); };
    {
        auto outer = TaskPanel::factory.Scoped([&](engine::Node*, TaskPanel::Callback) {
            seen.push_back("outer");
            return nullptr;
        });
        {
            auto inner = TaskPanel::factory.Scoped([&](engine::Node*, TaskPanel::Callback) {
                seen.push_back("inner");
                return nullptr;
            });
            open();
        }
        open();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_FALSE(TaskPanel::factory.replaced());
}

}  // namespace
