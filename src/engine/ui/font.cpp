#include "engine/ui/font.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cerrno>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr int kMinSize = 1;
constexpr int kMaxSize = 512;
// The size every face is asked at whether it has a glyph: its handle stays open.
constexpr int kLookupSize = 16;

bool InitTtf() {
    static bool ok = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        LOG_ERROR("font") << "text library did not start: " << TTF_GetError();
        return false;
    }();
    return ok;
}

int ClampSize(int size) {
    return std::clamp(size, kMinSize, kMaxSize);
}

}  // namespace

Font::Font(std::string name, std::vector<FontFace> faces)
    : name_(std::move(name)),
      faces_(std::move(faces)),
      broken_(faces_.size(), false),
      opened_(faces_.size(), false),
      failed_(faces_.size(), false) {}

Font::~Font() {
    // The text library stays up for the whole run, so closing late is safe.
    for (auto& [key, open] : open_)
        TTF_CloseFont(open.handle);
}

_TTF_Font* Font::Handle(int face, int size, bool bold) {
    if (face < 0 || face >= int(faces_.size()) || broken_[size_t(face)] || !InitTtf()) return nullptr;
    size = ClampSize(size);
    auto key = std::make_tuple(face, size, bold);
    if (auto it = open_.find(key); it != open_.end()) {
        it->second.lastUse = ++uses_;
        return it->second.handle;
    }
    const bool lookup = size == kLookupSize && !bold;
    if (!lookup && open_.size() >= faces_.size() + kOpenHandles) CloseLeastUsed(false);
    TTF_Font* h = Open(face, size, bold);
    // Our own handles may be what used the files or memory up.
    if (!h && !broken_[size_t(face)] && CloseLeastUsed(true) > 0) h = Open(face, size, bold);
    if (h) {
        failed_[size_t(face)] = false;
        open_[key] = OpenHandle{h, ++uses_};
        return h;
    }
    const FontFace& f = faces_[size_t(face)];
    if (broken_[size_t(face)] || !failed_[size_t(face)])
        LOG_ERROR("font") << "font '" << name_ << "': cannot open '" << f.path << "' face " << f.faceIndex
                          << ": " << TTF_GetError()
                          << (broken_[size_t(face)] ? "; skipped" : "; tried again later");
    failed_[size_t(face)] = true;
    return nullptr;
}

_TTF_Font* Font::Open(int face, int size, bool bold) {
    const FontFace& f = faces_[size_t(face)];
    errno = 0;
    TTF_Font* h = TTF_OpenFontIndex(f.path.c_str(), size, f.faceIndex);
    const int error = errno;
    if (h) {
        if (bold) TTF_SetFontStyle(h, TTF_STYLE_BOLD);
        opened_[size_t(face)] = true;
        return h;
    }
    // Out of files or memory, the face opens again once some are given back; a file that never opened
    // for another reason is missing or no font.
    if (!opened_[size_t(face)] && error != EMFILE && error != ENFILE && error != ENOMEM)
        broken_[size_t(face)] = true;
    return nullptr;
}

size_t Font::CloseLeastUsed(bool all) {
    const size_t before = open_.size();
    auto victim = open_.end();
    for (auto it = open_.begin(); it != open_.end();) {
        const bool lookup = std::get<1>(it->first) == kLookupSize && !std::get<2>(it->first);
        if (lookup) {
            ++it;
        } else if (all) {
            TTF_CloseFont(it->second.handle);
            it = open_.erase(it);
        } else {
            if (victim == open_.end() || it->second.lastUse < victim->second.lastUse) victim = it;
            ++it;
        }
    }
    if (victim != open_.end()) {
        TTF_CloseFont(victim->second.handle);
        open_.erase(victim);
    }
    return before - open_.size();
}

size_t Font::usableFaceCount() const {
    size_t n = 0;
    for (size_t i = 0; i < faces_.size(); ++i)
        if (!broken_[i] && const_cast<Font*>(this)->Handle(int(i), kLookupSize, false)) ++n;
    return n;
}

bool Font::SharedPunctuation(char32_t cp) {
    // Marks both Latin and Chinese text use, drawn differently by each: the CJK face centres the ellipsis
    // and the middle dot where the Latin one sets them on the baseline.
    return cp == U'\u00B7' || (cp >= U'\u2010' && cp <= U'\u2027') || cp == U'\u2030' || cp == U'\u2032' ||
           cp == U'\u2033';
}

int Font::FaceFor(char32_t cp, int context) {
    if (context >= 0 && SharedPunctuation(cp)) {
        auto key = std::make_pair(cp, context);
        if (auto it = faceIn_.find(key); it != faceIn_.end()) return it->second;
        TTF_Font* h = Handle(context, kLookupSize, false);
        if (h && TTF_GlyphIsProvided32(h, Uint32(cp))) return faceIn_[key] = context;
        const int face = FaceFor(cp);
        // A face that could not open just now may have the glyph: asked again next time.
        if ((h || broken_[size_t(context)]) && faceOf_.count(cp)) faceIn_[key] = face;
        return face;
    }
    return FaceFor(cp);
}

int Font::FaceFor(char32_t cp) {
    if (auto it = faceOf_.find(cp); it != faceOf_.end()) return it->second;
    int first = -1, found = -1;
    bool sure = true;
    for (int i = 0; i < int(faces_.size()) && found < 0; ++i) {
        TTF_Font* h = Handle(i, kLookupSize, false);
        if (!h) {
            sure = sure && broken_[size_t(i)];
            continue;
        }
        if (first < 0) first = i;
        if (TTF_GlyphIsProvided32(h, Uint32(cp))) found = i;
    }
    int face = found >= 0 ? found : first;
    if (sure) faceOf_[cp] = face;
    return face;
}

float Font::Advance(char32_t cp, char32_t previous, int size, bool bold, int context) {
    size = ClampSize(size);
    int face = FaceFor(cp, context);
    // Asked first: a lookup may open a handle, and so close the one measured with.
    const bool kerned = previous && FaceFor(previous, context) == face;
    TTF_Font* h = face >= 0 ? Handle(face, size, bold) : nullptr;
    if (!h) {
        if (!warnedUnusable_) {
            warnedUnusable_ = true;
            LOG_ERROR("font") << "font '" << name_
                              << "' has no face that opens; measuring text by a rough rule";
        }
        return float(size) * (cp < 0x2E80 ? 0.5f : 1.f);
    }
    auto key = std::make_tuple(face, size, bold, cp);
    float adv;
    if (auto it = advances_.find(key); it != advances_.end()) {
        adv = it->second;
    } else {
        int minx, maxx, miny, maxy, a = 0;
        if (TTF_GlyphMetrics32(h, Uint32(cp), &minx, &maxx, &miny, &maxy, &a) != 0) a = 0;
        adv = float(a);
        advances_[key] = adv;
    }
    if (kerned) adv += float(TTF_GetFontKerningSizeGlyphs32(h, Uint32(previous), Uint32(cp)));
    return adv;
}

float Font::LineHeight(int size, const std::vector<int>& facesUsed) {
    size = ClampSize(size);
    float best = 0.f;
    auto consider = [&](int face) {
        if (TTF_Font* h = Handle(face, size, false)) best = std::max(best, float(TTF_FontLineSkip(h)));
    };
    for (int i = 0; i < int(faces_.size()) && best == 0.f; ++i)
        consider(i);  // the first usable face
    for (int f : facesUsed)
        consider(f);
    return best > 0.f ? best : float(size) * 1.2f;
}

float Font::Ascent(int size) {
    size = ClampSize(size);
    for (int i = 0; i < int(faces_.size()); ++i)
        if (TTF_Font* h = Handle(i, size, false)) return float(TTF_FontAscent(h));
    return float(size);
}

// ---------------------------------------------------------------------------------------------

Fonts& Fonts::Get() {
    static Fonts fonts;
    return fonts;
}

Fonts::Fonts() {
    // Installed by tools/install-deps.sh. Face 2 of the CJK collection is the Simplified Chinese one. One
    // face per script, as the baked banners are set: DejaVu comes last, for symbols the others lack, since
    // ahead of the Arabic face its own Arabic forms took every Farsi letter.
    Register(std::string(kDefault), {{"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 0},
                                     {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", 0},
                                     {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
                                     {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0}});
}

void Fonts::Register(const std::string& name, std::vector<FontFace> faces) {
    fonts_[name] = std::make_unique<Font>(name, std::move(faces));
}

bool Fonts::Has(std::string_view name) const {
    return fonts_.find(name) != fonts_.end();
}

Font& Fonts::Find(std::string_view name) {
    if (name.empty()) name = kDefault;
    if (auto it = fonts_.find(name); it != fonts_.end()) return *it->second;
    if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.emplace_back(name);
        LOG_WARN("font") << "no font '" << name << "'; using the default font";
    }
    return *fonts_.find(kDefault)->second;
}

}  // namespace engine
