#include "engine/resources/image_decode.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <csetjmp>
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

// The chunks the pixels depend on, copied as they are, with their checksums. libpng allocates what a
// chunk's length says before reading it (512 MB for 90 bytes of a text chunk), and inflates compressed
// text and profiles to whatever size they unpack to; none of those change a pixel, so it never sees
// them. A chunk that runs past the end of the file ends the copy, which libpng then finds cut short.
std::string PixelChunks(std::string_view b, std::string& why) {
    std::string kept(b.substr(0, 8));
    for (size_t i = 8; i + 12 <= b.size();) {
        const uint64_t length = BigEndian(b, i, 4);
        const std::string_view type = b.substr(i + 4, 4);
        if (length > b.size() - i - 12) {
            if (type != "IDAT") why = "a chunk runs past the end of the file";
            break;
        }
        if (type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "gAMA" || type == "sRGB" ||
            type == "cHRM" || type == "IDAT" || type == "IEND")
            kept.append(b.substr(i, size_t(length) + 12));
        if (type == "IEND") break;
        i += size_t(length) + 12;
    }
    return kept;
}

}  // namespace

bool DecodePng(std::string_view bytes, Size size, std::vector<uint8_t>& rgba, std::string& why) {
    const std::string kept = PixelChunks(bytes, why);
    if (!why.empty()) return false;
    // The simplified reader reads from memory with an end that stops it (the file cut short is an
    // error, never a read of what lies past it), and keeps its warnings to itself.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, kept.data(), kept.size())) {
        image.format = PNG_FORMAT_RGBA;
        // 16-bit files from outside are gamma-encoded like 8-bit ones, whatever the default assumes.
        image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
        if (image.width == size.width && image.height == size.height) {
            rgba.assign(PNG_IMAGE_SIZE(image), 0);
            if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return true;
            rgba.clear();
        }
    }
    why = image.message[0] ? image.message : "the image does not match its header";
    png_image_free(&image);
    return false;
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
    bool tooManyScans = false;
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
    info.mem->max_memory_to_use = kMaxJpegMemory;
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

bool DecodeJpeg(std::string_view bytes, Size size, std::vector<uint8_t>& rgba, std::string& why) {
    auto run = std::make_unique<JpegRun>();
    if (RunJpeg(*run, bytes, size, rgba)) return true;
    rgba.clear();
    if (run->tooManyScans)
        why = "more than " + std::to_string(kMaxJpegScans) + " scans";
    else if (run->errors.msg_code == JERR_NO_BACKING_STORE || run->errors.msg_code == JERR_OUT_OF_MEMORY)
        why = "the decoder needs more than " + std::to_string(kMaxJpegMemory >> 20) + " MiB";
    else
        why = run->message[0] ? run->message : "the image does not decode";
    return false;
}

}  // namespace engine::image
