// Text sizes measured with the installed fonts: preferred sizes match the font's own metrics and grow
// with the text, characters missing from the first face come from the next, rich-text tags change the
// size and never count as text, wrapping stacks lines, and broken fonts fall back.
#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/text_shaper.h"
#include "engine/ui/utf8.h"
#include "support/ui_fixture.h"

using namespace engine;

namespace {

constexpr const char* kLatin = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

class Texts : public uitest::UiTest {
protected:
    Node* canvas = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        canvas = Load("UI/Prefabs/TestPanels");
    }
    Text* Make(const std::string& s, int size = 32, float width = 200.f) {
        Node* n = canvas->CreateChild("label");
        auto* rt = n->AddComponent<RectTransform>();
        rt->SetSizeDelta(Vec2(width, 50));
        auto* t = n->AddComponent<Text>();
        t->SetText(s);
        t->SetFontSize(size);
        ui->UpdateLayout();
        return t;
    }
    float Width(const std::string& s, int size = 32) { return Make(s, size)->preferredWidth(); }
};

TEST_F(Texts, PreferredWidthIsTheFontsOwnAndGrowsWithTheText) {
    // The same font read directly: the widths agree to within the rounding of the kerning.
    if (!TTF_WasInit()) TTF_Init();
    TTF_Font* f = TTF_OpenFont(kLatin, 32);
    ASSERT_NE(f, nullptr);
    for (const char* s : {"999", "Hello World", "Coins: 1,250"}) {
        int w = 0, h = 0;
        TTF_SizeUTF8(f, s, &w, &h);
        EXPECT_NEAR(Width(s), float(w), 2.f) << s;
    }
    float lineSkip = float(TTF_FontLineSkip(f));
    TTF_CloseFont(f);
    EXPECT_LT(Width("9"), Width("99"));
    EXPECT_LT(Width("99"), Width("999"));
    EXPECT_LT(Width("999", 32), Width("999", 48));
    EXPECT_FLOAT_EQ(Make("999")->preferredHeight(), lineSkip);
    EXPECT_FLOAT_EQ(Width(""), 0.f);
}

TEST_F(Texts, CharactersMissingFromTheFirstFaceComeFromTheNext) {
    Font& font = Fonts::Get().Find("");
    // One face per script, the ones the baked banners are set in: a face earlier in the chain that has
    // a few Arabic forms of its own must not take the Farsi letters.
    struct Case {
        char32_t cp;
        const char* file;
    };
    const Case cases[] = {
        {U'A', "NotoSans-Regular"},
        {U'\uFE8E', "NotoSansArabic"},  // an Arabic presentation form: not in the Latin face
        {U'\uFEE1', "NotoSansArabic"},
        {U'\uFB58', "NotoSansArabic"},  // peh, a Farsi letter of its own
        {U'\u0628', "NotoSansArabic"},
        {U'\u4E2D', "NotoSansCJK"},  // a Chinese character
        {U'\u3002', "NotoSansCJK"},  // the Chinese full stop
    };
    for (const Case& c : cases) {
        const int face = font.FaceFor(c.cp);
        ASSERT_GE(face, 0);
        EXPECT_NE(font.faces()[size_t(face)].path.find(c.file), std::string::npos)
            << "U+" << std::hex << uint32_t(c.cp) << " from " << font.faces()[size_t(face)].path;
    }
    // Chinese characters are a full em wide, so three of them at 32 are 96 wide.
    EXPECT_NEAR(Width("第一关"), 96.f, 1.f);
    // Shaped Farsi (presentation forms in display order) measures like any other text.
    float farsi = Width("\uFEE9\uFEAE\uFEB3\uFE8E\uFED3");
    EXPECT_GT(farsi, 40.f);
    EXPECT_LT(farsi, 200.f);
    // A line holding Chinese is as tall as the Chinese face needs.
    EXPECT_GT(Make("第一关")->preferredHeight(), Make("abc")->preferredHeight());
}

TEST_F(Texts, RichTextTagsStyleTheTextAndAreNotMeasured) {
    struct Case {
        const char* name;
        const char* rich;
        const char* plain;  // what it should measure as
    };
    const Case same[] = {
        {"colour", "<color=#66CC66>Level</color>", "Level"},
        {"colour with alpha", "<color=#23a9f2ff>Level</color>", "Level"},
        {"size equal to the text's", "Level<size=32> (5)</size>", "Level (5)"},
        {"unknown tag is text", "<i>Level</i>", "<i>Level</i>"},
        {"broken size is text", "<size=big>Level</size>", "<size=big>Level</size>"},
        {"close without open is text", "Level</b>", "Level</b>"},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Width(c.rich), Width(c.plain), 0.01f);
    }
    // "{0}<size=32> ({1})</size>" in a 40-point text: the part in brackets is smaller.
    Text* t = Make("Blade<size=32> (Lv.5)</size>", 40);
    EXPECT_LT(t->preferredWidth(), Make("Blade (Lv.5)", 40)->preferredWidth());
    EXPECT_GT(t->preferredWidth(), Make("Blade (Lv.5)", 32)->preferredWidth());
    EXPECT_GT(Width("<b>Level</b>"), Width("Level"));
    // Rich text off: tags are text.
    Text* off = Make("<b>Level</b>");
    off->richText = false;
    EXPECT_GT(off->preferredWidth(), Width("Level") + 60.f);

    auto spans = ParseRichText("a<color=#ff0000>b<size=20>c</size></color>", 14, Color::White(), false, true);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[1].text, "b");
    EXPECT_TRUE(spans[1].colored);
    EXPECT_EQ(spans[1].color, Color(1, 0, 0, 1));
    EXPECT_EQ(spans[2].size, 20);
    EXPECT_FALSE(spans[0].colored);
}

TEST_F(Texts, WrappedTextStacksLinesAtTheRectWidth) {
    const std::string words = "The quick brown fox jumps over the lazy dog again and again";
    Text* t = Make(words, 32, 200.f);
    float line = Make("x")->preferredHeight();
    size_t lines = t->Layout().lines.size();
    EXPECT_GE(lines, 3u);
    EXPECT_FLOAT_EQ(t->preferredHeight(), line * float(lines));
    for (const auto& l : t->Layout().lines)
        EXPECT_LE(l.width, 200.f);
    // More text, more lines; the preferred width is the unwrapped one.
    Text* longer = Make(words + " " + words, 32, 200.f);
    EXPECT_GT(longer->preferredHeight(), t->preferredHeight());
    EXPECT_GT(t->preferredWidth(), 200.f);
    // Chinese wraps between any two characters; explicit breaks always count.
    Text* zh = Make("第一关第二关第三关第四关", 32, 100.f);
    EXPECT_EQ(zh->Layout().lines.size(), 4u);
    EXPECT_EQ(Make("a\nb\n\nc")->Layout().lines.size(), 4u);
    // Without wrapping it stays one line.
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_FLOAT_EQ(t->preferredHeight(), line);
    // A word longer than the line breaks inside itself rather than overflowing.
    Text* word = Make("Supercalifragilisticexpialidocious", 32, 120.f);
    for (const auto& l : word->Layout().lines)
        EXPECT_LE(l.width, 120.f);
}

// Each line's text as laid out, left to right, without the spaces that hang at its ends.
std::vector<std::string> LineTexts(const Text* t) {
    std::vector<std::string> out;
    for (const auto& l : t->Layout().lines) {
        std::string text;
        for (const auto& run : l.runs)
            text += run.span.text;
        const size_t from = text.find_first_not_of(' ');
        out.push_back(from == std::string::npos ? ""
                                                : text.substr(from, text.find_last_not_of(' ') + 1 - from));
    }
    return out;
}

// Right-to-left text comes in reading order and is broken in it; each line is then laid out left to right
// on its own, so the first words open the first line at its right, and a run of Latin words that the break
// cuts keeps its words in order on both lines (reordered whole and then broken, the run's last word came
// first).
TEST_F(Texts, RightToLeftParagraphsBreakInReadingOrderAndEachLineIsReordered) {
    // Three Farsi words, read a, b, c; salam joined (seen, lam-alef, meem), as read and as shown.
    const std::string a = "\uFE8D\uFE8D\uFE8D", b = "\uFE8F\uFE8F\uFE8F", c = "\uFE95\uFE95\uFE95";
    const std::string salam = "\uFEB3\uFEFC\uFEE1", salamShown = "\uFEE1\uFEFC\uFEB3";
    const float two = Width(b + " " + a) + 2.f;  // two of the Farsi words a line
    const float latin = std::max(Width("one two") + 2.f, two);
    const float runCut = std::max(Width("one " + b), Width(b + " two")) + 2.f;
    ASSERT_LT(runCut, Width(b + " one two"));
    struct Case {
        const char* name;
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"two words a line", a + " " + b + " " + c, two, {b + " " + a, c}},
        {"one line", a + " " + b, 1000.f, {b + " " + a}},
        {"digits keep their order", salam + " 123", 1000.f, {"123 " + salamShown}},
        {"brackets mirror", "(" + a + ")", 1000.f, {"(" + a + ")"}},
        {"each paragraph decides for itself",
         "one two three\n" + a + " " + b + " " + c,
         latin,
         {"one two", "three", b + " " + a, c}},
        {"a Latin paragraph among Farsi ones", a + "\nLevel 3\n" + b, 1000.f, {a, "Level 3", b}},
        {"a two-word Latin run at the break", b + " one two " + b, runCut, {"one " + b, b + " two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineTexts(Make(c.text, 32, c.width)), c.lines);
    }
    // The space a wrapped line hangs is not drawn: once reordered it would stand first, at the line's left,
    // and push every glyph right by its width, the line's first word past the right edge of its box.
    const TextLayout& wrapped = Make(a + " " + b + " " + c, 32, two)->Layout();
    ASSERT_EQ(wrapped.lines.size(), 2u);
    std::string first;
    for (const auto& run : wrapped.lines[0].runs)
        first += run.span.text;
    EXPECT_EQ(first, b + " " + a);
}

// The reorderer ends a paragraph at U+2029, U+0085 and U+001C-001E as it does at '\n'; so does the
// layout, or the lines around one could not be reordered (each said so in the log and kept reading order).
TEST_F(Texts, EveryParagraphSeparatorEndsALineAndBothSidesAreReordered) {
    const std::string a = "\uFE8D\uFE8D\uFE8D", b = "\uFE8F\uFE8F\uFE8F", c = "\uFE95\uFE95\uFE95";
    const float two = Width(b + " " + a) + 2.f;
    LogCapture logs;
    for (const char* separator : {"\u2029", "\u0085", "\x1C", "\x1D", "\x1E"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(separator)));
        EXPECT_EQ(LineTexts(Make(a + " " + b + separator + c + " " + a, 32, 1000.f)),
                  (std::vector<std::string>{b + " " + a, a + " " + c}));
        EXPECT_EQ(LineTexts(Make(a + " " + b + " " + c + separator + b, 32, two)),
                  (std::vector<std::string>{b + " " + a, c, b}));
        EXPECT_EQ(LineTexts(Make(std::string("Level 3") + separator + a, 32, 1000.f)),
                  (std::vector<std::string>{"Level 3", a}));
        // Not drawn, and as wide as the line it ends without it.
        EXPECT_FLOAT_EQ(Width(a + " " + b + separator), Width(a + " " + b));
    }
    EXPECT_EQ(logs.Count(LogLevel::Warning), 0u);
}

// Chinese breaks between any two characters except where its punctuation forbids: a line never starts
// with a closing mark (，。、；：！？）》) nor ends with an opening one (（《“), which moves to the next line
// with the character it belongs to. Each character here is as wide as the others, three a line.
TEST_F(Texts, ChineseLinesNeverStartWithAClosingMarkNorEndWithAnOpeningOne) {
    const float three = Width("第一关") + 2.f;
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"plain", "第一关第二关第", {"第一关", "第二关", "第"}},
        {"a comma takes its character along", "第一关，第二关", {"第一", "关，第", "二关"}},
        {"a full stop too", "比赛开。好的", {"比赛", "开。好", "的"}},
        {"a closing bracket", "金币（五）个", {"金币", "（五）", "个"}},
        {"an opening bracket goes down with its word", "金币数《比赛》", {"金币数", "《比", "赛》"}},
        {"an opening quote", "他说“好的”", {"他", "说“好", "的”"}},
    };
    const std::u32string closing = U"，。、；：！？）》", opening = U"（《“";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = LineTexts(Make(c.text, 32, three));
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines) {
            const std::u32string cps = utf8::Decode(line);
            ASSERT_FALSE(cps.empty());
            EXPECT_EQ(closing.find(cps.front()), std::u32string::npos) << line;
            EXPECT_EQ(opening.find(cps.back()), std::u32string::npos) << line;
        }
    }
    // Blanks that set a heading off give way to it where the box is narrower than they were counted for:
    // the heading keeps whole on its line, and is drawn from where the narrowed blanks end.
    const float heading = Width("适龄提示");
    Text* notice = Make(std::string(20, ' ') + "适龄提示\n本游戏", 32, heading + 40.f);
    EXPECT_EQ(LineTexts(notice), (std::vector<std::string>{"适龄提示", "本游戏"}));
    const TextLine& first = notice->Layout().lines.at(0);
    ASSERT_EQ(first.runs.size(), 2u);
    EXPECT_NEAR(first.runs[1].x, 40.f, 0.5f);
    EXPECT_LE(first.width, heading + 40.f);
}

TEST_F(Texts, HeightOfATextMadeThisFrameWrapsAtItsRect) {
    // A message box sets its content's height from its text's right after it is made, before any pass.
    Node* n = canvas->CreateChild("Text");
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetSizeDelta(Vec2(200, 50));
    auto* t = n->AddComponent<Text>();
    t->SetFontSize(32);
    t->SetText("The quick brown fox jumps over the lazy dog");
    EXPECT_GE(t->Layout().lines.size(), 3u);
    EXPECT_GT(t->preferredHeight(), 2.5f * Make("x")->preferredHeight());
}

TEST_F(Texts, AlignmentPlacesLinesInTheRect) {
    Text* t = Make("Hi", 32, 200.f);
    float w = t->preferredWidth();
    t->alignment = TextAnchor::UpperLeft;
    EXPECT_FLOAT_EQ(t->LineOrigin(0).x, -100.f);
    t->alignment = TextAnchor::MiddleCenter;
    EXPECT_FLOAT_EQ(t->LineOrigin(0).x, -w / 2.f);
    t->alignment = TextAnchor::LowerRight;
    EXPECT_FLOAT_EQ(t->LineOrigin(0).x, 100.f - w);
    EXPECT_FLOAT_EQ(t->LineOrigin(0).y, -25.f);
}

TEST_F(Texts, MissingFontsAndFacesFallBackWithALogLine) {
    LogCapture logs;
    Fonts::Get().Register("Broken", {{"/nowhere/missing.ttf", 0}, {kLatin, 0}});
    Text* t = Make("Hello");
    t->font = "Broken";
    EXPECT_NEAR(t->preferredWidth(), Width("Hello"), 0.01f);
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "cannot open '/nowhere/missing.ttf'"));
    Fonts::Get().Register("Nothing", {{"/nowhere/missing.ttf", 0}});
    t->font = "Nothing";
    EXPECT_GT(t->preferredWidth(), 0.f);  // a rough width rather than none
    EXPECT_GT(t->preferredHeight(), 0.f);
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "has no face that opens"));
    t->SetFontSize(0);
    EXPECT_EQ(t->fontSize(), 1);
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "font size 0 set to 1"));
}

TEST_F(Texts, BrokenUtf8MeasuresWithoutReadingPastTheEnd) {
    for (std::string s : {std::string("ab\xC3"), std::string("\xE4\xB8"), std::string("\xFF\xFEz"),
                          std::string("\xED\xA0\x80"), std::string("<size=", 6)}) {
        EXPECT_GE(Width(s), 0.f);
    }
}

TEST_F(Texts, ShaperHookChangesTextOnlyWhenSwitchedOn) {
    TextShaper::Reset();
    EXPECT_EQ(TextShaper::Shape("salam"), "salam");
    TextShaper::Install([](std::string_view s) { return std::string(s.rbegin(), s.rend()); });
    EXPECT_EQ(TextShaper::Shape("salam"), "salam");
    TextShaper::SetEnabled(true);
    EXPECT_EQ(TextShaper::Shape("salam"), "malas");
    TextShaper::Install([](std::string_view) -> std::string { throw std::runtime_error("bad table"); });
    LogCapture logs;
    EXPECT_EQ(TextShaper::Shape("salam"), "salam");
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "shaping failed"));
    TextShaper::Reset();
}

}  // namespace
