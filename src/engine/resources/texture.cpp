#include "engine/resources/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/core/log.h"
#include "engine/resources/picture_decode.h"

namespace engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), pixels_(std::move(rgba)) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4u, 0);
}

Texture::Texture(int width, int height, GpuOnly)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), readable_(false) {}

Texture::Texture(int width, int height, std::shared_ptr<const Encoded> encoded)
    : width_(width), height_(height), encoded_(std::move(encoded)), decoded_(false) {}

void Texture::DropPixels() {
    if (!encoded_ || !decoded_) return;
    std::vector<uint8_t>().swap(pixels_);
    decoded_ = false;
}

Color Texture::GetPixel(int x, int y) const {
    if (!readable_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const uint8_t* p =
        &pixels()[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4u];
    return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f);
}

Color Texture::GetPixelBilinear(float u, float v) const {
    if (!readable_ || width_ == 0 || height_ == 0 || !std::isfinite(u) || !std::isfinite(v))
        return Color::Clear();
    // Texel centres sit at (i + 0.5) / size; v counts from the bottom row while pixels start at the top.
    float fx = u * float(width_) - 0.5f;
    float fy = v * float(height_) - 0.5f;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    auto wrap = [this](int i, int n) {
        if (wrapMode == TextureWrapMode::Clamp) return std::clamp(i, 0, n - 1);
        int m = i % n;
        return m < 0 ? m + n : m;
    };
    auto at = [&](int x, int y) { return GetPixel(wrap(x, width_), height_ - 1 - wrap(y, height_)); };
    Color a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    auto mix = [](const Color& p, const Color& q, float t) {
        return Color(p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
                     p.a + (q.a - p.a) * t);
    };
    return mix(mix(a, b, tx), mix(c, d, tx), ty);
}

namespace {

enum class ImageFormat { None, Png, Jpeg };

ImageFormat FormatOfName(const std::string& name) {
    size_t dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") return ImageFormat::Png;
    if (ext == ".jpg" || ext == ".jpeg") return ImageFormat::Jpeg;
    return ImageFormat::None;
}

uint32_t BigEndian(std::string_view b, size_t at, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

struct ImageSize {
    uint32_t width = 0, height = 0;
};

// The size a PNG states in its header, which comes first.
std::optional<ImageSize> PngSize(std::string_view b) {
    if (b.size() < 24 || b.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8) ||
        b.substr(12, 4) != "IHDR")
        return std::nullopt;
    return ImageSize{BigEndian(b, 16, 4), BigEndian(b, 20, 4)};
}

// 8-bit RGBA with no colour-space chunk: its decode is the file's bytes as they stand, whoever
// decodes it (with a gamma or profile chunk, decoders differ on whether to convert).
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

// The size in a JPEG's frame header, found by walking the segments before it.
std::optional<ImageSize> JpegSize(std::string_view b) {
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
            return ImageSize{BigEndian(b, i + 5, 2), BigEndian(b, i + 3, 2)};
        }
        i += length;
    }
    return std::nullopt;
}

// A PNG that PlainRgba8 accepted, `width` by `height` by its header, straight into RGBA pixels with no
// surface and no converted copy beside them; false with `why` when it does not decode.
bool DecodePlainPng(std::string_view bytes, uint32_t width, uint32_t height, std::vector<uint8_t>& pixels,
                    std::string& why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        image.format = PNG_FORMAT_RGBA;
        if (image.width == width && image.height == height) {
            pixels.assign(PNG_IMAGE_SIZE(image), 0);
            if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return true;
        }
    }
    why = image.message[0] ? image.message : "the image does not match its header";
    png_image_free(&image);
    return false;
}

std::shared_ptr<Texture> DecodeAs(std::string_view bytes, const std::string& where, ImageFormat format);

}  // namespace

std::shared_ptr<Texture> Texture::Decode(std::string_view bytes, const std::string& where) {
    if (FormatOfName(where) == ImageFormat::None && !bytes.empty() && bytes.size() <= size_t(INT32_MAX)) {
        LOG_ERROR("resources") << "cannot decode image '" << where
                               << "': only .png, .jpg and .jpeg images are read";
        return nullptr;
    }
    // Only the formats we ship, and only under their own name: the library would sniff any of a dozen
    // formats, and a few bytes posing as one can ask it for gigabytes.
    return DecodeAs(bytes, where, FormatOfName(where));
}

std::shared_ptr<Texture> Texture::DecodeOnRead(std::string_view bytes, const std::string& where) {
    const std::optional<ImageSize> size = PngSize(bytes);
    // Anything else, and any fault its header shows, is decoded now and refused with its error line.
    if (FormatOfName(where) != ImageFormat::Png || bytes.size() > size_t(INT32_MAX) || !size ||
        size->width == 0 || size->height == 0 || size->width > kMaxImageSide ||
        size->height > kMaxImageSide || !PlainRgba8(bytes))
        return Decode(bytes, where);
    return std::shared_ptr<Texture>(
        new Texture(int(size->width), int(size->height),
                    std::make_shared<const Encoded>(Encoded{std::string(bytes), where})));
}

void Texture::DecodeNow() const {
    decoded_ = true;
    if (!encoded_) return;
    std::string why;
    if (!DecodePlainPng(encoded_->bytes, uint32_t(width_), uint32_t(height_), pixels_, why)) {
        LOG_ERROR("resources") << "cannot decode image '" << encoded_->where << "': " << why
                               << "; it reads as transparent black";
        pixels_.assign(size_t(width_) * size_t(height_) * 4u, 0);
    }
}

PictureKind SniffPicture(std::string_view bytes) {
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return PictureKind::Png;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3))
        return PictureKind::Jpeg;
    return PictureKind::Other;
}

std::shared_ptr<Texture> DecodePicture(std::string_view bytes, const std::string& where) {
    switch (SniffPicture(bytes)) {
        case PictureKind::Png:
            return DecodeAs(bytes, where, ImageFormat::Png);
        case PictureKind::Jpeg:
            return DecodeAs(bytes, where, ImageFormat::Jpeg);
        case PictureKind::Other:
            break;
    }
    LOG_ERROR("resources") << "cannot decode picture '" << where << "': neither a PNG nor a JPEG";
    return nullptr;
}

namespace {
std::shared_ptr<Texture> DecodeAs(std::string_view bytes, const std::string& where, ImageFormat format) {
    auto refuse = [&](const std::string& why) -> std::shared_ptr<Texture> {
        LOG_ERROR("resources") << "cannot decode image '" << where << "': " << why;
        return nullptr;
    };
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return refuse("empty or too large");
    std::optional<ImageSize> size;
    if (format == ImageFormat::Png)
        size = PngSize(bytes);
    else if (format == ImageFormat::Jpeg)
        size = JpegSize(bytes);
    else
        return refuse("only .png, .jpg and .jpeg images are read");
    if (!size) return refuse(format == ImageFormat::Png ? "not a PNG image" : "not a JPEG image");
    if (size->width == 0 || size->height == 0) return refuse("the image has no pixels");
    if (size->width > Texture::kMaxImageSide || size->height > Texture::kMaxImageSide)
        return refuse(std::to_string(size->width) + "x" + std::to_string(size->height) + " is larger than " +
                      std::to_string(Texture::kMaxImageSide) + " pixels a side");

    if (format == ImageFormat::Png && PlainRgba8(bytes)) {
        // The usual case (every atlas page).
        std::vector<uint8_t> pixels;
        std::string why;
        if (!DecodePlainPng(bytes, size->width, size->height, pixels, why)) return refuse(why);
        return std::make_shared<Texture>(int(size->width), int(size->height), std::move(pixels));
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = !rw                          ? nullptr
                          : format == ImageFormat::Png ? IMG_LoadPNG_RW(rw)
                                                       : IMG_LoadJPG_RW(rw);
    if (rw) SDL_RWclose(rw);
    if (!loaded) return refuse(IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        LOG_ERROR("resources") << "cannot convert image '" << where << "': " << SDL_GetError();
        return nullptr;
    }
    // The decoder may disagree with the header it was checked against.
    if (rgba->w <= 0 || rgba->h <= 0 || static_cast<uint32_t>(rgba->w) > Texture::kMaxImageSide ||
        static_cast<uint32_t>(rgba->h) > Texture::kMaxImageSide) {
        SDL_FreeSurface(rgba);
        return refuse("the decoded image has no pixels or is too large");
    }
    const size_t width = static_cast<size_t>(rgba->w), height = static_cast<size_t>(rgba->h);
    const size_t row = width * 4u, pitch = static_cast<size_t>(rgba->pitch);
    std::vector<uint8_t> pixels(row * height);
    SDL_LockSurface(rgba);
    const auto* source = static_cast<const uint8_t*>(rgba->pixels);
    for (size_t y = 0; y < height; ++y)
        std::memcpy(pixels.data() + row * y, source + pitch * y, row);
    SDL_UnlockSurface(rgba);
    auto texture = std::make_shared<Texture>(rgba->w, rgba->h, std::move(pixels));
    SDL_FreeSurface(rgba);
    return texture;
}
}  // namespace

Sprite::Sprite(std::string name, std::shared_ptr<Texture> texture, IntRect rect, Vec2 pivot)
    : name_(std::move(name)), texture_(std::move(texture)), rect_(rect), pivot_(pivot) {}

}  // namespace engine
