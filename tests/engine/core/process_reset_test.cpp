// The one reset of what lives for the process: added on first use, run newest first, once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/process_reset.h"

using namespace engine;

namespace {

std::vector<std::string> order;

// Two states, one made on top of the other, each adding its reset on every use.
ProcessResetOnce lowerOnce, upperOnce;
int lower = 0, upper = 0;
void UseLower() {
    lowerOnce.Arm([] {
        order.push_back("lower");
        lower = 0;
    });
    lower = 1;
}
void UseUpper() {
    UseLower();
    upperOnce.Arm([] {
        order.push_back("upper");
        // Touching its own state (and the one below, not yet reset) while resetting adds neither again.
        UseUpper();
        upper = 0;
    });
    upper = 1;
}

TEST(ProcessReset, ResetsRunNewestFirstOnceAndComeBackOnlyWithTheNextUse) {
    ResetProcess();
    order.clear();
    UseUpper();
    UseUpper();
    ResetProcess();
    EXPECT_EQ(order, (std::vector<std::string>{"upper", "lower"})) << "each once, what stands on top first";
    EXPECT_EQ(upper, 0);
    EXPECT_EQ(lower, 0);

    order.clear();
    ResetProcess();
    EXPECT_TRUE(order.empty()) << "nothing used since, nothing to reset";
    UseLower();
    ResetProcess();
    EXPECT_EQ(order, (std::vector<std::string>{"lower"})) << "the next use adds the reset again";
}

ProcessStatic<int*> pointer{nullptr};
ProcessStatic<std::string> text{std::string("first")};
ProcessStatic<std::function<int()>> hook;
ProcessEvent<int> raised;

TEST(ProcessReset, StaticsGoBackToTheirFirstValuesAndEventsDropTheirHandlers) {
    ResetProcess();
    int target = 4;
    int heard = 0;
    pointer = &target;
    text = "second";
    hook = [] { return 7; };
    raised.Subscribe([&heard](int v) { heard += v; });
    EXPECT_EQ(*pointer, 4);
    EXPECT_EQ(text.get(), "second");
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook(), 7);
    raised.Raise(2);
    EXPECT_EQ(heard, 2);

    ResetProcess();
    EXPECT_EQ(pointer, nullptr) << "a pointer into what the reset freed does not dangle";
    EXPECT_EQ(text.get(), "first");
    EXPECT_FALSE(hook);
    EXPECT_TRUE(raised.empty());
    raised.Raise(5);
    EXPECT_EQ(heard, 2);
}

}  // namespace
