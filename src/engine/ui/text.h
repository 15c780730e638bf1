#pragma once
// A text label: font, size, style, colour, alignment in its rect, wrapping and rich text. Its preferred
// size is measured with the real font: the width of its longest line unwrapped, and the height of all
// its lines wrapped at its rect's width when wrapping is on.
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/text_layout.h"

namespace engine {

enum class FontStyle { Normal, Bold };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Font;

class Text : public Graphic {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    // A font registered with Fonts; empty for the default one.
    std::string font;
    int fontSize() const { return fontSize_; }
    // Clamped to 1..512, with a log line when it had to be.
    void SetFontSize(int size);
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool richText = true;
    float lineSpacing = 1.f;

    float preferredWidth() const;
    float preferredHeight() const;
    // Lines as they fit the rect now, for drawing.
    const TextLayout& Layout() const;
    // Where a line of the layout starts in the rect's space (its pivot at 0), by the alignment.
    Vec2 LineOrigin(size_t line) const;
    Font& fontAsset() const;

private:
    struct Key {
        std::string text, font;
        int size;
        bool bold, rich, wrap;
        float width, spacing;
        bool operator==(const Key&) const = default;
    };
    const TextLayout& Measure(bool wrapAtRect) const;

    std::string text_;
    int fontSize_ = 14;
    mutable Key key_[2];
    mutable TextLayout cache_[2];
    mutable bool cached_[2] = {false, false};
};

}  // namespace engine
