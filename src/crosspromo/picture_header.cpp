/*
 * Finds a picture's width and height by walking its leading bytes, trying PNG first and then JPEG.
 * PNG keeps the size at a fixed place, while JPEG needs a walk from segment to segment until a
 * frame header turns up.
 */
#include "crosspromo/picture_header.h"

#include <cstdint>

namespace {

// Most significant byte first: 01 02 gives 1 * 256 + 2 = 258. The caller must already have checked
// that at + count lies within b.
uint32_t BigEndian(std::string_view b, size_t at, size_t count) {
    uint32_t v = 0;
    for (size_t i = 0; i < count; ++i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

bool Png(std::string_view b, int& width, int& height) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    // The signature, then the IHDR chunk: length, type, width, height.
    if (b.size() < 24 || b.substr(0, 8) != kSignature || b.substr(12, 4) != "IHDR") return false;
    const uint32_t w = BigEndian(b, 16, 4), h = BigEndian(b, 20, 4);
    // A larger value would turn negative in the cast to int.
    if (w > INT32_MAX || h > INT32_MAX) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool IsFrameMarker(uint8_t m) {
    // Start of frame: C0..CF except DHT (C4), JPG (C8) and DAC (CC).
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool Jpeg(std::string_view b, int& width, int& height) {
    if (b.size() < 4 || static_cast<uint8_t>(b[0]) != 0xFF || static_cast<uint8_t>(b[1]) != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<uint8_t>(b[at]) != 0xFF) return false;
        const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            // Moves one byte only, since the second FF may itself open the marker: FF FF C0 is
            // then read as FF C0.
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length follows
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // end or scan before any frame header
        // The length counts its own two bytes but not the marker, so less than 2 is malformed.
        // With at = 2 and length 16 the next marker is at 2 + 2 + 16 = 20.
        const uint32_t length = BigEndian(b, at + 2, 2);
        if (length < 2) return false;
        if (IsFrameMarker(marker)) {
            // Length, precision, height, width.
            if (at + 9 > b.size()) return false;
            height = static_cast<int>(BigEndian(b, at + 5, 2));
            width = static_cast<int>(BigEndian(b, at + 7, 2));
            return true;
        }
        at += 2 + length;
    }
    return false;
}

}  // namespace

bool PictureHeader::ReadSize(std::string_view bytes, int& width, int& height) {
    return Png(bytes, width, height) || Jpeg(bytes, width, height);
}
