#include "engine/resources/image_decode.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE first
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <memory>

namespace engine::image {

namespace {

uint32_t BigEndian(std::string_view b, size_t at, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

bool IsPng(std::string_view b) {
    return b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) &&
           b.substr(12, 4) == "IHDR";
}

}  // namespace

std::optional<Size> PngSize(std::string_view b) {
    if (!IsPng(b)) return std::nullopt;
    return Size{BigEndian(b, 16, 4), BigEndian(b, 20, 4)};
}

// With a gamma or profile chunk, decoders differ on whether to convert; without one, the pixels are
// the file's bytes whoever decodes them.
bool PlainRgba8(std::string_view b) {
    if (b.size() < 33 || static_cast<uint8_t>(b[24]) != 8 || static_cast<uint8_t>(b[25]) != 6 ||
        b[28] != 0)  // not interlaced
        return false;
    size_t i = 8;
    while (i + 8 <= b.size()) {
        const size_t length = BigEndian(b, i, 4);
        const std::string_view type = b.substr(i + 4, 4);
        if (type == "IDAT" || type == "IEND") return true;
        if (type == "gAMA" || type == "sRGB" || type == "iCCP" || type == "cHRM" || type == "sBIT" ||
            type == "tRNS" || type == "PLTE")
            return false;
        i += 12 + length;
    }
    return false;
}

std::string PngShortfall(std::string_view b, Size size) {
    if (!IsPng(b) || b.size() < 33) return "not a PNG image";
    // Samples a pixel by colour type; the decoder refuses the types that are not listed.
    const uint8_t depth = static_cast<uint8_t>(b[24]), type = static_cast<uint8_t>(b[25]);
    const uint64_t samples = type == 0 || type == 3 ? 1 : type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 0;
    if (samples == 0 || depth == 0 || depth > 16) return {};
    const uint64_t rowBits = uint64_t(size.width) * samples * depth;
    const uint64_t pixelBytes = (rowBits + 7) / 8 * size.height;  // filter bytes not counted
    uint64_t packed = 0;
    for (size_t i = 8; i + 8 <= b.size();) {
        const uint64_t length = BigEndian(b, i, 4);
        const std::string_view type4 = b.substr(i + 4, 4);
        if (type4 == "IEND") break;
        if (type4 == "IDAT") packed += std::min<uint64_t>(length, b.size() - i - 8);
        i += 12 + size_t(std::min<uint64_t>(length, b.size()));
    }
    // 1032:1 is deflate's best, and a little over it is a few bytes of stream header and end.
    if (packed * 1032 + 1024 >= pixelBytes) return {};
    return "the file is too short for the " + std::to_string(size.width) + "x" + std::to_string(size.height) +
           " pixels it declares";
}

namespace {

std::atomic<uint64_t> gInflated{0};

bool GoOn(const Cancelled& cancelled) {
    decodePollSeam();
    return !(cancelled && cancelled());
}

// What one row of `columns` pixels of `bits` each takes inflated: its filter byte and its samples,
// packed to whole bytes.
uint64_t FilteredRowBytes(uint64_t columns, uint64_t bits) {
    return 1 + (columns * bits + 7) / 8;
}

constexpr uint64_t kPollBytes = 64 * 1024;

// One decode, as libpng's progressive reader calls back into it. It lives outside the frame that
// libpng jumps back to, and nothing in it is left half made by a jump.
struct PngRun {
    Size size;
    const Cancelled* cancelled = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    uint8_t* out = nullptr;  // size.width * size.height * 4
    uint64_t pixelBits = 0;  // of the file's own pixels, as they are inflated
    uint64_t rowsLeft = 0;   // rows of every pass not yet handed over
    uint64_t sincePoll = 0;  // bytes inflated since `cancelled` was last asked
    bool interlaced = false, done = false, stopped = false;
    char message[200] = {};  // why libpng stopped, or its first warning
    bool warned = false;
};

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
    auto* run = static_cast<PngRun*>(png_get_error_ptr(png));
    std::snprintf(run->message, sizeof run->message, "%s", message);
    png_longjmp(png, 1);
}

// A warning decides nothing, but when the rows then run short it is the likeliest why.
void PngWarn(png_structp png, png_const_charp message) {
    auto* run = static_cast<PngRun*>(png_get_error_ptr(png));
    if (run->warned) return;
    run->warned = true;
    std::snprintf(run->message, sizeof run->message, "%s", message);
}

bool PngGoOn(PngRun& run) {
    if (GoOn(*run.cancelled)) return true;
    run.stopped = true;
    return false;
}

// The pixels' transforms are the ones libpng's simplified reader sets for 8-bit RGBA, so that a file
// decodes to what it always did. The passes of an interlaced file are placed here: the simplified
// reader, which placed them itself, put rows of another pass in the top rows of a 16-bit picture.
void PngInfo(png_structp png, png_infop info) {
    auto* run = static_cast<PngRun*>(png_get_progressive_ptr(png));
    const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w != run->size.width || h != run->size.height) png_error(png, "the image does not match its header");
    const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    run->pixelBits = uint64_t(png_get_channels(png, info)) * uint64_t(depth);
    run->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Every IDAT's checksum was checked before the first was fed.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_NO_CHANGE);
    png_set_expand(png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    // As the simplified reader does for 8-bit RGBA (it calls this twice, for the file's default gamma and
    // the screen's, which are the same here: a second call changed no pixel): a file with no gamma of its
    // own, 16-bit too, is taken as sRGB, and one with its own is turned into the screen's. Without the
    // call a linear file's mid-grey shows as 128, not 186.
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    if (depth == 16) png_set_scale_16(png);
    if (!alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8)
        png_error(png, "the image does not convert to 8-bit RGBA");
    if (!run->interlaced) {
        run->rowsLeft = h;
    } else {
        for (int pass = 0; pass < 7; ++pass)
            if (PNG_PASS_COLS(w, pass) != 0) run->rowsLeft += PNG_PASS_ROWS(h, pass);
    }
    if (!PngGoOn(*run)) png_longjmp(png, 1);
}

void PngRow(png_structp png, png_bytep row, png_uint_32 number, int pass) {
    auto* run = static_cast<PngRun*>(png_get_progressive_ptr(png));
    if (!row || run->rowsLeft == 0) return;
    const size_t width = run->size.width;
    uint64_t columns = width;
    if (!run->interlaced) {
        if (number >= run->size.height) png_error(png, "a row past the image");
        std::memcpy(run->out + size_t(number) * width * 4, row, width * 4);
    } else {
        const uint64_t y = PNG_ROW_FROM_PASS_ROW(uint64_t(number), pass);
        if (pass < 0 || pass > 6 || y >= run->size.height) png_error(png, "a row past the image");
        columns = PNG_PASS_COLS(width, pass);
        uint8_t* at = run->out + (size_t(y) * width + PNG_PASS_START_COL(pass)) * 4;
        const size_t step = size_t(PNG_PASS_COL_OFFSET(pass)) * 4;
        for (uint64_t i = 0; i < columns; ++i, at += step, row += 4)
            std::memcpy(at, row, 4);
    }
    const uint64_t inflated = FilteredRowBytes(columns, run->pixelBits);
    gInflated += inflated;
    // The last row ends the read: libpng would go on inflating what the stream holds past it.
    if (--run->rowsLeft == 0) {
        run->done = true;
        png_longjmp(png, 1);
    }
    run->sincePoll += inflated;
    if (run->sincePoll >= kPollBytes) {
        run->sincePoll %= kPollBytes;
        if (!PngGoOn(*run)) png_longjmp(png, 1);
    }
}

// libpng words every fault zlib finds in the pixels' stream as "IDAT: IDAT: ADLER32 checksum mismatch";
// zlib, run again over the same stream, says which fault it is. It stops at the rows' end, as the read
// did, so a stream that runs on costs no more here than there.
std::string DamagedStream(const std::vector<std::string_view>& idats, uint64_t rowBytes) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return "the image data is damaged";
    std::vector<Bytef> sink(kPollBytes);
    uint64_t inflated = 0;
    std::string why;
    for (const std::string_view idat : idats) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(idat.data() + 8));
        z.avail_in = uInt(idat.size() - 12);
        int ret = Z_OK;
        while (z.avail_in > 0 && ret == Z_OK && inflated <= rowBytes) {
            z.next_out = sink.data();
            z.avail_out = uInt(sink.size());
            ret = inflate(&z, Z_NO_FLUSH);
            inflated += sink.size() - z.avail_out;
        }
        if (ret == Z_DATA_ERROR && z.msg) why = std::string("the image data is damaged: ") + z.msg;
        if (ret != Z_OK && ret != Z_BUF_ERROR) break;
    }
    inflateEnd(&z);
    return why.empty() ? "the image data is damaged" : why;
}

// Feeds libpng the head and each IDAT in turn; true once a jump ended the read. Nothing with a
// destructor lives in this frame.
bool FeedPng(PngRun& run, std::string_view head, const std::vector<std::string_view>& idats) {
    if (setjmp(png_jmpbuf(run.png))) return true;
    png_process_data(run.png, run.info, reinterpret_cast<png_bytep>(const_cast<char*>(head.data())),
                     head.size());
    for (const std::string_view idat : idats)
        png_process_data(run.png, run.info, reinterpret_cast<png_bytep>(const_cast<char*>(idat.data())),
                         idat.size());
    return false;
}

}  // namespace

// libpng's progressive reader, fed the file's own chunks from memory, inflates a row at a time as it
// hands the rows over, and the last row the header declares ends it: a stream that runs on past them
// (4,000 MiB of zeros behind one pixel once took seconds) is never inflated. It sees only the chunks
// the pixels depend on: it allocates what an ancillary chunk's length says before reading it (512 MB
// for 90 bytes of text).
bool DecodePng(std::string_view b, Size size, std::vector<uint8_t>& rgba, std::string& why,
               const Cancelled& cancelled) {
    if (!IsPng(b)) {
        why = "not a PNG image";
        return false;
    }
    std::string head(b.substr(0, 8));
    std::vector<std::string_view> idats;  // whole chunks, in order
    for (size_t i = 8; i + 12 <= b.size(); i += 12 + BigEndian(b, i, 4)) {
        const uint64_t length = BigEndian(b, i, 4);
        const std::string_view type = b.substr(i + 4, 4);
        if (length > b.size() - i - 12) {
            if (type != "IDAT") {
                why = "a chunk runs past the end of the file";
                return false;
            }
            break;
        }
        if (type == "IDAT") {
            const std::string_view chunk = b.substr(i + 4, size_t(length) + 4);
            // Checked once here, for every IDAT, and not again by libpng as it reads them.
            if (crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size())) !=
                BigEndian(b, i + 8 + length, 4)) {
                why = "IDAT: CRC error";
                return false;
            }
            idats.push_back(b.substr(i, size_t(length) + 12));
            continue;
        }
        if (!idats.empty() && type != "IEND") continue;  // after the pixels: nothing libpng needs
        if (type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "gAMA" || type == "sRGB" ||
            type == "cHRM")
            head.append(b.substr(i, size_t(length) + 12));
        if (type == "IEND") break;
    }

    PngRun run;
    run.size = size;
    run.cancelled = &cancelled;
    run.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &run, PngFail, PngWarn);
    if (run.png) run.info = png_create_info_struct(run.png);
    if (!run.info) {
        png_destroy_read_struct(&run.png, nullptr, nullptr);
        why = "no memory to read the image";
        return false;
    }
    png_set_benign_errors(run.png, 1);
    png_set_progressive_read_fn(run.png, &run, PngInfo, PngRow, nullptr);
    rgba.assign(size_t(size.width) * size.height * 4, 0);
    run.out = rgba.data();
    const bool jumped = FeedPng(run, head, idats);
    png_destroy_read_struct(&run.png, &run.info, nullptr);
    if (run.done) return true;
    rgba.clear();
    why = run.stopped                ? "cancelled"
          : jumped && run.message[0] ? run.message
          : idats.empty()            ? "the file has no image data"
          : run.message[0]           ? run.message
                                     : "the image data ends before the rows its header declares";
    if (!run.stopped && why.find("ADLER32 checksum mismatch") != std::string::npos) {
        uint64_t rowBytes = 0;
        if (!run.interlaced) {
            rowBytes = uint64_t(size.height) * FilteredRowBytes(size.width, run.pixelBits);
        } else {
            for (int pass = 0; pass < 7; ++pass)
                if (PNG_PASS_COLS(size.width, pass) != 0)
                    rowBytes += uint64_t(PNG_PASS_ROWS(size.height, pass)) *
                                FilteredRowBytes(PNG_PASS_COLS(size.width, pass), run.pixelBits);
        }
        why = DamagedStream(idats, rowBytes);
    }
    return false;
}

uint64_t InflatedBytes() {
    return gInflated.load();
}

std::optional<Size> JpegSize(std::string_view b) {
    if (b.size() < 4 || static_cast<uint8_t>(b[0]) != 0xFF || static_cast<uint8_t>(b[1]) != 0xD8)
        return std::nullopt;
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (static_cast<uint8_t>(b[i]) != 0xFF) return std::nullopt;
        const uint8_t marker = static_cast<uint8_t>(b[i + 1]);
        i += 2;
        if (marker == 0xFF) {  // fill byte
            --i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;           // pixels before any frame
        const size_t length = BigEndian(b, i, 2);
        if (length < 2) return std::nullopt;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || i + 7 > b.size()) return std::nullopt;
            return Size{BigEndian(b, i + 5, 2), BigEndian(b, i + 3, 2)};
        }
        i += length;
    }
    return std::nullopt;
}

namespace {

// Everything the decoder's callbacks reach, in one place that outlives the jump back from a fault.
struct JpegRun {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    bool tooManyScans = false, cancelled = false;
    const Cancelled* goOn = nullptr;
};

[[noreturn]] void JpegFail(j_common_ptr c) {
    auto* run = static_cast<JpegRun*>(c->client_data);
    (*c->err->format_message)(c, run->message);
    std::longjmp(run->jump, 1);
}

// Warnings (corrupt data, a premature end) are not worth a line each: a hostile file has thousands.
void JpegQuiet(j_common_ptr, int) {}

void JpegProgress(j_common_ptr c) {
    auto* run = static_cast<JpegRun*>(c->client_data);
    if (run->info.input_scan_number > kMaxJpegScans) {
        run->tooManyScans = true;
        std::longjmp(run->jump, 1);
    }
    if (!GoOn(*run->goOn)) {
        run->cancelled = true;
        std::longjmp(run->jump, 1);
    }
}

// Nothing with a destructor lives in this frame: a fault jumps back to its setjmp.
bool RunJpeg(JpegRun& run, std::string_view bytes, Size size, std::vector<uint8_t>& rgba) {
    jpeg_decompress_struct& info = run.info;
    info.err = jpeg_std_error(&run.errors);
    run.errors.error_exit = JpegFail;
    run.errors.emit_message = JpegQuiet;
    info.client_data = &run;
    if (setjmp(run.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    run.progress.progress_monitor = JpegProgress;
    info.progress = &run.progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width != size.width ||
        info.image_height != size.height) {
        std::snprintf(run.message, sizeof run.message, "the image does not match its header");
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_width != size.width || info.output_height != size.height || info.output_components != 4) {
        std::snprintf(run.message, sizeof run.message, "the image does not match its header");
        jpeg_destroy_decompress(&info);
        return false;
    }
    const size_t row = size_t(size.width) * 4u;
    rgba.assign(row * size.height, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW at = rgba.data() + row * info.output_scanline;
        jpeg_read_scanlines(&info, &at, 1);
    }
    if (cmyk) {
        // Files with the usual application marker store their inks inverted.
        const bool inverted = info.saw_Adobe_marker;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            int c = rgba[i], m = rgba[i + 1], y = rgba[i + 2], k = rgba[i + 3];
            if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            rgba[i] = uint8_t(c * k / 255), rgba[i + 1] = uint8_t(m * k / 255);
            rgba[i + 2] = uint8_t(y * k / 255), rgba[i + 3] = 255;
        }
    }
    // No jpeg_finish_decompress: it would read on through whatever follows the last scan.
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

bool DecodeJpeg(std::string_view bytes, Size size, std::vector<uint8_t>& rgba, std::string& why,
                const Cancelled& cancelled) {
    auto run = std::make_unique<JpegRun>();
    run->goOn = &cancelled;
    if (RunJpeg(*run, bytes, size, rgba)) return true;
    rgba.clear();
    if (run->tooManyScans)
        why = "more than " + std::to_string(kMaxJpegScans) + " scans";
    else if (run->cancelled)
        why = "cancelled";
    else
        why = run->message[0] ? run->message : "the image does not decode";
    return false;
}

}  // namespace engine::image
