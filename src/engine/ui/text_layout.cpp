#include "engine/ui/text_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/ui/font.h"
#include "engine/ui/utf8.h"

namespace engine {

namespace {

bool ParseHexColor(std::string_view v, Color& out) {
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    unsigned parts[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < v.size(); ++i) {
        auto r = std::from_chars(v.data() + 1 + i * 2, v.data() + 3 + i * 2, parts[i], 16);
        if (r.ec != std::errc() || r.ptr != v.data() + 3 + i * 2) return false;
    }
    out = Color(parts[0] / 255.f, parts[1] / 255.f, parts[2] / 255.f, parts[3] / 255.f);
    return true;
}

struct Style {
    int size;
    Color color;
    bool bold;
    bool colored;
};

// Characters a line may break before or after, as in Chinese text without spaces.
bool IsIdeographic(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Arabic letters, plain or in their presentation forms.
bool IsRightToLeft(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool IsStrongLeftToRight(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0x00C0 && c < 0x0600) ||
           IsIdeographic(c);
}

// A shaped right-to-left paragraph comes in display order, so its first letter is its rightmost strong one.
template <typename Glyphs>
bool RightToLeftParagraph(const Glyphs& glyphs, size_t begin, size_t end) {
    for (size_t i = end; i-- > begin;) {
        if (IsRightToLeft(glyphs[i].cp)) return true;
        if (IsStrongLeftToRight(glyphs[i].cp)) return false;
    }
    return false;
}

}  // namespace

std::vector<TextSpan> ParseRichText(std::string_view text, int size, Color color, bool bold, bool richText) {
    std::vector<TextSpan> spans;
    if (!richText) {
        spans.push_back(TextSpan{std::string(text), size, color, bold});
        return spans;
    }
    std::vector<int> sizes;
    std::vector<Color> colors;
    int bolds = 0;
    std::string current;
    auto style = [&] {
        return Style{sizes.empty() ? size : sizes.back(), colors.empty() ? color : colors.back(),
                     bold || bolds > 0, !colors.empty()};
    };
    Style open = style();
    auto flush = [&] {
        if (!current.empty())
            spans.push_back(TextSpan{std::move(current), open.size, open.color, open.bold, open.colored});
        current.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "b") {
                    ++bolds;
                } else if (tag == "/b" && bolds > 0) {
                    --bolds;
                } else if (tag.substr(0, 5) == "size=") {
                    int v = 0;
                    std::string_view num = tag.substr(5);
                    auto r = std::from_chars(num.data(), num.data() + num.size(), v);
                    known = r.ec == std::errc() && r.ptr == num.data() + num.size() && v > 0;
                    if (known) sizes.push_back(v);
                } else if (tag == "/size" && !sizes.empty()) {
                    sizes.pop_back();
                } else if (tag.substr(0, 6) == "color=") {
                    Color c;
                    known = ParseHexColor(tag.substr(6), c);
                    if (known) colors.push_back(c);
                } else if (tag == "/color" && !colors.empty()) {
                    colors.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    Style next = style();
                    if (next.size != open.size || !(next.color == open.color) || next.bold != open.bold ||
                        next.colored != open.colored) {
                        flush();
                        open = next;
                    }
                    i = close + 1;
                    continue;
                }
            }
        }
        current.push_back(text[i]);
        ++i;
    }
    flush();
    return spans;
}

TextLayout LayoutText(std::string_view text, Font& font, const TextLayoutSettings& s) {
    struct Glyph {
        char32_t cp;
        size_t span;
        float advance;
        int face;
    };
    TextLayout layout;
    std::vector<TextSpan> spans = ParseRichText(text, s.fontSize, s.color, s.bold, s.richText);
    std::vector<Glyph> glyphs;
    char32_t prev = 0;
    int context = -1;
    for (size_t si = 0; si < spans.size(); ++si)
        for (char32_t cp : utf8::Decode(spans[si].text)) {
            if (cp == U'\r') continue;
            float adv = cp == U'\n' ? 0.f : font.Advance(cp, prev, spans[si].size, spans[si].bold, context);
            const int face = font.FaceFor(cp, context);
            glyphs.push_back(Glyph{cp, si, adv, face});
            context = Font::ContextAfter(cp, face, context);
            prev = cp == U'\n' ? 0 : cp;
        }
    if (glyphs.empty()) return layout;

    const bool wrap = s.wrap && s.wrapWidth > 0.f;
    std::vector<std::pair<size_t, size_t>> ranges;  // [begin, end) of each line
    auto advances = [&](size_t from, size_t to) {
        float w = 0.f;
        for (size_t k = from; k < to; ++k)
            w += glyphs[k].advance;
        return w;
    };
    // Left to right: lines fill from the paragraph's start.
    auto breakForward = [&](size_t begin, size_t end) {
        size_t lineStart = begin;
        float width = 0.f;
        size_t lastBreak = SIZE_MAX;  // where the next line may start
        for (size_t i = begin; i < end; ++i) {
            const Glyph& g = glyphs[i];
            if (wrap && i > lineStart && g.cp != U' ' && width + g.advance > s.wrapWidth) {
                // Back to the last space or ideograph; a word longer than the line breaks where it overflows.
                size_t at =
                    (IsIdeographic(g.cp) || lastBreak == SIZE_MAX || lastBreak <= lineStart) ? i : lastBreak;
                ranges.emplace_back(lineStart, at);
                lineStart = at;
                while (lineStart < i && glyphs[lineStart].cp == U' ')
                    ++lineStart;
                width = advances(lineStart, i);
                lastBreak = SIZE_MAX;
            }
            width += g.advance;
            if (g.cp == U' ' || IsIdeographic(g.cp)) lastBreak = i + 1;
        }
        ranges.emplace_back(lineStart, end);
    };
    // Right to left, the text already in display order: the paragraph reads from its right end, so its
    // first line is the rightmost stretch that fits and later lines take what lies to the left of it.
    auto breakBackward = [&](size_t begin, size_t end) {
        size_t lineEnd = end;
        float width = 0.f;
        size_t lastBreak = SIZE_MAX;  // where the current line may begin
        for (size_t i = end; i-- > begin;) {
            const Glyph& g = glyphs[i];
            if (wrap && i + 1 < lineEnd && g.cp != U' ' && width + g.advance > s.wrapWidth) {
                size_t at = (IsIdeographic(g.cp) || lastBreak == SIZE_MAX || lastBreak >= lineEnd)
                                ? i + 1
                                : lastBreak;
                ranges.emplace_back(at, lineEnd);
                lineEnd = at;
                while (lineEnd > i + 1 && glyphs[lineEnd - 1].cp == U' ')
                    --lineEnd;
                width = advances(i + 1, lineEnd);
                lastBreak = SIZE_MAX;
            }
            width += g.advance;
            if (g.cp == U' ')
                lastBreak = i + 1;
            else if (IsIdeographic(g.cp))
                lastBreak = i;
        }
        ranges.emplace_back(begin, lineEnd);
    };
    for (size_t begin = 0; begin <= glyphs.size();) {
        size_t end = begin;
        while (end < glyphs.size() && glyphs[end].cp != U'\n')
            ++end;
        if (RightToLeftParagraph(glyphs, begin, end))
            breakBackward(begin, end);
        else
            breakForward(begin, end);
        begin = end + 1;
    }

    const float spacing = std::isfinite(s.lineSpacing) && s.lineSpacing > 0.f ? s.lineSpacing : 1.f;
    for (auto [begin, end] : ranges) {
        TextLine line;
        size_t visibleEnd = end;
        // Spaces at the end of a wrapped line take no room.
        if (wrap)
            while (visibleEnd > begin && glyphs[visibleEnd - 1].cp == U' ')
                --visibleEnd;
        std::vector<int> faces;
        int biggest = begin < glyphs.size() ? spans[glyphs[begin].span].size : s.fontSize;
        float x = 0.f;
        for (size_t i = begin; i < end; ++i) {
            const Glyph& g = glyphs[i];
            const TextSpan& sp = spans[g.span];
            if (line.runs.empty() || line.runs.back().span.size != sp.size ||
                !(line.runs.back().span.color == sp.color) || line.runs.back().span.bold != sp.bold ||
                line.runs.back().span.colored != sp.colored)
                line.runs.push_back(TextRun{TextSpan{"", sp.size, sp.color, sp.bold, sp.colored}, x, 0.f});
            utf8::Append(line.runs.back().span.text, g.cp);
            float adv = i < visibleEnd ? g.advance : 0.f;
            line.runs.back().width += adv;
            x += adv;
            if (std::find(faces.begin(), faces.end(), g.face) == faces.end()) faces.push_back(g.face);
            biggest = std::max(biggest, sp.size);
        }
        line.width = x;
        line.height = font.LineHeight(biggest, faces);
        layout.width = std::max(layout.width, line.width);
        layout.height += line.height * spacing;
        layout.lines.push_back(std::move(line));
    }
    return layout;
}

}  // namespace engine
