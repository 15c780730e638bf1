#include "engine/ui/text_layout.h"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

#include "engine/core/log.h"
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

// Characters a line may break before or after, as in Chinese text without spaces: the rule lines fall
// back on when the line breaker cannot be had.
bool IsIdeographic(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Where the reorderer ends a paragraph: '\n', and U+2029, U+0085 and U+001C-001E as well. A line that
// crossed one could not be reordered.
bool EndsParagraph(char32_t c) {
    return u_charDirection(UChar32(c)) == U_BLOCK_SEPARATOR;
}

bool IsBidiControl(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_BIDI_CONTROL);
}

bool StartsRightToLeft(char32_t c) {
    const UCharDirection d = u_charDirection(UChar32(c));
    return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC || d == U_RIGHT_TO_LEFT_EMBEDDING ||
           d == U_RIGHT_TO_LEFT_OVERRIDE || d == U_RIGHT_TO_LEFT_ISOLATE;
}

// The line breaker (UAX #14) and the two reorderers, opened once a thread: opening reads their data anew.
struct Icu {
    UBreakIterator* lines = nullptr;
    UBiDi* paragraph = nullptr;
    UBiDi* line = nullptr;
    Icu() {
        UErrorCode status = U_ZERO_ERROR;
        lines = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            LOG_ERROR("text") << "no line breaker (" << u_errorName(status)
                              << "): lines break at spaces and between ideographs";
            if (lines) ubrk_close(lines);
            lines = nullptr;
        }
        paragraph = ubidi_open();
        line = ubidi_open();
        if (!paragraph || !line)
            LOG_ERROR("text") << "no bidi reorderer: right-to-left lines keep their order";
    }
    ~Icu() {
        if (lines) ubrk_close(lines);
        if (line) ubidi_close(line);
        if (paragraph) ubidi_close(paragraph);
    }
    Icu(const Icu&) = delete;
    Icu& operator=(const Icu&) = delete;
};

Icu& IcuOfThread() {
    thread_local Icu icu;
    return icu;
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
        int context;            // the face context it was measured in
        bool squeezed = false;  // blanks narrowed for the word after them
    };
    TextLayout layout;
    std::vector<TextSpan> spans = ParseRichText(text, s.fontSize, s.color, s.bold, s.richText);
    std::vector<Glyph> glyphs;
    char32_t prev = 0;
    int context = -1;
    for (size_t si = 0; si < spans.size(); ++si)
        for (char32_t cp : utf8::Decode(spans[si].text)) {
            if (cp == U'\r') continue;
            // Direction marks only steer the reordering.
            const bool last = EndsParagraph(cp);
            const bool mark = last || IsBidiControl(cp);
            float adv = mark ? 0.f : font.Advance(cp, prev, spans[si].size, spans[si].bold, context);
            const int face = font.FaceFor(cp, context);
            glyphs.push_back(Glyph{cp, si, adv, face, context, false});
            if (!last) context = Font::ContextAfter(cp, face, context);
            prev = last ? 0 : cp;
        }
    if (glyphs.empty()) return layout;

    Icu& icu = IcuOfThread();
    const bool wrap = s.wrap && s.wrapWidth > 0.f;
    struct Range {
        size_t begin, end;          // logical, [begin, end)
        std::vector<size_t> order;  // the glyphs left to right; empty when that is logical order
        std::vector<bool> mirrored;
    };
    std::vector<Range> ranges;
    auto advances = [&](size_t from, size_t to) {
        float w = 0.f;
        for (size_t k = from; k < to; ++k)
            w += glyphs[k].advance;
        return w;
    };
    std::vector<UChar> units;
    std::vector<size_t> unitAt;   // each glyph's first UTF-16 unit, from the paragraph's start
    std::vector<size_t> glyphOf;  // each unit's glyph
    std::vector<bool> mayStart;   // a line may start at this glyph
    for (size_t begin = 0; begin <= glyphs.size();) {
        size_t end = begin;
        while (end < glyphs.size() && !EndsParagraph(glyphs[end].cp))
            ++end;
        const size_t count = end - begin;
        units.clear();
        unitAt.assign(count + 1, 0);
        glyphOf.clear();
        bool rightToLeft = false;
        for (size_t k = begin; k < end; ++k) {
            unitAt[k - begin] = units.size();
            const UChar32 c = glyphs[k].cp <= 0x10FFFF ? UChar32(glyphs[k].cp) : 0xFFFD;
            if (U_IS_BMP(c)) {
                units.push_back(UChar(c));
            } else {
                units.push_back(U16_LEAD(c));
                units.push_back(U16_TRAIL(c));
            }
            glyphOf.resize(units.size(), k);
            rightToLeft = rightToLeft || StartsRightToLeft(glyphs[k].cp);
        }
        unitAt[count] = units.size();
        const int32_t length = int32_t(units.size());

        // Where lines may break, by the Unicode rules: never before a closing mark like "，" or "）", never
        // after an opening one like "（", between ideographs and after spaces otherwise.
        mayStart.assign(count + 1, false);
        UErrorCode status = U_ZERO_ERROR;
        if (wrap && icu.lines && length > 0) ubrk_setText(icu.lines, units.data(), length, &status);
        if (wrap && icu.lines && length > 0 && U_SUCCESS(status)) {
            for (int32_t b = ubrk_next(icu.lines); b != UBRK_DONE && b < length; b = ubrk_next(icu.lines))
                mayStart[glyphOf[size_t(b)] - begin] = true;
        } else if (wrap) {
            for (size_t k = begin; k + 1 < end; ++k)
                mayStart[k + 1 - begin] =
                    glyphs[k].cp == U' ' || IsIdeographic(glyphs[k].cp) || IsIdeographic(glyphs[k + 1].cp);
        }

        // Blanks that open a paragraph give way to the word after them: a heading set off by blanks (the
        // age notice's) stays whole on its line in a box narrower than the blanks were counted for.
        size_t word = begin;
        while (wrap && word < end && glyphs[word].cp == U' ')
            ++word;
        if (word > begin && word < end) {
            size_t wordEnd = word + 1;
            while (wordEnd < end && !(mayStart[wordEnd - begin] && glyphs[wordEnd - 1].cp == U' '))
                ++wordEnd;
            while (glyphs[wordEnd - 1].cp == U' ')
                --wordEnd;
            const float blanks = advances(begin, word), room = s.wrapWidth - advances(word, wordEnd);
            if (room >= 0.f && blanks > room) {
                const float scale = std::max(0.f, room - 0.01f) / blanks;
                for (size_t k = begin; k < word; ++k) {
                    glyphs[k].advance *= scale;
                    glyphs[k].squeezed = true;
                }
            }
        }

        // Lines fill in reading order; a space never pushes a line over, and a word longer than the line
        // breaks where it overflows.
        const size_t first = ranges.size();
        size_t lineStart = begin;
        float width = 0.f;
        size_t lastBreak = SIZE_MAX;  // where the next line may start
        for (size_t i = begin; i < end; ++i) {
            const Glyph& g = glyphs[i];
            if (wrap && i > lineStart && g.cp != U' ' && width + g.advance > s.wrapWidth) {
                const size_t at = lastBreak == SIZE_MAX ? i : lastBreak;
                ranges.push_back(Range{lineStart, at, {}, {}});
                lineStart = at;
                while (lineStart < i && glyphs[lineStart].cp == U' ')
                    ++lineStart;
                width = advances(lineStart, i);
                lastBreak = SIZE_MAX;
                for (size_t k = lineStart + 1; k <= i; ++k)
                    if (mayStart[k - begin]) lastBreak = k;
            }
            width += g.advance;
            if (mayStart[i + 1 - begin]) lastBreak = i + 1;
        }
        ranges.push_back(Range{lineStart, end, {}, {}});

        // Broken in logical order, each line is then laid out left to right on its own: a run of the other
        // direction cut by the break keeps its words in order on both lines.
        status = U_ZERO_ERROR;
        if (rightToLeft && icu.paragraph && icu.line)
            ubidi_setPara(icu.paragraph, units.data(), length, UBIDI_DEFAULT_LTR, nullptr, &status);
        if (rightToLeft && icu.paragraph && icu.line && U_SUCCESS(status) &&
            ubidi_getDirection(icu.paragraph) != UBIDI_LTR) {
            std::vector<int32_t> map;
            for (size_t r = first; r < ranges.size(); ++r) {
                Range& range = ranges[r];
                const int32_t from = int32_t(unitAt[range.begin - begin]);
                const int32_t to = int32_t(unitAt[range.end - begin]);
                if (to <= from) continue;
                status = U_ZERO_ERROR;
                ubidi_setLine(icu.paragraph, from, to, icu.line, &status);
                map.resize(size_t(to - from));
                if (U_SUCCESS(status)) ubidi_getVisualMap(icu.line, map.data(), &status);
                if (U_FAILURE(status)) {
                    // Said once: it would be said again for every line of every text.
                    static std::atomic<bool> said{false};
                    if (!said.exchange(true))
                        LOG_ERROR("text") << "a right-to-left line cannot be reordered ("
                                          << u_errorName(status) << "): left in logical order";
                    continue;
                }
                for (int32_t unit : map) {
                    const size_t k = glyphOf[size_t(from + unit)];
                    if (!range.order.empty() && range.order.back() == k) continue;  // a surrogate pair
                    if (IsBidiControl(glyphs[k].cp)) continue;
                    range.order.push_back(k);
                    range.mirrored.push_back((ubidi_getLevelAt(icu.line, unit) & 1) != 0);
                }
            }
        }
        begin = end + 1;
    }

    const float spacing = std::isfinite(s.lineSpacing) && s.lineSpacing > 0.f ? s.lineSpacing : 1.f;
    std::vector<size_t> identity;
    for (const Range& range : ranges) {
        const size_t begin = range.begin, end = range.end;
        TextLine line;
        size_t visibleEnd = end;
        // Spaces at the end of a wrapped line take no room.
        if (wrap)
            while (visibleEnd > begin && glyphs[visibleEnd - 1].cp == U' ')
                --visibleEnd;
        const bool reordered = !range.order.empty();
        if (!reordered) {
            identity.resize(end - begin);
            for (size_t k = begin; k < end; ++k)
                identity[k - begin] = k;
        }
        const std::vector<size_t>& order = reordered ? range.order : identity;
        std::vector<int> faces;
        int biggest = begin < glyphs.size() ? spans[glyphs[begin].span].size : s.fontSize;
        float x = 0.f;
        char32_t left = 0;
        bool squeezed = false;
        for (size_t v = 0; v < order.size(); ++v) {
            const size_t i = order[v];
            const Glyph& g = glyphs[i];
            if (IsBidiControl(g.cp)) continue;
            // The spaces a wrapped line hangs come first once it is reordered: drawn, they would push the
            // line right by their width, past its box.
            if (reordered && i >= visibleEnd) continue;
            const TextSpan& sp = spans[g.span];
            // Narrowed blanks are a run of their own: what is drawn after them starts where they end.
            if (line.runs.empty() || g.squeezed != squeezed || line.runs.back().span.size != sp.size ||
                !(line.runs.back().span.color == sp.color) || line.runs.back().span.bold != sp.bold ||
                line.runs.back().span.colored != sp.colored) {
                line.runs.push_back(TextRun{TextSpan{"", sp.size, sp.color, sp.bold, sp.colored}, x, 0.f});
                left = 0;
            }
            squeezed = g.squeezed;
            char32_t cp = g.cp;
            float adv = g.advance;
            int face = g.face;
            if (reordered && !g.squeezed) {
                // Measured again as drawn: mirrored brackets, kerned with the glyph to the left.
                if (range.mirrored[v]) cp = char32_t(u_charMirror(UChar32(cp)));
                adv = font.Advance(cp, left, sp.size, sp.bold, g.context);
                face = font.FaceFor(cp, g.context);
            }
            left = cp;
            utf8::Append(line.runs.back().span.text, cp);
            if (i >= visibleEnd) adv = 0.f;
            line.runs.back().width += adv;
            x += adv;
            if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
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
