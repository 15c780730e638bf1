// Whole numbers on the command line: a value the game cannot take whole is an error that names the
// option, never a clamped or half-read number.
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/command_line.h"

using engine::CommandLine;

namespace {

// Runs GetInt and MissingValue over small argument lists and checks both the answer and the
// complaint. Each row of the table is a command line with its lowest accepted value and either the
// number expected or a piece of the error. A single dash may begin a value, as in -5, while a word
// such as --headless counts as the next option and leaves --ticks without one. The limits are
// exact: 9223372036854775807 is taken and one more is refused.
TEST(CommandLine, GetIntTakesOnlyWholeNumbersThatFit) {
    struct Case {
        std::vector<std::string> args;
        long long min;
        std::optional<long long> value;  // none: refused
        const char* error;
    } cases[] = {
        {{}, 0, 600, ""},  // absent: the fallback
        {{"--ticks", "30"}, 0, 30, ""},
        {{"--ticks=30"}, 0, 30, ""},
        {{"--ticks", "0"}, 0, 0, ""},
        {{"--ticks", "9223372036854775807"}, 0, LLONG_MAX, ""},
        {{"--ticks", "-5"}, LLONG_MIN, -5, ""},
        {{"--ticks", "-1"}, 0, std::nullopt, "--ticks: -1 is less than 0"},
        {{"--ticks", "9223372036854775808"}, 0, std::nullopt, "does not fit in 64 bits"},
        {{"--ticks", "99999999999999999999"}, 0, std::nullopt, "does not fit in 64 bits"},
        {{"--ticks", "-99999999999999999999"}, LLONG_MIN, std::nullopt, "does not fit in 64 bits"},
        {{"--ticks", "12x"}, 0, std::nullopt, "'12x' is not a whole number"},
        {{"--ticks", "1e3"}, 0, std::nullopt, "is not a whole number"},
        {{"--ticks", " 7"}, 0, std::nullopt, "is not a whole number"},
        {{"--ticks", "0x10"}, 0, std::nullopt, "is not a whole number"},
        {{"--ticks="}, 0, std::nullopt, "is not a whole number"},
        {{"--ticks"}, 0, std::nullopt, "--ticks needs a whole number"},
        {{"--ticks", "--headless"}, 0, std::nullopt, "--ticks needs a whole number"},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.args)
            label += a + " ";
        // Fresh for each row, so a message from a refused row cannot show up in an accepted one.
        std::string error;
        // The fallback of 600 occurs in no argument list, so getting it back means the option was
        // absent.
        std::optional<long long> got = CommandLine(c.args).GetInt("--ticks", 600, error, c.min);
        EXPECT_EQ(got, c.value) << label;
        if (c.value) {
            EXPECT_EQ(error, "") << label;
        } else {
            // The table holds only a fragment of most messages, so this searches instead of
            // comparing whole strings.
            EXPECT_NE(error.find(c.error), std::string::npos) << label << "said: " << error;
        }
    }
}

// Both an option at the end of the list and one followed by another option count as lacking a
// value.
TEST(CommandLine, AnOptionGivenWithoutItsValueIsMissingOne) {
    EXPECT_TRUE(CommandLine({"--scene"}).MissingValue("--scene"));
    EXPECT_TRUE(CommandLine({"--scene", "--headless"}).MissingValue("--scene"));
    EXPECT_FALSE(CommandLine({"--scene", "Garage"}).MissingValue("--scene"));
    EXPECT_FALSE(CommandLine({"--headless"}).MissingValue("--scene")) << "absent is not missing";
}

}  // namespace
