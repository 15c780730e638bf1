/*
 * Turns PNG and JPEG bytes into textures and reads colours back from them. Decode and
 * DecodePicture go through DecodeAs, which checks the declared size before it decodes a pixel.
 * DecodeOnRead makes the same checks for a plain PNG but stores the bytes, and the first pixels()
 * call runs DecodeNow. While decoded_ is false, pixels_ is empty and encoded_ holds what refills
 * it; DropPixels returns a texture to that state.
 */
#include "engine/resources/texture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/resources/image_decode.h"
#include "engine/resources/picture_decode.h"

namespace engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), pixels_(std::move(rgba)) {
    // A longer buffer is cut as well, so pixels_ matches the size exactly and GetPixel can index
    // it after checking only x and y. The factors are widened first so that the product is not
    // computed in int.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4u, 0);
}

// decoded_ keeps its default of true, so pixels() returns an empty buffer here and does not try to
// decode.
Texture::Texture(int width, int height, GpuOnly)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), readable_(false) {}

Texture::Texture(int width, int height, std::shared_ptr<const Encoded> encoded)
    : width_(width), height_(height), encoded_(std::move(encoded)), decoded_(false) {}

void Texture::DropPixels() {
    // Without encoded_ the pixels could not be made again. That includes a texture that went
    // through SwapPixels, which resets encoded_.
    if (!encoded_ || !decoded_) return;
    // Swapping with an empty temporary releases the memory; clear() would keep the capacity.
    std::vector<uint8_t>().swap(pixels_);
    decoded_ = false;
}

Color Texture::GetPixel(int x, int y) const {
    // Tested before pixels() is called, so a read outside the image does not set off a decode.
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
    // With a width of 4, u = 0.5 gives fx = 1.5: x0 is 1 and tx is 0.5, halfway between columns 1
    // and 2.
    float fy = v * float(height_) - 0.5f;
    // floor, not a bare cast, which rounds towards zero: u = 0 gives fx = -0.5, which must become
    // column -1 with tx 0.5, not column 0 with tx -0.5.
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    auto wrap = [this](int i, int n) {
        if (wrapMode == TextureWrapMode::Clamp) return std::clamp(i, 0, n - 1);
        // % keeps the sign of i, so -1 % 4 is -1 and needs n added to reach 3, the last column.
        int m = i % n;
        return m < 0 ? m + n : m;
    };
    // y is wrapped while it still counts from the bottom and flipped afterwards, so row 0 reads
    // the last stored row and the index stays inside the image.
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

// Takes the text from the last dot in any letter case, so "a.PNG" is Png; a name without a dot is
// None.
ImageFormat FormatOfName(const std::string& name) {
    size_t dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") return ImageFormat::Png;
    if (ext == ".jpg" || ext == ".jpeg") return ImageFormat::Jpeg;
    return ImageFormat::None;
}

// Why a picture of this size is not decoded at all; empty when it may be.
std::string Oversize(image::Size size) {
    if (size.width == 0 || size.height == 0) return "the image has no pixels";
    if (size.width > Texture::kMaxImageSide || size.height > Texture::kMaxImageSide)
        return std::to_string(size.width) + "x" + std::to_string(size.height) + " is larger than " +
               std::to_string(Texture::kMaxImageSide) + " pixels a side";
    // Multiplied in 64 bits so that the product cannot wrap. This limit is needed beside the one
    // on sides: 8192x4096 passes that one but has twice the pixels allowed.
    if (uint64_t(size.width) * size.height > Texture::kMaxImagePixels)
        return std::to_string(size.width) + "x" + std::to_string(size.height) + " is more than " +
               std::to_string(Texture::kMaxImagePixels) + " pixels";
    return {};
}

// Logs why it refused, or says it in `why` when given (off the main thread, where nothing logs).
std::shared_ptr<Texture> DecodeAs(std::string_view bytes, const std::string& where, ImageFormat format,
                                  std::string* why = nullptr, const image::Cancelled& cancelled = {});

}  // namespace

std::shared_ptr<Texture> Texture::Decode(std::string_view bytes, const std::string& where) {
    // Empty or oversized input is let through to DecodeAs, so that its log line gives that reason
    // and not the extension.
    if (FormatOfName(where) == ImageFormat::None && !bytes.empty() && bytes.size() <= size_t(INT32_MAX)) {
        LOG_ERROR("resources") << "cannot decode image '" << where
                               << "': only .png, .jpg and .jpeg images are read";
        return nullptr;
    }
    // Only the formats we ship, and only under their own name.
    return DecodeAs(bytes, where, FormatOfName(where));
}

std::shared_ptr<Texture> Texture::DecodeOnRead(std::string_view bytes, const std::string& where) {
    // Reads only the size the header declares. It may be none, so the condition below must test it
    // before the checks that dereference it.
    const std::optional<image::Size> size = image::PngSize(bytes);
    // Anything else, and any fault its header shows, is decoded now and refused with its error line;
    // so is a header over too few bytes, whose first read would be the whole picture in transparent black.
    if (FormatOfName(where) != ImageFormat::Png || bytes.size() > size_t(INT32_MAX) || !size ||
        !Oversize(*size).empty() || !image::PlainRgba8(bytes) || !image::PngShortfall(bytes, *size).empty())
        return Decode(bytes, where);
    // The bytes are copied because the view may not outlive this call, while the decode can come
    // much later. The constructor is private, which is why make_shared cannot be used.
    return std::shared_ptr<Texture>(
        new Texture(int(size->width), int(size->height),
                    std::make_shared<const Encoded>(Encoded{std::string(bytes), where})));
}

void Texture::DecodeNow() const {
    // Set before the attempt, so a picture that fails is not decoded and logged again on each
    // read; only DropPixels brings another try.
    decoded_ = true;
    if (!encoded_) return;
    std::string why;
    if (!image::DecodePng(encoded_->bytes, image::Size{uint32_t(width_), uint32_t(height_)}, pixels_, why)) {
        LOG_ERROR("resources") << "cannot decode image '" << encoded_->where << "': " << why
                               << "; it reads as transparent black";
        // The buffer must still have its full size, since GetPixel indexes it by width and height.
        pixels_.assign(size_t(width_) * size_t(height_) * 4u, 0);
    }
}

// Goes by the leading bytes alone, so pictures given to DecodePicture need no extension. Input
// shorter than a signature is Other.
PictureKind SniffPicture(std::string_view bytes) {
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return PictureKind::Png;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3))
        return PictureKind::Jpeg;
    return PictureKind::Other;
}

std::shared_ptr<Texture> DecodePicture(std::string_view bytes, const std::string& where) {
    std::string why;
    // The overload called here puts its reason in why and logs nothing, which leaves the one log
    // line to this function.
    std::shared_ptr<Texture> texture = DecodePicture(bytes, why);
    if (!texture) LOG_ERROR("resources") << "cannot decode picture '" << where << "': " << why;
    return texture;
}

std::shared_ptr<Texture> DecodePicture(std::string_view bytes, std::string& why,
                                       const std::function<bool()>& cancelled) {
    switch (SniffPicture(bytes)) {
        case PictureKind::Png:
            // The name can be empty because DecodeAs uses it only for logging, which passing &why
            // turns off.
            return DecodeAs(bytes, {}, ImageFormat::Png, &why, cancelled);
        case PictureKind::Jpeg:
            return DecodeAs(bytes, {}, ImageFormat::Jpeg, &why, cancelled);
        case PictureKind::Other:
            break;
    }
    why = "neither a PNG nor a JPEG";
    return nullptr;
}

namespace {
std::shared_ptr<Texture> DecodeAs(std::string_view bytes, const std::string& where, ImageFormat format,
                                  std::string* said, const image::Cancelled& cancelled) {
    auto refuse = [&](const std::string& why) -> std::shared_ptr<Texture> {
        if (said)
            *said = why;
        else
            LOG_ERROR("resources") << "cannot decode image '" << where << "': " << why;
        return nullptr;
    };
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return refuse("empty or too large");
    std::optional<image::Size> size;
    if (format == ImageFormat::Png)
        size = image::PngSize(bytes);
    else if (format == ImageFormat::Jpeg)
        size = image::JpegSize(bytes);
    else
        return refuse("only .png, .jpg and .jpeg images are read");
    // A size is read only by the named format's own reader, so bytes that reader does not
    // recognise are refused here.
    if (!size) return refuse(format == ImageFormat::Png ? "not a PNG image" : "not a JPEG image");
    if (std::string why = Oversize(*size); !why.empty()) return refuse(why);
    // Done before decoding, so a short file that declares a large picture is refused without its
    // pixels being produced.
    if (format == ImageFormat::Png)
        if (std::string why = image::PngShortfall(bytes, *size); !why.empty()) return refuse(why);

    std::vector<uint8_t> pixels;
    std::string why;
    const bool decoded = format == ImageFormat::Png ? image::DecodePng(bytes, *size, pixels, why, cancelled)
                                                    : image::DecodeJpeg(bytes, *size, pixels, why, cancelled);
    if (!decoded) return refuse(why);
    // The casts to int cannot overflow, as Oversize has limited both sides to kMaxImageSide.
    return std::make_shared<Texture>(int(size->width), int(size->height), std::move(pixels));
}
}  // namespace

// Stores rect unchecked; for atlas entries SpriteAtlas::FromJson has already compared it with the
// texture.
Sprite::Sprite(std::string name, std::shared_ptr<Texture> texture, IntRect rect, Vec2 pivot)
    : name_(std::move(name)), texture_(std::move(texture)), rect_(rect), pivot_(pivot) {}

}  // namespace engine
