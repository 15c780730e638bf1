// Every Chinese text of the tables (the user agreement and the privacy policy the settings open among
// them), broken at five widths as the panels break it: no line starts with a closing mark nor ends with an
// opening one. Each paragraph is laid out on its own, so every line but its last is one a break ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/utf8.h"

namespace {

std::string LineText(const engine::TextLine& line) {
    std::string text;
    for (const engine::TextRun& run : line.runs)
        text += run.span.text;
    return text;
}

TEST(TableLineBreaks, NoChineseLineStartsWithAClosingMarkNorEndsWithAnOpeningOne) {
    std::ifstream in(std::filesystem::path(MC_SOURCE_DIR) / "content/tables-src/StringTemplate_Chinese.json");
    ASSERT_TRUE(in) << "no Chinese text table";
    std::stringstream bytes;
    bytes << in.rdbuf();
    const nlohmann::json rows = nlohmann::json::parse(bytes.str())["rows"];
    ASSERT_GT(rows.size(), 100u);
    const std::u32string closing = U"，。、；：！？）》」』”", opening = U"（《「『“";
    engine::Font& font = engine::Fonts::Get().Find(engine::Fonts::kDefault);
    std::vector<std::string> faults;
    size_t broken = 0;
    for (const auto& row : rows) {
        const std::string text = row.value("text", "");
        for (float width : {150.f, 240.f, 330.f, 480.f, 640.f}) {
            engine::TextLayoutSettings settings;
            settings.fontSize = 30;
            settings.wrap = true;
            settings.wrapWidth = width;
            std::istringstream paragraphs(text);
            for (std::string paragraph; std::getline(paragraphs, paragraph);) {
                const engine::TextLayout layout = engine::LayoutText(paragraph, font, settings);
                for (size_t i = 0; i < layout.lines.size(); ++i) {
                    std::u32string line = engine::utf8::Decode(LineText(layout.lines[i]));
                    while (!line.empty() && (line.back() == U' ' || line.back() == U'\r'))
                        line.pop_back();
                    if (line.empty()) continue;
                    const bool wrapped = i + 1 < layout.lines.size();
                    broken += wrapped;
                    if ((i > 0 && closing.find(line.front()) != std::u32string::npos) ||
                        (wrapped && opening.find(line.back()) != std::u32string::npos))
                        faults.push_back(row.value("key", "?") + " at " + std::to_string(int(width)) + ": " +
                                         LineText(layout.lines[i]));
                }
            }
        }
    }
    EXPECT_GT(broken, 1000u) << "the widths break the texts";
    std::string listed;
    for (size_t i = 0; i < faults.size() && i < 20; ++i)
        listed += "\n  " + faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " lines open or close on the wrong mark:" << listed;
}

}  // namespace
