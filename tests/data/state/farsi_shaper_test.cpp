// The Farsi shaper: joined letters in presentation forms, still in logical order (the layout reorders
// each line), no diacritics, Western digits as they are.
#include <gtest/gtest.h>

#include "data/state/farsi_shaper.h"
#include "engine/core/log.h"
#include "engine/ui/text_shaper.h"

namespace {

TEST(FarsiShaper, LettersAreJoinedInTheirReadingOrder) {
    struct Case {
        const char* name;
        const char* text;
        const char* joined;
    };
    const Case cases[] = {
        // seen-lam-alef-meem: initial seen, the lam-alef ligature, isolated meem (alef does not join
        // to its left).
        {"salam", "سلام", "\uFEB3\uFEFC\uFEE1"},
        // Farsi letters of their own: peh, gaf, keheh, Farsi yeh.
        {"panj gol", "پنج گل", "\uFB58\uFEE8\uFE9E \uFB94\uFEDE"},
        {"ki", "کی", "\uFB90\uFBFD"},
        // Diacritics are dropped before joining.
        {"salam with fatha", "سَلامٌ", "\uFEB3\uFEFC\uFEE1"},
        // Western digits stay Western.
        {"with digits", "سلام 123", "\uFEB3\uFEFC\uFEE1 123"},
        {"latin only", "Level 3", "Level 3"},
        {"chinese", "比赛", "比赛"},
        // Several paragraphs keep their order and their line ends; a line break joins nothing.
        {"two paragraphs", "سلام\nپنج گل", "\uFEB3\uFEFC\uFEE1\n\uFB58\uFEE8\uFE9E \uFB94\uFEDE"},
        {"heading, blank line, body", "سلام\n\nکی 123", "\uFEB3\uFEFC\uFEE1\n\n\uFB90\uFBFD 123"},
        {"windows line ends", "سلام\r\nکی", "\uFEB3\uFEFC\uFEE1\r\n\uFB90\uFBFD"},
        {"latin paragraph between", "کی\nLevel 3\nسلام", "\uFB90\uFBFD\nLevel 3\n\uFEB3\uFEFC\uFEE1"},
        {"trailing line break", "سلام\n", "\uFEB3\uFEFC\uFEE1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FarsiShaper::Shape(c.text), c.joined);
    }
}

TEST(FarsiShaper, InvalidTextComesBackUnchangedAndLogged) {
    engine::LogCapture log;
    const std::string broken = "\xD8\xB3\xFF";
    EXPECT_EQ(FarsiShaper::Shape(broken), broken);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "shaping"));
}

TEST(FarsiShaper, InstalledItShapesOnlyWhileSwitchedOn) {
    engine::TextShaper::Reset();
    FarsiShaper::Install();
    EXPECT_EQ(engine::TextShaper::Shape("سلام"), "سلام");
    engine::TextShaper::SetEnabled(true);
    EXPECT_EQ(engine::TextShaper::Shape("سلام"), "\uFEB3\uFEFC\uFEE1");
    engine::TextShaper::Reset();
}

}  // namespace
