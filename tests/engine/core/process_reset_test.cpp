// The one reset of what lives for the process: added on first use, run newest first, once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/process_reset.h"
#include "engine/core/random.h"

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

// A run started again in one process (a test after a race) draws what a run of a new process draws,
// however the run before drew or seeded: its racers and its road come out the same.
TEST(ProcessReset, TheGlobalGeneratorDrawsAsInANewProcess) {
    const auto draws = [](Random& r) {
        std::vector<uint64_t> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(r.NextU64());
        return out;
    };
    Random* const kept = &GlobalRandom();
    Random fresh(kGlobalRandomFirstSeed);
    const std::vector<uint64_t> first = draws(fresh);
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a run that drew", [] { GlobalRandom().Range(0, 100); }},
        {"a run that seeded and drew",
         [] {
             GlobalRandom().Seed(7);
             GlobalRandom().Value();
         }},
        // As the application object keeps it: no call of GlobalRandom since the last reset.
        {"a run that drew through a pointer kept from before", [kept] { kept->NextU64(); }},
        {"a run that drew nothing", [] {}},
    };
    ResetProcess();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        ResetProcess();
        EXPECT_EQ(draws(GlobalRandom()), first);
        ResetProcess();
    }
}

}  // namespace
