// Lines and written numbers of a track text, which the refusals quote: strings holding brackets, quotes and
// line breaks do not shift them, and nesting deeper than a track file has is stepped over.
#include "world/json_line_index.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
