// Pictures made to hang, freeze or bloat every reader that takes them (packaged, cross-promotion and
// glTF images): PNGs that end without their pixels, a header that declares more pixels than its file
// can hold, a progressive JPEG that repeats one scan. Each is refused at once with a line naming it.
// clang-format off
#include <gtest/gtest.h>

#include <cstdio>  // jpeglib.h needs FILE first
#include <jpeglib.h>
// clang-format on
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/screenshot.h"
#include "engine/resources/image_decode.h"
#include "engine/resources/model.h"
#include "engine/resources/picture_decode.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/services/files.h"
#include "support/engine_fixture.h"
#include "support/gltf_builder.h"
#include "support/temp_content.h"

using namespace engine;

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(MC_TEST_PICTURE_DIR) / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string BigEndian(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A signature, an RGBA header of w x h and the end: 45 bytes, no pixels. With `idatDeclares`, an IDAT
// that says it holds that many bytes comes before the end, and holds only the end's 12.
std::string HeaderOnlyPng(uint32_t w, uint32_t h, uint32_t idatDeclares = 0) {
    // The checksums are not what the readers trip on: both are refused before any chunk is read.
    return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + "IHDR" + BigEndian(w) + BigEndian(h) +
           std::string("\x08\x06\0\0\0", 5) + BigEndian(0) +
           (idatDeclares ? BigEndian(idatDeclares) + "IDAT" : std::string()) + BigEndian(0) + "IEND" +
           BigEndian(0xAE426082);
}

std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return BigEndian(uint32_t(data.size())) + body +
           BigEndian(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An 8-bit PNG of w x h whose one IDAT holds `stream`.
std::string PngWithStream(uint32_t w, uint32_t h, uint8_t colourType, const std::string& stream,
                          bool interlaced = false) {
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           Chunk("IHDR", BigEndian(w) + BigEndian(h) + std::string{8, char(colourType), 0, 0, interlaced}) +
           Chunk("IDAT", stream) + Chunk("IEND", "");
}

// A zlib stream of that many zero bytes, about a thousandth of it long.
std::string DeflatedZeros(size_t count) {
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const std::vector<Bytef> zeros(64 * 1024, 0);
    std::vector<Bytef> out(64 * 1024);
    std::string stream;
    for (size_t left = count;;) {
        const size_t take = std::min(left, zeros.size());
        left -= take;
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = uInt(take);
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            stream.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (left == 0) break;
    }
    deflateEnd(&z);
    return stream;
}

// A progressive JPEG of w x h (ten scans), in a gradient.
std::string ProgressiveJpeg(int w, int h) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(w) * 3);
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = 200;
            row[size_t(x) * 3 + 1] = static_cast<unsigned char>(x * 255 / w);
            row[size_t(x) * 3 + 2] = 40;
        }
        JSAMPROW at = row.data();
        jpeg_write_scanlines(&c, &at, 1);
    }
    jpeg_finish_compress(&c);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    jpeg_destroy_compress(&c);
    return bytes;
}

// The JPEG with its last scan (marker, header and coded data) repeated `times` more times.
std::string RepeatLastScan(const std::string& jpeg, int times) {
    const size_t sos = jpeg.rfind(std::string("\xFF\xDA", 2));
    const size_t eoi = jpeg.rfind(std::string("\xFF\xD9", 2));
    const std::string scan = jpeg.substr(sos, eoi - sos);
    std::string out = jpeg.substr(0, eoi);
    for (int i = 0; i < times; ++i)
        out += scan;
    return out + jpeg.substr(eoi);
}

int ScanCount(const std::string& jpeg) {
    int n = 0;
    for (size_t at = jpeg.find(std::string("\xFF\xDA", 2)); at != std::string::npos;
         at = jpeg.find(std::string("\xFF\xDA", 2), at + 2))
        ++n;
    return n;
}

class HostilePictures : public testsupport::EngineTest {
protected:
    testsupport::TempContent content;
    Resources* res = nullptr;

    void SetUp() override {
        res = &engine.AddSubsystem<Resources>(engine, std::vector<std::filesystem::path>{content.root()});
    }

    // The bytes as each reader takes them: true when a texture with pixels comes out.
    struct Reader {
        const char* name;
        std::function<bool(HostilePictures&, const std::string& bytes)> decodes;
    };
    static std::vector<Reader> Readers() {
        return {
            {"packaged",
             [](HostilePictures& t, const std::string& bytes) {
                 t.content.Write("Textures/probe.png", bytes);
                 bool decoded = false;
                 if (auto texture = t.res->Load<Texture>("Textures/probe"))
                     decoded = !texture->pixels().empty();
                 t.res->UnloadUnusedAssets();
                 return decoded;
             }},
            {"named bytes",
             [](HostilePictures&, const std::string& bytes) {
                 return Texture::Decode(bytes, "probe.png") != nullptr;
             }},
            {"cross-promotion",
             [](HostilePictures&, const std::string& bytes) {
                 return DecodePicture(bytes, "media/probe") != nullptr;
             }},
            {"glTF image",
             [](HostilePictures& t, const std::string& bytes) {
                 testsupport::GltfBuilder b;
                 b.doc["images"] = {
                     {{"bufferView", b.View(bytes.data(), bytes.size())}, {"mimeType", "image/png"}}};
                 b.Node({{"name", "probe"}});
                 b.doc["scenes"] = {{{"nodes", {0}}}};
                 b.doc["scene"] = 0;
                 t.content.Write("Models/probe.glb", b.Glb());
                 const bool loaded = t.res->Load<Model>("Models/probe") != nullptr;
                 t.res->UnloadUnusedAssets();
                 return loaded;
             }},
        };
    }
};

// Both once ran libpng over a stream that did not stop at the end of the bytes: it read the last chunk
// again and again, writing a warning line each time, and never returned.
TEST_F(HostilePictures, PngsThatEndBeforeTheirPixelsAreRefusedAtOnceByEveryReader) {
    for (const char* file : {"text_then_end.png", "palette_text_cut.png"}) {
        const std::string bytes = Fixture(file);
        ASSERT_FALSE(bytes.empty()) << file;
        for (const Reader& reader : Readers()) {
            SCOPED_TRACE(std::string(file) + " through the " + reader.name + " reader");
            LogCapture log;
            EXPECT_FALSE(reader.decodes(*this, bytes));
            EXPECT_TRUE(log.Contains(LogLevel::Error, "probe"));
            EXPECT_LE(log.records().size(), 3u) << "one line, not a warning a chunk";
        }
    }
    // A good picture still goes through every reader.
    content.WriteImage("good.png", 3, 2, [](int, int) { return 0x336699FFu; });
    const std::string good = *Files::ReadAll(content.root() / "good.png");
    for (const Reader& reader : Readers())
        EXPECT_TRUE(reader.decodes(*this, good)) << reader.name;
}

// libpng allocates what a chunk's length says before it reads the chunk: this text chunk of an 83-byte
// file (found by the fuzzer) once asked for 512 MB.
TEST_F(HostilePictures, AChunkLongerThanItsFileIsRefusedByItsLengthBeforeAnythingIsAllocatedForIt) {
    const std::string bytes = Fixture("text_length_past_end.png");
    ASSERT_EQ(bytes.size(), 83u);
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        LogCapture log;
        EXPECT_FALSE(reader.decodes(*this, bytes));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "a chunk runs past the end of the file"));
    }
}

// The packaged path decodes on first read: a header it took on its word became, at that read, a
// transparent picture of the size it declared (8192 x 8192, 266 MB, from 45 bytes).
TEST_F(HostilePictures, AHeaderThatDeclaresMorePixelsThanItsFileHoldsIsRefusedBeforeTheLazyPathTakesIt) {
    struct Case {
        uint32_t w, h;
        const char* says;
        uint32_t idatDeclares = 0;  // an IDAT that holds nothing of what it says
    };
    for (const Case c : {Case{4096, 4096, "too short for the 4096x4096 pixels it declares"},
                         Case{2048, 64, "too short for the 2048x64 pixels"},
                         Case{2048, 64, "too short for the 2048x64 pixels", 1u << 20},
                         Case{8192, 8192, "8192x8192 is more than 16777216 pixels"},
                         Case{8192, 4096, "is more than 16777216 pixels"}}) {
        SCOPED_TRACE(c.says + std::string(c.idatDeclares ? " (an IDAT that declares 1 MiB)" : ""));
        const std::string bytes = HeaderOnlyPng(c.w, c.h, c.idatDeclares);
        ASSERT_EQ(bytes.size(), c.idatDeclares ? 53u : 45u);
        LogCapture log;
        EXPECT_EQ(Texture::DecodeOnRead(bytes, "Atlas/page.png"), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Atlas/page.png"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.says));
        EXPECT_EQ(Texture::Decode(bytes, "Atlas/page.png"), nullptr);
    }
    // A real picture that packs as tight as deflate can still passes, and waits for its first read.
    std::vector<uint8_t> flat(size_t(2048) * 2048 * 4, 0);
    std::string error;
    const std::string path = (content.root() / "flat.png").string();
    ASSERT_TRUE(SavePng(Texture(2048, 2048, std::move(flat)), path, error)) << error;
    const std::string packed = *Files::ReadAll(path);
    EXPECT_EQ(image::PngShortfall(packed, image::Size{2048, 2048}), "") << packed.size() << " bytes";
    auto texture = Texture::DecodeOnRead(packed, path);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->hasPixelsInMemory());
    EXPECT_EQ(texture->pixels().size(), size_t(2048) * 2048 * 4);
}

// libpng inflates a picture's data to its end, whatever its header declares: one pixel whose stream ran
// to 4,000 MiB of zeros (4 MB of file) once took 9 s to read, and held the exit for as long. What a
// reader inflates is the rows the header declares, however long the stream runs past them.
TEST_F(HostilePictures, APngInflatesTheRowsItsHeaderDeclaresAndNoMoreOfItsStream) {
    struct Case {
        const char* name;
        uint32_t w, h;
        bool interlaced;
        uint64_t rows;
    };
    // RGB, which every reader decodes as soon as it takes the file.
    const Case cases[] = {
        {"one pixel", 1, 1, false, 4},  // a filter byte and three samples
        // Seven passes, one with no rows: 52 bytes where the rows as they stand take 48.
        {"5 x 3, interlaced", 5, 3, true, 52},
    };
    for (const size_t mib : {2u, 6u}) {
        for (const Case& c : cases) {
            const std::string bytes = PngWithStream(c.w, c.h, 2, DeflatedZeros(mib << 20), c.interlaced);
            ASSERT_LT(bytes.size(), 8u * 1024u * mib);
            for (const Reader& reader : Readers()) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(mib) +
                             " MiB of stream, through the " + reader.name + " reader");
                const uint64_t before = image::InflatedBytes();
                EXPECT_TRUE(reader.decodes(*this, bytes));
                EXPECT_EQ(image::InflatedBytes() - before, c.rows);
            }
        }
        // A plain RGBA page, decoded at its first read: 64 rows of a filter byte and 256 samples.
        const std::string page = PngWithStream(64, 64, 6, DeflatedZeros(mib << 20));
        auto texture = Texture::DecodeOnRead(page, "Atlas/page.png");
        ASSERT_NE(texture, nullptr);
        ASSERT_FALSE(texture->hasPixelsInMemory());
        const uint64_t before = image::InflatedBytes();
        EXPECT_EQ(texture->pixels().size(), 64u * 64u * 4u);
        EXPECT_EQ(image::InflatedBytes() - before, 64u * 257u) << mib << " MiB of stream";
    }
}

// Rows of w x h RGBA pixels that differ from pixel to pixel, each behind its filter byte.
std::string VariedRows(uint32_t w, uint32_t h) {
    std::string rows;
    for (uint32_t y = 0; y < h; ++y) {
        rows += '\0';
        for (uint32_t x = 0; x < w * 4; ++x)
            rows += char((x * 37u + y * 101u) ^ (x * y));
    }
    return rows;
}

std::string Deflated(const std::string& data, int level) {
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              uLong(data.size()), level);
    out.resize(size);
    return out;
}

// libpng words every fault zlib finds in a picture's data as a checksum mismatch, with its chunk's name
// twice: 14 of 207 damaged streams in a probe were not checksum faults at all.
TEST_F(HostilePictures, ADamagedImageStreamIsRefusedWithItsOwnReasonInOneLine) {
    const std::string rows = VariedRows(16, 16);
    const std::string packed = Deflated(rows, 9), stored = Deflated(rows, 0);
    auto with = [](std::string stream, size_t at, char byte) {
        stream[at] = byte;
        return stream;
    };
    std::string badRow = rows;
    badRow[(16 * 4 + 1) * 5] = 9;  // the sixth row's filter byte
    struct Case {
        const char* name;
        std::string stream;
        const char* says;
    };
    const Case cases[] = {
        {"a bad checksum", with(packed, packed.size() - 1, char(packed.back() ^ 1)),
         "the image data is damaged: incorrect data check"},
        {"a block of no type", with(packed, 2, char(0x07)), "the image data is damaged: invalid block type"},
        {"a stored block whose length is not its complement's", with(stored, 5, char(stored[5] ^ 1)),
         "the image data is damaged: invalid stored block lengths"},
        {"a bad stream header", with(packed, 1, char(packed[1] ^ 1)),
         "the image data is damaged: incorrect header check"},
        {"a stream cut halfway", packed.substr(0, packed.size() / 2),
         "the image data ends before the rows its header declares"},
        {"a row of no filter", Deflated(badRow, 9), "bad adaptive filter value"},
    };
    for (const Case& c : cases) {
        const std::string bytes = PngWithStream(16, 16, 6, c.stream);
        for (const Reader& reader : Readers()) {
            // A model's pictures are decoded when first drawn, and this one never is.
            if (std::string(reader.name) == "glTF image") continue;
            SCOPED_TRACE(std::string(c.name) + " through the " + reader.name + " reader");
            LogCapture log;
            reader.decodes(*this, bytes);  // the packaged picture reads as transparent black
            int lines = 0, said = 0;
            for (const LogRecord& r : log.records()) {
                lines += r.message.find(c.says) != std::string::npos;
                for (size_t at = r.message.find(c.says); at != std::string::npos;
                     at = r.message.find(c.says, at + 1))
                    ++said;
                EXPECT_EQ(r.message.find("ADLER32"), std::string::npos) << r.message;
            }
            EXPECT_EQ(lines, 1);
            EXPECT_EQ(said, 1) << "said once";
        }
    }
    EXPECT_TRUE(Texture::Decode(PngWithStream(16, 16, 6, packed), "probe.png")) << "the stream undamaged";
}

// A decode under way asks whether to go on as it goes, and stops at the first no, with nothing for the
// caller: a closed view or a quitting game waits for no more of it.
TEST_F(HostilePictures, ADecodeUnderWayEndsAtTheFirstCancel) {
    std::string error;
    const std::string path = (content.root() / "flat.png").string();
    ASSERT_TRUE(SavePng(Texture(1024, 1024, std::vector<uint8_t>()), path, error)) << error;
    const uint64_t rows = 1024u * (1u + 4096u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {{"a PNG", *Files::ReadAll(path)},
                          {"a progressive JPEG", ProgressiveJpeg(512, 512)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        uint64_t before = image::InflatedBytes();
        std::string why;
        EXPECT_NE(DecodePicture(c.bytes, why, [&] { return ++asked < 0; }), nullptr) << why;
        const int askedInAll = asked;
        ASSERT_GT(askedInAll, 2) << "asked as it goes";
        const bool png = c.bytes[1] == 'P';
        if (png) {
            EXPECT_EQ(image::InflatedBytes() - before, rows);
        }

        // Go on once, then stop.
        asked = 0;
        before = image::InflatedBytes();
        why.clear();
        EXPECT_EQ(DecodePicture(c.bytes, why, [&] { return ++asked > 1; }), nullptr);
        EXPECT_EQ(why, "cancelled");
        EXPECT_EQ(asked, 2) << "not asked again once it said stop";
        if (png) {
            EXPECT_LT(image::InflatedBytes() - before, rows / 8);
        }
    }
}

// Each scan walks every block of the picture: 100,000 repeats of one scan once froze a frame for
// minutes at 4096 x 4096.
TEST_F(HostilePictures, AProgressiveJpegDecodesUpToTheScanBoundAndIsRefusedPastIt) {
    const std::string jpeg = ProgressiveJpeg(64, 48);
    const int scans = ScanCount(jpeg);
    ASSERT_GT(scans, 5) << "progressive";
    struct Case {
        int scans;
        bool decodes;
    };
    for (const Case c : {Case{scans, true}, Case{image::kMaxJpegScans, true},
                         Case{image::kMaxJpegScans + 1, false}, Case{5000, false}}) {
        SCOPED_TRACE(c.scans);
        const std::string bytes = RepeatLastScan(jpeg, c.scans - scans);
        ASSERT_EQ(ScanCount(bytes), c.scans);
        LogCapture log;
        for (auto texture :
             {Texture::Decode(bytes, "Textures/scans.jpg"), DecodePicture(bytes, "Textures/scans.jpg")}) {
            EXPECT_EQ(texture != nullptr, c.decodes);
            if (texture) {
                EXPECT_EQ(texture->width(), 64);
            }
            // A repeated refinement scan refines again; the picture as encoded has only its own scans.
            if (texture && c.scans == scans) {
                const Color at = texture->GetPixel(63, 10);
                EXPECT_NEAR(at.r, 200 / 255.f, 0.05f);
                EXPECT_NEAR(at.g, 1.f, 0.06f);
            }
        }
        if (!c.decodes) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "more than 100 scans"));
        }
    }
}

// A cut JPEG still shows what came (the decoder fills in the rest); one without a frame is refused.
TEST_F(HostilePictures, JpegsCutShortOrWithoutAFrameEndInOneLine) {
    const std::string jpeg = ProgressiveJpeg(32, 32);
    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"cut in its last scan", jpeg.substr(0, jpeg.rfind(std::string("\xFF\xDA", 2)) + 24), true},
        {"only its tables", jpeg.substr(0, jpeg.find(std::string("\xFF\xC2", 2))) + "\xFF\xD9", false},
        {"nothing between its start and its end", jpeg.substr(0, 2) + std::string("\xFF\xD9", 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(DecodePicture(c.bytes, "media/cut") != nullptr, c.decodes);
        EXPECT_LE(log.records().size(), 1u);
    }
}

}  // namespace
