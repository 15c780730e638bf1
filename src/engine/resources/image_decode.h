#pragma once
// The engine's readers of PNG and JPEG bytes, straight into RGBA pixels. Both read from memory with an
// end that stops them, and neither is trusted with more than the file can hold: a PNG is refused when
// it is too short for the pixels it declares, a JPEG when it asks for more scans or memory than any
// real picture needs. What a file says about itself is checked before anything is allocated for it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::image {

struct Size {
    uint32_t width = 0, height = 0;
};

// The size a PNG states in its header, which comes first.
std::optional<Size> PngSize(std::string_view bytes);
// The size in a JPEG's frame header, found by walking the segments before it.
std::optional<Size> JpegSize(std::string_view bytes);

// 8-bit RGBA with no colour-space chunk: its decode is the file's bytes as they stand.
bool PlainRgba8(std::string_view bytes);
// Empty when the PNG's image data could inflate to the pixels its header declares; else why not.
// Deflate makes at most 1032 bytes of every byte it is given.
std::string PngShortfall(std::string_view bytes, Size size);

// Both decode a file whose header declared `size` into width * height * 4 bytes, rows from the top;
// false with `why` when they do not decode or the decoder finds another size.
bool DecodePng(std::string_view bytes, Size size, std::vector<uint8_t>& rgba, std::string& why);
bool DecodeJpeg(std::string_view bytes, Size size, std::vector<uint8_t>& rgba, std::string& why);

// A progressive JPEG is a few scans (about ten); each scan walks every block of the picture, so a file
// that repeats one scan thousands of times takes minutes to decode.
constexpr int kMaxJpegScans = 100;
// The decoder's own memory (a progressive picture keeps every coefficient until its last scan).
constexpr long kMaxJpegMemory = 192L << 20;

}  // namespace engine::image
