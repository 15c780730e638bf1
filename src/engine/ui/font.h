#pragma once
// Fonts for measuring (and later drawing) text, read through SDL2_ttf from font files. A font is a chain
// of faces: each character comes from the first face that has a glyph for it, so one font covers Latin,
// Arabic and Chinese text. Metrics are in canvas units at the text's font size and never depend on the
// window, so headless runs measure exactly what a window shows.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

struct _TTF_Font;

namespace engine {

struct FontFace {
    std::string path;
    int faceIndex = 0;  // the face within a collection file
};

class Font {
public:
    Font(std::string name, std::vector<FontFace> faces);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<FontFace>& faces() const { return faces_; }
    // Faces that opened; a font with none measures by a rough rule (and said so once).
    size_t usableFaceCount() const;

    // The face index in faces() that draws the code point: the first that has it, else the first usable.
    int FaceFor(char32_t codePoint);
    // The same within a text: punctuation Latin and Chinese share comes from `context`, the face of the
    // last letter before it (ContextAfter), when that face has it. -1: no letter yet.
    int FaceFor(char32_t codePoint, int context);
    // The context after a code point drawn from `face`: a letter sets it; digits, punctuation and spaces
    // keep it.
    static int ContextAfter(char32_t codePoint, int face, int context) {
        const bool letter = (codePoint >= U'A' && codePoint <= U'Z') ||
                            (codePoint >= U'a' && codePoint <= U'z') ||
                            (codePoint > U'\u00BF' && !SharedPunctuation(codePoint));
        return letter ? face : context;
    }
    static bool SharedPunctuation(char32_t codePoint);
    // Advance of one character in canvas units, kerning with the previous one of the same face included.
    float Advance(char32_t codePoint, char32_t previous, int size, bool bold, int context = -1);
    // The distance between baselines of a line set in this size, over the faces the line uses.
    float LineHeight(int size, const std::vector<int>& facesUsed);
    float LineHeight(int size) { return LineHeight(size, {}); }
    float Ascent(int size);

    // The open handle of a face at a size, or none. It stays valid until the next call: only the handles
    // used last stay open (each holds a file and the face's tables), so a text of a thousand sizes costs
    // what a few cost. A face that fails to open for want of files or memory is tried again next time.
    _TTF_Font* Handle(int face, int size, bool bold);
    size_t openHandleCount() const { return open_.size(); }
    // Kept open beside each face's handle at the size glyphs are looked up in, which stays open: more than
    // any screen of the game uses (a Farsi race with a toast, some 45).
    static constexpr size_t kOpenHandles = 64;

private:
    struct OpenHandle {
        _TTF_Font* handle = nullptr;
        unsigned long long lastUse = 0;
    };
    // Marks the face broken when its file is missing or no font.
    _TTF_Font* Open(int face, int size, bool bold);
    // Closes the least recently used handle, or all; never a lookup one. Returns how many it closed.
    size_t CloseLeastUsed(bool all);

    std::string name_;
    std::vector<FontFace> faces_;
    std::vector<bool> broken_;  // its file is missing or no font: never tried again
    std::vector<bool> opened_;  // it has opened once, so its file is good
    std::vector<bool> failed_;  // its last open failed, which was said
    std::map<std::tuple<int, int, bool>, OpenHandle> open_;
    unsigned long long uses_ = 0;
    std::unordered_map<char32_t, int> faceOf_;
    std::map<std::pair<char32_t, int>, int> faceIn_;
    std::map<std::tuple<int, int, bool, char32_t>, float> advances_;
    bool warnedUnusable_ = false;
};

// The fonts by name. "Default" is always there: Latin, Arabic (with its presentation forms), Simplified
// Chinese, then a face for the symbols none of them has. A name not registered falls back to it with one log
// line.
class Fonts {
public:
    static Fonts& Get();
    static constexpr std::string_view kDefault = "Default";

    // Replaces a font of that name.
    void Register(const std::string& name, std::vector<FontFace> faces);
    Font& Find(std::string_view name);
    bool Has(std::string_view name) const;

private:
    Fonts();
    std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts_;
    std::vector<std::string> warned_;
};

}  // namespace engine
