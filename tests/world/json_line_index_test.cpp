// Lines and written numbers of a track text, which the refusals quote: strings holding brackets, quotes and
// line breaks do not shift them, and nesting deeper than a track file has is stepped over.
#include <gtest/gtest.h>

#include <string>

#include <sys/resource.h>

#include "world/json_line_index.h"

namespace {

TEST(JsonLineIndex, LinesAndNumbersSurviveTrickyStringsAndDeepNesting) {
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "[";
    deep += "\"]\\\"\\n{\"";
    for (int i = 0; i < 5000; ++i)
        deep += "]";
    const std::string text =
        "{\n"
        "\"note\": \"a ] } [ { , \\\" quote\",\n"
        "\"deep\": " +
        deep +
        ",\n"
        "\"MapElements\": [\n"
        "  {\"path\": \"x\",\n"
        "   \"pz\": 12},\n"
        "  {\"pz\": -1.5e3}\n"
        "]\n}\n";
    JsonLineIndex index(text);
    ASSERT_NE(index.Find("MapElements[0].pz"), nullptr);
    EXPECT_EQ(index.Find("MapElements[0].pz")->line, 6);
    EXPECT_EQ(index.Find("MapElements[0].pz")->number, "12");
    EXPECT_EQ(index.Find("MapElements[1].pz")->number, "-1.5e3");
    EXPECT_EQ(index.LineOf("MapElements[1]"), 7);
    EXPECT_EQ(index.LineOf("MapElements[1].py"), 7) << "a missing key is placed at its entry";
    EXPECT_EQ(index.LineOf("MapElements[9].px"), 4) << "a missing entry at its array";
    EXPECT_EQ(index.Find("note")->number, "");
}

// Each turn of the reader reads something or stops: text that breaks off or closes with the wrong
// bracket leaves what came before it. A reader that turned in place would add entries until memory
// ran out, so each case runs in a child with little memory.
TEST(JsonLineIndexDeathTest, MalformedTextEndsTheIndexInsteadOfTurningInPlace) {
    const struct {
        const char* name;
        const char* text;
        const char* lastPath;  // an entry the index still holds
    } cases[] = {
        {"a stray brace in a list", "{\"MapElements\": [1e999 }]}", "MapElements[0]"},
        {"a brace for a bracket", "[1, }", "[0]"},
        {"only a brace in a list", "{\"a\": [}", "a"},
        {"a bracket for a brace", "{\"a\": 1 ]", "a"},
        {"values without commas", "[1 2 3]", "[0]"},
        {"a colon in a list", "[1 : 2]", "[0]"},
        {"a brace deep down", "[[[[[[[[[[[[1 }]]]]]]]]]]]]", ""},
    };
    auto indexWithLittleMemory = [](const char* text, const char* lastPath) {
#if !defined(__SANITIZE_ADDRESS__)
        const rlimit little{256u << 20, 256u << 20};
        setrlimit(RLIMIT_AS, &little);
#endif
        JsonLineIndex index(text);
        std::exit(index.Find(lastPath) && index.entries().size() < 64 ? 0 : 1);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(indexWithLittleMemory(c.text, c.lastPath), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
