// The readable source form of the tables and the table text the generator writes from it.
#include <gtest/gtest.h>

#include <string>

#include "data/tables/motorcycle_template.h"
#include "data/tables/quality_template.h"
#include "data/tables/string_template.h"
#include "data/tables/table_source.h"
#include "data/tables/tables_fixture.h"

using namespace tablestest;
using tables::ConvertTableSource;

namespace {

// Row m2 lists its members out of column order and uses the largest 32-bit int, 2147483647. The \n
// in the name is a JSON escape, since the raw string leaves it alone, and becomes a real line feed
// in the cell.
constexpr const char* kMotorcycles = R"({
  "comment": "two vehicles",
  "rows": [
    {"key": "m1", "modelPath": "Models/bike", "type": "kart", "stampSize": 3, "playerSkinTexture": ["s1", "s2"],
     "needHat": true, "name": "@100\n@101", "quality": "q1", "capacityDuration": 2.5, "unlockLevel": -4,
     "attribute": ["a1", "a1"]},
    {"key": "m2", "capacityDuration": 0.1, "getGemPrice": 2147483647, "playerSkinTexture": [], "needHat": false,
     "capacityIcon": "", "trailEffect": "100%"}
  ]
})";

// Column order comes from the table and not from the JSON: m2 names capacityDuration before
// trailEffect, yet they land in columns 18 and 15. An explicit false is written as "false", while
// an empty string or list gives an empty cell, just like a member left out.
TEST(TableSource, WritesEveryCellInColumnOrderWithSkippedAndLeftOutCellsEmpty) {
    auto result = ConvertTableSource("MotorcycleTemplate", kMotorcycles, "MotorcycleTemplate.json");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.text, Rows({
                               Row("m1", 25,
                                   {{1, "Models/bike"},
                                    {2, "kart"},
                                    {4, "3"},
                                    {7, "s1,s2"},
                                    {8, "true"},
                                    {11, "@100\n@101"},
                                    {12, "q1"},
                                    {18, "2.5"},
                                    {20, "-4"},
                                    {25, "a1,a1"}}),
                               Row("m2", 25, {{8, "false"}, {15, "100%"}, {18, "0.1"}, {23, "2147483647"}}),
                           }));

    // The name is a table plus a language suffix, and the rows use the columns of the base table.
    auto variant =
        ConvertTableSource("StringTemplate_French", R"({"rows": [{"key": "@1", "text": "Bonjour"}]})", "f");
    ASSERT_TRUE(variant.ok) << variant.error;
    EXPECT_EQ(variant.text, "@1%^%Bonjour");

    // A source without rows is valid, so a caller must test ok and not the text to detect a
    // failure.
    auto empty = ConvertTableSource("HatTemplate", R"({"rows": []})", "HatTemplate.json");
    ASSERT_TRUE(empty.ok) << empty.error;
    EXPECT_EQ(empty.text, "");
}

using TableSourceRoundTrip = TablesTest;

// Both tables are written before the first Tem, because loading the motorcycle rows resolves their
// quality keys.
TEST_F(TableSourceRoundTrip, TheLoaderReadsBackWhatTheSourceSays) {
    auto motors = ConvertTableSource("MotorcycleTemplate", kMotorcycles, "MotorcycleTemplate.json");
    auto qualities = ConvertTableSource("QualityTemplate", R"({"rows": [{"key": "q1", "R": 200}]})", "q");
    ASSERT_TRUE(motors.ok && qualities.ok);
    Put("MotorcycleTemplate", motors.text);
    Put("QualityTemplate", qualities.text);

    MotorcycleTemplate* m1 = MotorcycleTemplate::Tem("m1");
    MotorcycleTemplate* m2 = MotorcycleTemplate::Tem("m2");
    // The attribute keys of m1 name rows that this test does not write, and m1 must load all the
    // same.
    ASSERT_TRUE(m1 && m2);
    EXPECT_EQ(m1->type, VehicleType::kart);
    EXPECT_EQ(m1->name, "@100\n@101");
    EXPECT_EQ(m1->quality, QualityTemplate::Tem("q1"));
    EXPECT_EQ(m1->quality->R, 200);
    EXPECT_EQ(m1->unlockLevel, -4);
    EXPECT_FLOAT_EQ(m1->capacityDuration, 2.5f);
    // Exact equality on purpose: the text "0.1" must parse to the very same float as the literal,
    // with nothing lost on the way through the table.
    EXPECT_EQ(m2->capacityDuration, 0.1f);
    EXPECT_EQ(m2->getGemPrice, 2147483647);
    EXPECT_EQ(m2->type, VehicleType::None);
    EXPECT_EQ(m2->trailEffect, "100%");
}

// The converter refuses what the loader tolerates: a bool given as 1, an enum given as a number or
// a repeated key ends in an error and not in a fallback. Messages name a row by its key, or by its
// position from 1 when it has no usable key.
TEST(TableSource, AuthoringMistakesNameTheFileRowAndColumn) {
    struct Case {
        const char* resource;
        const char* json;
        const char* error;
    };
    // Text is refused when it would not split back. "a%^" followed by the separator gives
    // "a%^%^%", which splits right after "a", whereas "100%" followed by it still splits
    // correctly. A listed key "a1,a2" would read back as two keys. 3000000000 is above 2147483647,
    // and 1e300 is above the largest float, about 3.4e38. The French suffix is accepted for
    // StringTemplate but not for CombKillTemplate.
    const Case cases[] = {
        {"SoundTemplate", R"({"rows": [{"key": "1001", "Clip": "a"}]})",
         "S.json: row '1001' column 'Clip': SoundTemplate has no such column"},
        {"SoundTemplate", R"({"rows": [{"key": "1001", "ClipPath": 3}]})",
         "S.json: row '1001' column 'ClipPath': expects a text"},
        {"MotorcycleTemplate", R"({"rows": [{"key": "m1", "stampSize": 1.5}]})",
         "S.json: row 'm1' column 'stampSize': expects an int"},
        {"MotorcycleTemplate", R"({"rows": [{"key": "m1", "stampSize": 3000000000}]})",
         "row 'm1' column 'stampSize': is outside the 32-bit int range"},
        {"MotorcycleTemplate", R"({"rows": [{"key": "m1", "capacityDuration": "1.5"}]})",
         "row 'm1' column 'capacityDuration': expects a number"},
        {"MotorcycleTemplate", R"({"rows": [{"key": "m1", "capacityDuration": 1e300}]})",
         "row 'm1' column 'capacityDuration': is outside the float range"},
        {"MotorcycleTemplate", R"({"rows": [{"key": "m1", "needHat": 1}]})",
         "row 'm1' column 'needHat': expects true or false"},
        {"MotorcycleTemplate", R"({"rows": [{"key": "m1", "type": "Motor"}]})",
         "S.json: row 'm1' column 'type': has no member 'Motor' in VehicleType"},
        {"MotorcycleTemplate", R"({"rows": [{"key": "m1", "type": 2}]})",
         "row 'm1' column 'type': expects a member name of VehicleType"},
        {"MotorcycleTemplate", R"({"rows": [{"key": "m1", "quality": 7}]})",
         "row 'm1' column 'quality': expects a key or a list of keys"},
        {"MotorcycleTemplate", R"({"rows": [{"key": "m1", "attribute": ["a1", 2]}]})",
         "row 'm1' column 'attribute': expects a key or a list of keys"},
        {"MotorcycleTemplate", R"({"rows": [{"key": "m1", "attribute": ["a1,a2"]}]})",
         "row 'm1' column 'attribute': key 'a1,a2' cannot be referenced"},
        {"SoundTemplate", R"({"rows": [{"key": "1"}, {"ClipPath": "a"}]})", "S.json: row 2: missing key"},
        {"SoundTemplate", R"({"rows": [{"key": ""}]})", "S.json: row 1: missing key"},
        {"SoundTemplate", R"({"rows": [{"key": 1001}]})", "S.json: row 1: the key is not a JSON string"},
        {"SoundTemplate", R"({"rows": [{"key": "1001"}, {"key": "1002"}, {"key": "1001"}]})",
         "S.json: row '1001': duplicate key"},
        {"SoundTemplate", R"({"rows": [{"key": "1001", "ClipPath": "a%^%b"}]})",
         "row '1001' column 'ClipPath': the text cannot be written in the table format"},
        {"SoundTemplate", R"({"rows": [{"key": "1001", "ClipPath": "a%^"}]})",
         "row '1001' column 'ClipPath': the text cannot be written in the table format"},
        {"StringTemplate", R"({"rows": [{"key": "@1", "text": "a%-%\nb"}]})",
         "row '@1' column 'text': the text cannot be written in the table format"},
        {"SoundTemplate", R"({"rows": [1]})", "S.json: row 1 is not an object"},
        {"SoundTemplate", R"({"rows": [{"key": "1"}],})", "S.json: [json.exception.parse_error"},
        {"SoundTemplate", R"([{"key": "1"}])", "S.json: expects an object with a \"rows\" array"},
        {"SoundTemplate", R"({"row": []})", "S.json: expects an object with a \"rows\" array"},
        {"SoundTemplate", R"({"rows": [], "notes": ""})", "S.json: unknown top-level member 'notes'"},
        {"SoundTemplates", R"({"rows": []})",
         "S.json: no table or language variant is named 'SoundTemplates'"},
        {"StringTemplate_Klingon", R"({"rows": []})",
         "no table or language variant is named 'StringTemplate_Klingon'"},
        {"CombKillTemplate_French", R"({"rows": []})",
         "no table or language variant is named 'CombKillTemplate_French'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto result = ConvertTableSource(c.resource, c.json, "S.json");
        EXPECT_FALSE(result.ok);
        // Matching a substring lets a case leave out the file name or stop before the JSON
        // library's own wording.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

}  // namespace
