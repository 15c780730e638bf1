// The Farsi shaper: joined letters in presentation forms, display order, no diacritics, Western
// digits as they are.
#include <gtest/gtest.h>

#include "data/state/farsi_shaper.h"
#include "engine/core/log.h"
#include "engine/ui/text_shaper.h"

namespace {

TEST(FarsiShaper, LettersAreJoinedAndLaidOutRightToLeft) {
    struct Case {
        const char* name;
        const char* logical;
        const char* display;
    };
    const Case cases[] = {
        // seen-lam-alef-meem: initial seen, the lam-alef ligature, isolated meem (alef does not join
        // to its left), shown from the right.
        {"salam", "سلام", "\uFEE1\uFEFC\uFEB3"},
        // Farsi letters of their own: peh, gaf, keheh, Farsi yeh.
        {"panj gol", "پنج گل", "\uFEDE\uFB94 \uFE9E\uFEE8\uFB58"},
        {"ki", "کی", "\uFBFD\uFB90"},
        // Diacritics are dropped before joining.
        {"salam with fatha", "سَلامٌ", "\uFEE1\uFEFC\uFEB3"},
        // Western digits stay Western and keep their own order.
        {"with digits", "سلام 123", "123 \uFEE1\uFEFC\uFEB3"},
        {"latin only", "Level 3", "Level 3"},
        {"chinese", "比赛", "比赛"},
        // Several paragraphs keep their order, the heading first; each is laid out on its own.
        {"two paragraphs", "سلام\nپنج گل", "\uFEE1\uFEFC\uFEB3\n\uFEDE\uFB94 \uFE9E\uFEE8\uFB58"},
        {"heading, blank line, body", "سلام\n\nکی 123", "\uFEE1\uFEFC\uFEB3\n\n123 \uFBFD\uFB90"},
        {"windows line ends", "سلام\r\nکی", "\uFEE1\uFEFC\uFEB3\r\n\uFBFD\uFB90"},
        // A Latin paragraph among Farsi ones reads left to right, a Farsi one among Latin right to left.
        {"latin paragraph between", "کی\nLevel 3\nسلام", "\uFBFD\uFB90\nLevel 3\n\uFEE1\uFEFC\uFEB3"},
        {"farsi paragraph after latin", "Level 3\nسلام", "Level 3\n\uFEE1\uFEFC\uFEB3"},
        {"trailing line break", "سلام\n", "\uFEE1\uFEFC\uFEB3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FarsiShaper::Shape(c.logical), c.display);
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
    EXPECT_EQ(engine::TextShaper::Shape("سلام"), "\uFEE1\uFEFC\uFEB3");
    engine::TextShaper::Reset();
}

}  // namespace
