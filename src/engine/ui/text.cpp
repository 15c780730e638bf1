/*
 * Measures a label and places its lines, laying the text out again only when the stored key no
 * longer matches. Measure keeps two results: slot 0 unwrapped, for preferredWidth, and slot 1
 * fitted to the rect, for preferredHeight, Layout and LineOrigin. The returned reference points
 * into that cache, so a later measurement of the same slot may overwrite it.
 */
#include "engine/ui/text.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Text::SetFontSize(int size) {
    int clamped = std::clamp(size, 1, 512);
    if (clamped != size)
        LOG_WARN("ui") << "text '" << (node() ? name() : std::string("?")) << "': font size " << size
                       << " set to " << clamped;
    fontSize_ = clamped;
}

Font& Text::fontAsset() const {
    return Fonts::Get().Find(font);
}

const TextLayout& Text::Measure(bool wrapAtRect) const {
    int slot = wrapAtRect ? 1 : 0;
    float width = 0.f;
    bool wrap = false;
    if (wrapAtRect && horizontalOverflow == HorizontalWrapMode::Wrap) {
        const RectTransform* rt = rectTransform();
        // A panel made this frame asks for its text's height before any layout pass has run.
        if (rt && rt->layoutStale() && isActiveAndEnabled() && canvas())
            if (UiSystem* ui = UiSystem::Of(engine())) ui->UpdateLayout();
        width = rt ? rt->rect().width : 0.f;
        // With no rect, or one without width, the text is laid out unwrapped.
        wrap = width > 0.f;
    }
    // Compared in place: texts ask for their layout every frame, and copying the strings to compare
    // costs more than the rest.
    const Key& k = key_[slot];
    const bool bold = fontStyle == FontStyle::Bold;
    // Most of these inputs are public fields written without any call here, so this comparison is
    // what notices a change.
    if (cached_[slot] && k.text == text_ && k.font == font && k.size == fontSize_ && k.bold == bold &&
        k.rich == richText && k.wrap == wrap && k.width == width && k.spacing == lineSpacing)
        return cache_[slot];
    Key key{text_, font, fontSize_, bold, richText, wrap, width, lineSpacing};
    TextLayoutSettings s;
    s.fontSize = fontSize_;
    s.color = color();
    s.bold = key.bold;
    s.richText = richText;
    s.wrap = wrap;
    s.wrapWidth = width;
    s.lineSpacing = lineSpacing;
    cache_[slot] = LayoutText(text_, fontAsset(), s);
    key_[slot] = std::move(key);
    cached_[slot] = true;
    return cache_[slot];
}

float Text::preferredWidth() const {
    return Measure(false).width;
}
float Text::preferredHeight() const {
    return Measure(true).height;
}
const TextLayout& Text::Layout() const {
    return Measure(true);
}

Vec2 Text::LineOrigin(size_t line) const {
    const TextLayout& l = Layout();
    const RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect();
    // A line that does not exist, as in an empty text, gets the rect's min corner.
    if (line >= l.lines.size()) return r.min();
    float above = 0.f;
    for (size_t i = 0; i < line; ++i)
        above += l.lines[i].height * lineSpacing;
    // Alignment shares out the spare height: with yMax 50, height 100 and two lines of 20 at
    // spacing 1, middle gives top 50 - 60 * 0.5 = 20, and the lines get y 0 and -20.
    float top = r.yMax() - (r.height - l.height) * AnchorFromTop(alignment);
    float x = r.x + (r.width - l.lines[line].width) * AnchorX(alignment);
    return Vec2(x, top - above - l.lines[line].height);
}

}  // namespace engine
