#pragma once
// Texts drawn through SDL2_ttf into textures, glyph by glyph where the text's own layout puts them, so
// what is drawn lines up with what the UI measured. One texture per text, kept until the text, its size
// on screen or its style change.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/rect_layout.h"

namespace engine {

class Font;
class Text;
class Texture;

struct RasterizedText {
    std::shared_ptr<Texture> texture;
    // Where the texture goes, in the text's rect space (its pivot at 0).
    Rect box;
    // The texture holds the span colours itself (rich text); otherwise it is white and takes the text's
    // colour.
    bool coloured = false;
};

class TextRasterizer {
public:
    TextRasterizer();
    ~TextRasterizer();

    // pixelsPerUnit: screen pixels per canvas unit. None (no texture) for an empty text.
    const RasterizedText& Rasterize(const Text& text, float pixelsPerUnit);
    // Forgets texts that are gone.
    void Sweep();
    size_t cachedCount() const { return cache_.size(); }

private:
    struct Glyph {
        int width = 0, height = 0;
        std::vector<uint8_t> coverage;
    };
    struct Key {
        std::string text, font;
        int size = 0, style = 0;
        bool rich = false;
        int alignment = 0, horizontal = 0, vertical = 0;
        float spacing = 0.f;
        Rect rect;
        float pixelsPerUnit = 0.f;
        Color rgb;
    };
    struct Entry {
        Weak<Text> text;
        Key key;
        RasterizedText result;
    };
    const Glyph* GlyphFor(Font& font, int face, int pixelSize, bool bold, char32_t cp);
    RasterizedText Draw(const Text& text, float pixelsPerUnit, bool coloured);

    std::unordered_map<const Text*, Entry> cache_;
    // By font file and face, so a font registered again under its name never shows old glyphs.
    std::map<std::tuple<std::string, int, int, bool, char32_t>, Glyph> glyphs_;
    RasterizedText empty_;
};

}  // namespace engine
