/*
 * Draws UI texts into textures, one cached result per text. Rasterize compares what the text
 * looked like last time with now and calls Draw only on a difference; Draw places the layout's
 * lines in a pixel buffer, taking glyph masks from GlyphFor, which caches them across texts.
 * Layout positions are in units with y up, and pixel rows run down. Sweep drops the results of
 * texts that are gone and keeps the glyph cache bounded.
 */
#include "engine/render/text_rasterizer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/resources/texture.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"

namespace engine {

namespace {
constexpr int kPad = 1;  // pixels around the text, so bilinear reads at its edge see transparency

// These characters draw no pixels but still move the pen; 0x3000 is the full-width space.
bool Blank(char32_t cp) {
    return cp == U' ' || cp == U'\t' || cp == U'\n' || cp == U'\r' || cp == 0x3000;
}
}  // namespace

TextRasterizer::TextRasterizer() = default;
TextRasterizer::~TextRasterizer() = default;

void TextRasterizer::Sweep() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (!it->second.text)
            it = cache_.erase(it);
        else
            ++it;
    }
    // Glyphs of every size ever drawn add up; a text that animates its size would grow this for ever.
    if (glyphs_.size() > 8192) glyphs_.clear();
}

// The result points into the glyph cache, so do not keep it across Sweep, which may empty that. A
// null means the face index is out of range; a glyph that could not be rendered comes back with no
// coverage.
const TextRasterizer::Glyph* TextRasterizer::GlyphFor(Font& font, int face, int pixelSize, bool bold,
                                                      char32_t cp) {
    if (face < 0 || size_t(face) >= font.faces().size()) return nullptr;
    const FontFace& f = font.faces()[size_t(face)];
    auto key = std::make_tuple(f.path + "#" + std::to_string(f.faceIndex), face, pixelSize, bold, cp);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    Glyph g;
    if (TTF_Font* h = font.Handle(face, pixelSize, bold)) {
        if (SDL_Surface* s = TTF_RenderGlyph32_Blended(h, Uint32(cp), SDL_Color{255, 255, 255, 255})) {
            if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0)) {
                g.width = rgba->w;
                g.height = rgba->h;
                g.coverage.resize(size_t(g.width) * size_t(g.height));
                SDL_LockSurface(rgba);
                for (int y = 0; y < g.height; ++y) {
                    // Rows are stepped by pitch because a surface may pad them beyond width * 4
                    // bytes.
                    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
                    for (int x = 0; x < g.width; ++x)
                        g.coverage[size_t(y * g.width + x)] = row[x * 4 + 3];
                }
                SDL_UnlockSurface(rgba);
                SDL_FreeSurface(rgba);
            }
            SDL_FreeSurface(s);
        }
    }
    // Failures are stored as well, as an empty glyph, so they are not tried again each time the
    // text is drawn.
    return &glyphs_.emplace(key, std::move(g)).first->second;
}

const RasterizedText& TextRasterizer::Rasterize(const Text& text, float pixelsPerUnit) {
    // Written as a negated comparison so that NaN is refused along with zero and negative scales;
    // infinity needs the second test.
    if (!(pixelsPerUnit > 0.f) || !std::isfinite(pixelsPerUnit)) return empty_;
    const RectTransform* rt = text.rectTransform();
    Rect r = rt ? rt->rect() : Rect();
    const TextLayout& layout = text.Layout();
    bool coloured = false;
    for (const TextLine& line : layout.lines)
        for (const TextRun& run : line.runs)
            coloured = coloured || run.span.colored;
    // Pixels that hold colours hold the text's own for its untagged runs, but never its alpha: fades
    // go through the vertex colour and draw nothing again.
    const Color& c = text.color();
    // A text without colour tags is drawn white and keyed as white, so changing its colour does
    // not draw it again.
    const Color rgb = coloured ? Color(c.r, c.g, c.b, 1.f) : Color::White();
    Entry& e = cache_[&text];
    // Compared field by field: this runs for every text every frame, mostly to find nothing changed.
    const Key& k = e.key;
    // The address alone does not prove it is the same text: a new one may be allocated where a
    // dead one stood, so the weak handle must match and still be alive.
    if (e.text.Is(&text) && e.text && k.text == text.text() && k.font == text.font &&
        k.size == text.fontSize() && k.style == int(text.fontStyle) && k.rich == text.richText &&
        k.alignment == int(text.alignment) && k.horizontal == int(text.horizontalOverflow) &&
        k.vertical == int(text.verticalOverflow) && k.spacing == text.lineSpacing && k.rect == r &&
        k.pixelsPerUnit == pixelsPerUnit && k.rgb == rgb)
        return e.result;
    e.text = Weak<Text>(const_cast<Text*>(&text));
    e.key = Key{text.text(),
                text.font,
                text.fontSize(),
                int(text.fontStyle),
                text.richText,
                int(text.alignment),
                int(text.horizontalOverflow),
                int(text.verticalOverflow),
                text.lineSpacing,
                r,
                pixelsPerUnit,
                rgb};
    // Empty results are cached like others, so a text with nothing to draw is not tried again
    // until its key changes.
    e.result = Draw(text, pixelsPerUnit, coloured);
    e.result.coloured = coloured;
    return e.result;
}

RasterizedText TextRasterizer::Draw(const Text& text, float s, bool coloured) {
    RasterizedText out;
    const TextLayout& layout = text.Layout();
    if (layout.lines.empty()) return out;
    const RectTransform* rt = text.rectTransform();
    Rect r = rt ? rt->rect() : Rect();
    Font& font = text.fontAsset();
    const bool bold = text.fontStyle == FontStyle::Bold;

    // Lines that do not fit a truncating rect are left out, the first one excepted.
    size_t count = layout.lines.size();
    // The origin is a line's bottom edge, with half a unit of slack: for a rect bottom at 10, a
    // line at 9.6 stays, while one at 9.4 ends the list.
    if (text.verticalOverflow == VerticalWrapMode::Truncate)
        for (size_t i = 1; i < layout.lines.size(); ++i)
            if (text.LineOrigin(i).y < r.y - 0.5f) {
                count = i;
                break;
            }
    // Starts inside out, so the first line sets all four sides.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = 0; i < count; ++i) {
        Vec2 o = text.LineOrigin(i);
        x0 = std::min(x0, o.x);
        y0 = std::min(y0, o.y);
        x1 = std::max(x1, o.x + layout.lines[i].width);
        y1 = std::max(y1, o.y + layout.lines[i].height);
    }
    if (!(x1 > x0) || !(y1 > y0)) return out;
    // Rounded up so that no part of a pixel is lost: 10.2 units at scale 2 is 20.4, so 21 pixels,
    // and 23 with the padding.
    const int w = int(std::ceil((x1 - x0) * s)) + kPad * 2;
    const int h = int(std::ceil((y1 - y0) * s)) + kPad * 2;
    // A text too big for the limit gives no texture at all rather than a cropped one.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return out;
    std::vector<float> rgba(size_t(w) * size_t(h) * 4, 0.f);

    int context = -1;  // as the layout measured it: over the whole text
    for (size_t i = 0; i < count; ++i) {
        const TextLine& line = layout.lines[i];
        Vec2 o = text.LineOrigin(i);
        // Taken over all runs, so that runs of different sizes on a line share one baseline.
        float ascent = 0.f;
        int biggest = 0;
        for (const TextRun& run : line.runs) {
            ascent = std::max(ascent, font.Ascent(run.span.size));
            biggest = std::max(biggest, run.span.size);
        }
        // A line in a face whose line box is taller than the first face's (the Arabic one) is as tall as
        // that box: the first face's box goes in its middle, or the letters sit high in the line.
        const float centring = std::max(0.f, (line.height - font.LineHeight(biggest)) * 0.5f);
        // Raster rows run down from the top of the box.
        const float baseline = (y1 - (o.y + line.height)) * s + (ascent + centring) * s + float(kPad);
        for (const TextRun& run : line.runs) {
            // At least 1, since a small text at a small scale would round to a font size of 0.
            const int pixelSize = std::max(1, int(std::lround(float(run.span.size) * s)));
            Color col = run.span.colored ? run.span.color : text.color();
            // The text's own alpha is left out here, but a tag's alpha is kept in the pixels.
            if (!run.span.colored) col.a = 1.f;
            if (!coloured) col = Color::White();
            float pen = o.x + run.x;
            char32_t prev = 0;
            for (char32_t cp : utf8::Decode(run.span.text)) {
                // Measured at the layout's size, not the pixel size, so the letters keep the
                // spacing the layout used at any scale. It needs the previous character and the
                // context from before this one, so both are updated after it.
                float advance = font.Advance(cp, prev, run.span.size, run.span.bold || bold, context);
                prev = cp;
                const int face = font.FaceFor(cp, context);
                context = Font::ContextAfter(cp, face, context);
                if (!Blank(cp)) {
                    const Glyph* g = GlyphFor(font, face, pixelSize, run.span.bold || bold, cp);
                    TTF_Font* handle =
                        face >= 0 ? font.Handle(face, pixelSize, run.span.bold || bold) : nullptr;
                    if (g && handle && !g->coverage.empty()) {
                        // The pen stays in units and each glyph is rounded by itself, so rounding
                        // errors do not add up along the line. A pen 3.3 units in at scale 2 gives
                        // 6.6, so 7, plus 1 for the padding.
                        int gx = int(std::lround((pen - x0) * s)) + kPad;
                        // The glyph's top row lies the font's ascent above the baseline.
                        int gy = int(std::lround(baseline)) - TTF_FontAscent(handle);
                        for (int y = 0; y < g->height; ++y) {
                            int ty = gy + y;
                            if (ty < 0 || ty >= h) continue;
                            for (int x = 0; x < g->width; ++x) {
                                int tx = gx + x;
                                if (tx < 0 || tx >= w) continue;
                                // The glyph itself is only a mask; its colour comes from the run,
                                // so one cached glyph serves every colour.
                                float a = g->coverage[size_t(y * g->width + x)] / 255.f * col.a;
                                if (a <= 0.f) continue;
                                float* d = &rgba[(size_t(ty) * size_t(w) + size_t(tx)) * 4];
                                // Glyphs that overlap (kerned pairs) blend, the later one on top.
                                float keep = 1.f - a;
                                d[0] = col.r * a + d[0] * keep;
                                d[1] = col.g * a + d[1] * keep;
                                d[2] = col.b * a + d[2] * keep;
                                d[3] = a + d[3] * keep;
                            }
                        }
                    }
                }
                pen += advance;
            }
        }
    }
    // Stored straight (not premultiplied), as every texture is.
    std::vector<uint8_t> bytes(rgba.size());
    // The buffer holds colour already multiplied by alpha, so it is divided out again. Pure red at
    // half coverage is 0.5 red with 0.5 alpha here, and is stored as 255 and 128. Empty pixels
    // skip the division by zero.
    for (size_t p = 0; p < rgba.size(); p += 4) {
        float a = rgba[p + 3];
        for (int ch = 0; ch < 3; ++ch) {
            float v = a > 0.f ? rgba[p + size_t(ch)] / a : 0.f;
            bytes[p + size_t(ch)] = uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
        }
        bytes[p + 3] = uint8_t(std::lround(std::clamp(a, 0.f, 1.f) * 255.f));
    }
    out.texture = std::make_shared<Texture>(w, h, std::move(bytes));
    out.texture->wrapMode = TextureWrapMode::Clamp;
    const float pad = float(kPad) / s;
    // Sized from the whole pixels, not the text, so one texel covers exactly 1 / s units. The text
    // stays fixed at the top left and the rounding surplus falls to the right and bottom: 23
    // pixels at scale 2 are 11.5 units, which for 10.2 of text leaves 0.5 on the left and 0.8 on
    // the right.
    out.box = Rect(x0 - pad, y1 + pad - float(h) / s, float(w) / s, float(h) / s);
    return out;
}

}  // namespace engine
