#pragma once
// Breaks a text into lines and measures them with a font. Rich text knows the tags the game writes:
// "<size=32>...</size>", "<color=#RRGGBB>...</color>" (or #RRGGBBAA) and "<b>...</b>"; a tag that is
// not one of them, or is malformed, or closes nothing, is shown as it is.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mathx.h"

namespace engine {

class Font;

struct TextSpan {
    std::string text;  // UTF-8, tags removed
    int size = 14;
    Color color;  // the text's own colour unless colored
    bool bold = false;
    bool colored = false;  // inside a colour tag
};

// Splits text into spans of one style each; without rich text the whole text is one span.
std::vector<TextSpan> ParseRichText(std::string_view text, int size, Color color, bool bold, bool richText);

struct TextLayoutSettings {
    int fontSize = 14;
    Color color;
    bool bold = false;
    bool richText = true;
    bool wrap = false;
    float wrapWidth = 0.f;  // used when wrap is on and it is above 0
    float lineSpacing = 1.f;
};

struct TextRun {
    TextSpan span;
    float x = 0.f;  // from the line's left edge
    float width = 0.f;
};

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0.f;
    float height = 0.f;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float width = 0.f;   // the widest line
    float height = 0.f;  // the lines' heights, times the line spacing
};

TextLayout LayoutText(std::string_view text, Font& font, const TextLayoutSettings& settings);

}  // namespace engine
