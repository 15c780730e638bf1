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
#include <mutex>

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

// What the rows of the header take inflated: each row's filter byte and packed samples, pass by pass when
// interlaced (a pass with no pixels has no rows). A header libpng refuses may come out as anything.
uint64_t FilteredBytes(std::string_view b) {
    const uint32_t w = BigEndian(b, 16, 4), h = BigEndian(b, 20, 4);
    const uint8_t depth = static_cast<uint8_t>(b[24]), type = static_cast<uint8_t>(b[25]);
    const uint64_t samples = type == 0 || type == 3 ? 1 : type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 0;
    const auto rows = [bits = samples * depth](uint64_t columns, uint64_t count) -> uint64_t {
        return columns == 0 ? 0 : count * (1 + (columns * bits + 7) / 8);
    };
    if (b[28] == 0) return rows(w, h);
    uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass)
        total += rows(PNG_PASS_COLS(uint64_t(w), pass), PNG_PASS_ROWS(uint64_t(h), pass));
    return total;
}

// The file as libpng reads it: the chunks before the first IDAT that the pixels depend on, copied as they
// are with their checksums; then one IDAT holding exactly the rows the header declares, inflated from the
// file's own IDATs as libpng asks for them and stored uncompressed; then the end. libpng inflates a
// stream to its end whatever the header says (4,000 MiB of zeros behind one pixel took seconds), and
// allocates what an ancillary chunk's length says before reading it (512 MB for 90 bytes of text): it
// sees neither.
class PngFeed {
public:
    // Empty `why` when the file can be fed.
    PngFeed(std::string_view b, const Cancelled& cancelled, std::string& why) : cancelled_(cancelled) {
        head_.assign(b.substr(0, 8));
        for (size_t i = 8; i + 12 <= b.size(); i += 12 + BigEndian(b, i, 4)) {
            const uint64_t length = BigEndian(b, i, 4);
            const std::string_view type = b.substr(i + 4, 4);
            if (length > b.size() - i - 12) {
                if (type != "IDAT") why = "a chunk runs past the end of the file";
                break;
            }
            if (type == "IDAT") {
                const std::string_view chunk = b.substr(i + 4, size_t(length) + 4);
                // libpng refuses a critical chunk whose checksum is wrong; this one it never sees.
                if (crc32(0, Bytes(chunk.data()), uInt(chunk.size())) != BigEndian(b, i + 8 + length, 4)) {
                    why = "IDAT: CRC error";
                    return;
                }
                packed_.push_back(chunk.substr(4));
                continue;
            }
            if (!packed_.empty() && type != "IEND") continue;  // after the pixels: nothing libpng needs
            if (type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "gAMA" || type == "sRGB" ||
                type == "cHRM")
                head_.append(b.substr(i, size_t(length) + 12));
            if (type == "IEND") break;
        }
        if (!why.empty() || packed_.empty()) return;  // libpng finds no pixels, and says so
        // Stored blocks carry at most 65535 bytes each, behind a five-byte header.
        left_ = FilteredBytes(b);
        const uint64_t length = 2 + (left_ + 65534) / 65535 * 5 + left_ + 4;
        if (length > PNG_UINT_31_MAX) {
            why = "the image data is too large";
            return;
        }
        head_ += BigEndian32(uint32_t(length));
        const size_t typeAt = head_.size();
        head_ += "IDAT\x78\x01";  // a zlib header: a 32 KiB window, no dictionary
        crc_ = crc32(0, Bytes(head_.data() + typeAt), uInt(head_.size() - typeAt));
        if (inflateInit(&zip_) != Z_OK) why = "no memory to inflate the image data";
        zipOpen_ = why.empty();
    }
    ~PngFeed() {
        if (zipOpen_) inflateEnd(&zip_);
    }
    PngFeed(const PngFeed&) = delete;
    PngFeed& operator=(const PngFeed&) = delete;

    // Set when the feed stopped libpng: why, in its words.
    const std::string& fault() const { return fault_; }

    // stdio's read, for a stream of the feed.
    static ssize_t Read(void* cookie, char* out, size_t n) {
        return static_cast<PngFeed*>(cookie)->Read(out, n);
    }

private:
    static const Bytef* Bytes(const char* at) { return reinterpret_cast<const Bytef*>(at); }
    static std::string BigEndian32(uint32_t v) {
        return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }

    ssize_t Read(char* out, size_t n) {
        size_t given = 0;
        while (given < n) {
            if (at_ == head_.size()) {
                if (!Next()) return fault_.empty() ? ssize_t(given) : -1;
                continue;
            }
            const size_t take = std::min(n - given, head_.size() - at_);
            std::memcpy(out + given, head_.data() + at_, take);
            at_ += take;
            given += take;
        }
        return ssize_t(given);
    }

    // The next piece of the file into head_: a stored block of rows, then the stream's and the chunk's
    // checksums and the end. False at the end of the file or on a fault.
    bool Next() {
        head_.clear();
        at_ = 0;
        if (!zipOpen_ || ended_) return false;
        if (left_ == 0) {
            ended_ = true;
            head_ = BigEndian32(uint32_t(adler_));
            crc_ = crc32(crc_, Bytes(head_.data()), 4);
            head_ += BigEndian32(uint32_t(crc_));
            head_.append("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
            return true;
        }
        if (!GoOn(cancelled_)) {
            fault_ = "cancelled";
            return false;
        }
        const size_t block = size_t(std::min<uint64_t>(left_, 65535));
        head_.resize(5 + block);
        head_[0] = char(left_ == block ? 1 : 0);  // the last block says so
        head_[1] = char(block), head_[2] = char(block >> 8);
        head_[3] = char(~block), head_[4] = char(~block >> 8);
        zip_.next_out = reinterpret_cast<Bytef*>(head_.data() + 5);
        zip_.avail_out = uInt(block);
        while (zip_.avail_out > 0) {
            if (zip_.avail_in == 0) {
                if (chunk_ == packed_.size()) {
                    fault_ = "the image data ends before the rows its header declares";
                    break;
                }
                zip_.next_in = const_cast<Bytef*>(Bytes(packed_[chunk_].data()));
                zip_.avail_in = uInt(packed_[chunk_].size());
                ++chunk_;
                continue;
            }
            const uInt room = zip_.avail_out;
            const int status = inflate(&zip_, Z_NO_FLUSH);
            gInflated += room - zip_.avail_out;
            if (status == Z_OK || (status == Z_BUF_ERROR && zip_.avail_in == 0)) continue;
            if (status == Z_STREAM_END && zip_.avail_out == 0) break;  // the last row ends the stream
            fault_ = status == Z_STREAM_END ? "the image data ends before the rows its header declares"
                     : zip_.msg             ? std::string("IDAT: ") + zip_.msg
                                            : "IDAT: the image data does not inflate";
            break;
        }
        if (!fault_.empty()) return false;
        left_ -= block;
        adler_ = adler32(adler_, Bytes(head_.data() + 5), uInt(block));
        crc_ = crc32(crc_, Bytes(head_.data()), uInt(head_.size()));
        return true;
    }

    const Cancelled& cancelled_;
    std::string head_;  // what is read next, from at_
    size_t at_ = 0;
    std::vector<std::string_view> packed_;  // the file's IDAT data, in order
    size_t chunk_ = 0;
    z_stream zip_{};
    bool zipOpen_ = false, ended_ = false;
    uint64_t left_ = 0;  // bytes of rows not yet stored
    uLong crc_ = 0, adler_ = adler32(0, nullptr, 0);
    std::string fault_;
};

}  // namespace

bool DecodePng(std::string_view bytes, Size size, std::vector<uint8_t>& rgba, std::string& why,
               const Cancelled& cancelled) {
    PngFeed feed(bytes, cancelled, why);
    if (!why.empty()) return false;
    FILE* file = fopencookie(&feed, "r", cookie_io_functions_t{PngFeed::Read, nullptr, nullptr, nullptr});
    if (!file) {
        why = "no memory to read the image";
        return false;
    }
    // The simplified reader keeps its warnings to itself; the feed's end stops it (the file cut short
    // is an error, never a read of what lies past it).
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    bool done = false;
    if (png_image_begin_read_from_stdio(&image, file)) {
        image.format = PNG_FORMAT_RGBA;
        // 16-bit files from outside are gamma-encoded like 8-bit ones, whatever the default assumes.
        image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
        if (image.width == size.width && image.height == size.height) {
            rgba.assign(PNG_IMAGE_SIZE(image), 0);
            done = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
            if (!done) rgba.clear();
        }
    }
    if (!done) {
        why = !feed.fault().empty() ? feed.fault()
              : image.message[0]    ? image.message
                                    : "the image does not match its header";
        png_image_free(&image);
    }
    std::fclose(file);
    return done;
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
