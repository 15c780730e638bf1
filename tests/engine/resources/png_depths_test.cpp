// PNGs of every sample depth the packaged pictures never use: 16-bit pictures, interlaced or not, and
// gray and palette pictures of 1, 2 and 4 bits a sample, whose rows are packed to whole bytes. Each is
// made here, row by row, and decoded by the reader every picture goes through.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/image_decode.h"

using namespace engine;

namespace {

std::string BigEndian(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return BigEndian(uint32_t(data.size())) + body +
           BigEndian(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// The seven passes of an interlaced picture: first column and row, and the steps between them.
struct Pass {
    uint32_t x, y, dx, dy;
};
constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// A picture as its file holds it: `channels` samples a pixel of `depth` bits each, rows from the top.
struct Picture {
    uint32_t w, h;
    int depth, colourType, channels;
    std::vector<uint16_t> samples;
    std::string palette, transparency;  // PLTE and tRNS, when there are any

    uint16_t At(uint32_t x, uint32_t y, int c) const { return samples[(size_t(y) * w + x) * channels + c]; }

    // Every row of every pass with its filter byte, samples big-endian or packed from the high bit.
    std::string Rows(bool interlaced) const {
        std::string rows;
        for (const Pass& p : interlaced ? std::vector<Pass>(std::begin(kAdam7), std::end(kAdam7))
                                        : std::vector<Pass>{{0, 0, 1, 1}}) {
            if (p.x >= w) continue;  // a pass with no columns has no rows
            for (uint32_t y = p.y; y < h; y += p.dy) {
                rows += '\0';
                uint32_t bits = 0, filled = 0;
                for (uint32_t x = p.x; x < w; x += p.dx) {
                    for (int c = 0; c < channels; ++c) {
                        const uint16_t v = At(x, y, c);
                        if (depth == 16) {
                            rows += char(v >> 8);
                            rows += char(v);
                        } else {
                            bits = (bits << depth) | v;
                            filled += uint32_t(depth);
                            if (filled == 8) rows += char(bits), bits = 0, filled = 0;
                        }
                    }
                }
                if (filled) rows += char(bits << (8 - filled));
            }
        }
        return rows;
    }

    std::string File(bool interlaced) const {
        const std::string rows = Rows(interlaced);
        uLongf packedSize = compressBound(uLong(rows.size()));
        std::string packed(packedSize, '\0');
        compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()), 9);
        packed.resize(packedSize);
        const std::string header = BigEndian(w) + BigEndian(h) +
                                   std::string{char(depth), char(colourType), 0, 0, char(interlaced ? 1 : 0)};
        return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) +
               (palette.empty() ? "" : Chunk("PLTE", palette)) +
               (transparency.empty() ? "" : Chunk("tRNS", transparency)) + Chunk("IDAT", packed) +
               Chunk("IEND", "");
    }
};

// Samples that differ from pixel to pixel and row to row, so that a row placed in another's stead shows.
uint16_t Sample(uint32_t x, uint32_t y, int c, int depth) {
    const uint32_t mixed = (x * 2654435761u) ^ (y * 40503u * 65537u) ^ (uint32_t(c + 1) * 2246822519u);
    return uint16_t((mixed ^ (mixed >> 15)) & ((1u << depth) - 1));
}

Picture Make(uint32_t w, uint32_t h, int depth, int colourType) {
    const int channels = colourType == 0 || colourType == 3 ? 1
                         : colourType == 4                  ? 2
                         : colourType == 2                  ? 3
                                                            : 4;
    Picture p{w, h, depth, colourType, channels, {}, {}, {}};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                p.samples.push_back(Sample(x, y, c, depth));
    return p;
}

std::vector<uint8_t> Decode(const std::string& file, uint32_t w, uint32_t h) {
    std::vector<uint8_t> rgba;
    std::string why;
    EXPECT_TRUE(image::DecodePng(file, image::Size{w, h}, rgba, why)) << why;
    EXPECT_EQ(rgba.size(), size_t(w) * h * 4);
    return rgba;
}

// The system's libpng once read 16-bit interlaced pictures into 8 bits with rows of another pass in the
// top rows: 344 of the 4,096 pixels of a 64 x 64 RGB picture were wrong, some by 243 of 255.
TEST(PngDepths, SixteenBitPicturesDecodeAlikeInterlacedOrNotAndWithinOneOfTheirEightBitValue) {
    struct Size {
        uint32_t w, h;
    };
    for (const int colourType : {0, 4, 2, 6}) {
        for (const Size size : {Size{3, 3}, Size{5, 3}, Size{17, 11}, Size{64, 64}}) {
            SCOPED_TRACE("colour type " + std::to_string(colourType) + ", " + std::to_string(size.w) + " x " +
                         std::to_string(size.h));
            const Picture p = Make(size.w, size.h, 16, colourType);
            const std::vector<uint8_t> plain = Decode(p.File(false), size.w, size.h);
            const std::vector<uint8_t> interlaced = Decode(p.File(true), size.w, size.h);
            ASSERT_EQ(plain.size(), size_t(size.w) * size.h * 4);
            int wrong = 0, unlike = 0;
            for (uint32_t y = 0; y < size.h; ++y) {
                for (uint32_t x = 0; x < size.w; ++x) {
                    const size_t at = (size_t(y) * size.w + x) * 4;
                    const bool gray = p.channels < 3, alpha = p.channels % 2 == 0;
                    for (int c = 0; c < 4; ++c) {
                        const double want = c < 3   ? p.At(x, y, gray ? 0 : c) / 257.0
                                            : alpha ? p.At(x, y, p.channels - 1) / 257.0
                                                    : 255.0;
                        wrong += std::abs(plain[at + c] - want) > 1.0;
                        unlike += interlaced.size() == plain.size() && interlaced[at + c] != plain[at + c];
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "samples more than 1 from v/257";
            EXPECT_EQ(unlike, 0) << "samples that differ between the interlaced file and the plain one";
        }
    }
}

// Rows of fewer than 8 bits a sample are packed to whole bytes, and each pass of an interlaced picture
// to its own: what a row takes is rounded up to the byte, never more nor less.
TEST(PngDepths, LowDepthGrayAndPalettePicturesDecodeToTheirSamplesInterlacedOrNot) {
    struct Case {
        int depth;
        uint32_t w, h;
        uint64_t plainRows, interlacedRows;  // bytes of rows with their filter bytes, worked out by hand
    };
    const Case cases[] = {
        {1, 1, 1, 2, 2}, {1, 16, 9, 27, 42}, {1, 17, 11, 44, 57},
        {2, 1, 1, 2, 2}, {2, 16, 9, 45, 57}, {2, 17, 11, 66, 77},
        {4, 1, 1, 2, 2}, {4, 16, 9, 81, 91}, {4, 17, 11, 110, 121},
    };
    for (const Case& c : cases) {
        for (const int colourType : {0, 3}) {
            Picture p = Make(c.w, c.h, c.depth, colourType);
            const int entries = 1 << c.depth;
            if (colourType == 3) {
                for (int i = 0; i < entries; ++i)
                    p.palette += std::string{char(i * 37 + 11), char(i * 91 + 3), char(255 - i * 53)};
                p.transparency = c.depth == 1 ? std::string{char(64)} : std::string{char(10), char(200)};
            }
            for (const bool interlaced : {false, true}) {
                SCOPED_TRACE(std::string(colourType == 0 ? "gray" : "palette") + ", " +
                             std::to_string(c.depth) + " bits, " + std::to_string(c.w) + " x " +
                             std::to_string(c.h) + (interlaced ? ", interlaced" : ""));
                const uint64_t before = image::InflatedBytes();
                const std::vector<uint8_t> rgba = Decode(p.File(interlaced), c.w, c.h);
                EXPECT_EQ(image::InflatedBytes() - before, interlaced ? c.interlacedRows : c.plainRows);
                if (rgba.size() != size_t(c.w) * c.h * 4) continue;
                int wrong = 0;
                for (uint32_t y = 0; y < c.h; ++y) {
                    for (uint32_t x = 0; x < c.w; ++x) {
                        const uint16_t v = p.At(x, y, 0);
                        uint8_t want[4] = {0, 0, 0, 255};
                        if (colourType == 0) {
                            want[0] = want[1] = want[2] = uint8_t(v * 255 / (entries - 1));
                        } else {
                            for (int k = 0; k < 3; ++k)
                                want[k] = uint8_t(p.palette[size_t(v) * 3 + k]);
                            if (v < p.transparency.size()) want[3] = uint8_t(p.transparency[v]);
                        }
                        for (int k = 0; k < 4; ++k)
                            wrong += rgba[(size_t(y) * c.w + x) * 4 + k] != want[k];
                    }
                }
                EXPECT_EQ(wrong, 0) << "samples that are not the file's";
            }
        }
    }
}

// A file's own gamma (gAMA) is turned into the screen's, sRGB's 2.2, on 8- and 16-bit pictures alike; a
// file of sRGB's own gamma keeps its samples, and alpha is never touched. Without the alpha mode set
// for the reader, a linear file's mid-grey 128 came out 128 instead of 186.
TEST(PngDepths, AFileOfAnotherGammaIsShownInTheScreensAndSRgbFilesKeepTheirSamples) {
    struct Case {
        int depth, colourType;
        uint32_t gamma;   // the gAMA chunk's value: 100000 for linear, 45455 for sRGB's 1 / 2.2
        double exponent;  // what a sample is raised to on its way to the screen
    };
    const Case cases[] = {{8, 2, 100000, 1 / 2.2},  {8, 6, 100000, 1 / 2.2}, {16, 2, 100000, 1 / 2.2},
                          {16, 6, 100000, 1 / 2.2}, {8, 6, 45455, 1.0},      {16, 6, 45455, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " bits, colour type " + std::to_string(c.colourType) +
                     ", gamma " + std::to_string(c.gamma));
        const Picture p = Make(16, 16, c.depth, c.colourType);
        std::string file = p.File(false);
        file.insert(8 + 25, Chunk("gAMA", BigEndian(c.gamma)));  // after the header, as a writer puts it
        const std::vector<uint8_t> rgba = Decode(file, 16, 16);
        ASSERT_EQ(rgba.size(), 16u * 16u * 4u);
        const double top = c.depth == 16 ? 65535.0 : 255.0;
        int wrong = 0;
        for (uint32_t y = 0; y < 16; ++y) {
            for (uint32_t x = 0; x < 16; ++x) {
                for (int k = 0; k < 4; ++k) {
                    const double want = k < 3             ? 255.0 * std::pow(p.At(x, y, k) / top, c.exponent)
                                        : p.channels == 4 ? p.At(x, y, 3) / top * 255.0
                                                          : 255.0;
                    // libpng's 16-bit gamma table drops the low bits: the darkest samples come out up to
                    // 3 below.
                    wrong +=
                        std::abs(rgba[(size_t(y) * 16 + x) * 4 + k] - want) > (c.depth == 16 ? 3.0 : 1.5);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "samples off what the screen shows";
    }
}

}  // namespace
