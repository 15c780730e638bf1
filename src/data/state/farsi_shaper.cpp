/*
 * Turns UTF-8 text in Arabic script into joined letter forms through ICU, one paragraph at a time.
 * Shape splits at line breaks and puts them back; in between, each paragraph is decoded to UTF-16,
 * stripped of its marks, joined and encoded again, all in local buffers. An ICU failure costs only
 * its own paragraph, which comes back as it was while the others are still shaped.
 */
#include "data/state/farsi_shaper.h"

#include <unicode/ushape.h>
#include <unicode/ustring.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/ui/text_shaper.h"

namespace {

// Vowel marks and Quranic annotation signs: the fonts the game ships place them badly, and the
// texts read fine without them.
bool IsDiacritic(char16_t c) {
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED);
}

// Plain ASCII has nothing to join or turn around.
bool IsAscii(std::string_view text) {
    // Unsigned, because where plain char is signed no byte would ever compare as 0x80 or more.
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

std::string Unchanged(std::string_view text, const char* step, UErrorCode status) {
    LOG_ERROR("text") << "right-to-left shaping failed at " << step << " (" << u_errorName(status)
                      << "); text left as it was";
    return std::string(text);
}

// One paragraph, no line break in it.
std::string ShapeParagraph(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;

    // The call without a buffer only measures: an overflow status is the expected answer, and it
    // must be cleared because ICU functions do nothing when handed a failed status.
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return Unchanged(text, "decoding", status);
    status = U_ZERO_ERROR;
    std::vector<UChar> logical(static_cast<size_t>(length) + 1);
    u_strFromUTF8(logical.data(), length + 1, &length, text.data(), static_cast<int32_t>(text.size()),
                  &status);
    if (U_FAILURE(status)) return Unchanged(text, "decoding", status);
    logical.resize(static_cast<size_t>(length));
    std::erase_if(logical, [](UChar c) { return IsDiacritic(c); });

    // Joining works on logical order; a lam-alef ligature makes the text shorter, never longer.
    const uint32_t options =
        U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK;
    // The extra one keeps the buffer non-empty when a paragraph held nothing but marks.
    std::vector<UChar> shaped(logical.size() * 2 + 1);
    const int32_t shapedLength =
        u_shapeArabic(logical.data(), static_cast<int32_t>(logical.size()), shaped.data(),
                      static_cast<int32_t>(shaped.size()), options, &status);
    if (U_FAILURE(status)) return Unchanged(text, "joining", status);

    int32_t outLength = 0;
    u_strToUTF8(nullptr, 0, &outLength, shaped.data(), shapedLength, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return Unchanged(text, "encoding", status);
    status = U_ZERO_ERROR;
    std::string out(static_cast<size_t>(outLength), '\0');
    // The capacity counts the terminator: ICU's zero lands on the string's own closing zero, so
    // out stays outLength bytes long.
    u_strToUTF8(out.data(), outLength + 1, &outLength, shaped.data(), shapedLength, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return Unchanged(text, "encoding", status);
    return out;
}

}  // namespace

std::string FarsiShaper::Shape(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    // Each paragraph is joined on its own; a line break joins nothing.
    std::string out;
    // Joined forms take three bytes in UTF-8 where the basic letters take two.
    out.reserve(text.size() * 2);
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The '\r' of a "\r\n" is held back and re-added, so an ASCII line keeps its ending and
        // ICU never sees it.
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.remove_suffix(1);
        out += ShapeParagraph(line);
        if (cr) out += '\r';
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

void FarsiShaper::Install() {
    engine::TextShaper::Install(&FarsiShaper::Shape);
}
