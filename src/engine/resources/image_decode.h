#pragma once
// The engine's readers of PNG and JPEG bytes, straight into RGBA pixels. Both read from memory with an
// end that stops them, and neither is trusted with more than the file can hold: a PNG is refused when
// it is too short for the pixels it declares, a JPEG when it asks for more scans than any real picture
// needs; a PNG's data is inflated only as far as the rows its header declares. What a file says about
// itself is checked before anything is allocated for it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/test_seam.h"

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

// Asked on the decoding thread as a decode goes (every 64 KiB of a PNG's rows, every row group of a
// JPEG): true ends it, with "cancelled".
using Cancelled = std::function<bool()>;

// Both decode a file whose header declared `size` into width * height * 4 bytes, rows from the top;
// false with `why` when they do not decode, the decoder finds another size, or `cancelled` said so.
bool DecodePng(std::string_view bytes, Size size, std::vector<uint8_t>& rgba, std::string& why,
               const Cancelled& cancelled = {});
bool DecodeJpeg(std::string_view bytes, Size size, std::vector<uint8_t>& rgba, std::string& why,
                const Cancelled& cancelled = {});

// Bytes of PNG rows inflated in this process so far, on any thread, counted row by row as libpng hands
// them over: what the decodes cost.
uint64_t InflatedBytes();
// Passed on the decoding thread each time a decode is about to ask `cancelled`, so that a test can stand
// a decode still there.
inline TestSeam<> decodePollSeam;

// A progressive JPEG is a few scans (about ten); each scan walks every block of the picture, so a file
// that repeats one scan thousands of times takes minutes to decode.
constexpr int kMaxJpegScans = 100;
// The decoder's own memory has no cap of its own: a progressive picture keeps every coefficient until
// its last scan, two bytes a sample, and the pixel bound leaves at most four samples a pixel (more
// components have no conversion to RGBA), so about 130 MiB for the largest picture taken.

}  // namespace engine::image
