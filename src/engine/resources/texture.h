#pragma once
// Decoded images kept on the CPU: size and RGBA pixels, rows from the top. The renderer uploads them;
// tests read them back. A sprite is a rectangle of a texture with a pivot. Render textures are textures
// too, but live on the GPU only and have no pixels here.
//
// A texture loaded from a packaged PNG keeps the file's bytes and decodes its pixels when they are
// first read: the UI atlas alone is 16 MiB of pixels that a headless run never reads, and that a window
// needs only until they are on the GPU. Textures are read on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mathx.h"
#include "engine/resources/asset.h"

namespace engine {

// How reads outside 0..1 wrap; the renderer samples the same way.
enum class TextureWrapMode { Repeat, Clamp };

class Texture : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Texture;
    // Pixels are width * height * 4 bytes; a short buffer is padded with transparent black.
    Texture(int width, int height, std::vector<uint8_t> rgba);
    AssetKind kind() const override { return AssetKind::Texture; }

    int width() const { return width_; }
    int height() const { return height_; }
    // Decodes the pixels of a texture loaded by DecodeOnRead the first time; valid until DropPixels.
    const std::vector<uint8_t>& pixels() const {
        if (!decoded_) DecodeNow();
        return pixels_;
    }
    // False for textures that live on the GPU only (render textures).
    bool isReadable() const { return readable_; }
    // Transparent black outside the image.
    Color GetPixel(int x, int y) const;
    // Bilinear read at u, v in 0..1 from the lower left, between texel centres, wrapped by wrapMode.
    // Transparent black for a texture without pixels.
    Color GetPixelBilinear(float u, float v) const;

    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    // Off: nearest texel when drawn (pixel art, lookup tables).
    bool bilinear = true;
    // Off: the renderer makes no mipmaps (a video's picture, replaced every frame and drawn at its size).
    bool mipmaps = true;

    // Moves on whenever the pixels are replaced; the renderer uploads them again.
    uint64_t version() const { return version_; }
    // Puts new pixels of the same size in place (a video's next picture) and hands back the old ones for
    // reuse; a buffer of another size is left alone.
    void SwapPixels(std::vector<uint8_t>& rgba) {
        if (!readable_ || rgba.size() != size_t(width_) * size_t(height_) * 4) return;
        if (!decoded_) DecodeNow();
        encoded_.reset();
        pixels_.swap(rgba);
        ++version_;
    }

    // PNG or JPEG bytes from the file `where`, whose extension (.png, .jpg, .jpeg) must name what the
    // bytes are; none, with a log line naming `where`, when they do not decode, are of another format,
    // are more than kMaxImageSide pixels a side or kMaxImagePixels in all, or are a PNG too short for
    // the size it declares.
    static std::shared_ptr<Texture> Decode(std::string_view bytes, const std::string& where);
    static constexpr uint32_t kMaxImageSide = 8192;
    // 64 MiB of pixels: four times the largest packaged page.
    static constexpr uint64_t kMaxImagePixels = 4096u * 4096u;
    // As Decode, but a plain 8-bit RGBA PNG (every packaged one) is checked by its header and its
    // length here and decodes when its pixels are first read. Pixels that do not decode then read as
    // transparent black, with a log line naming `where`.
    static std::shared_ptr<Texture> DecodeOnRead(std::string_view bytes, const std::string& where);
    // Frees the pixels of a texture that can decode them again (one from DecodeOnRead), as the renderer
    // does once they are on the GPU; the next read decodes them anew. Other textures keep theirs.
    void DropPixels();
    bool hasPixelsInMemory() const { return decoded_; }

protected:
    struct GpuOnly {};
    Texture(int width, int height, GpuOnly);

private:
    struct Encoded {
        std::string bytes, where;
    };
    Texture(int width, int height, std::shared_ptr<const Encoded> encoded);
    void DecodeNow() const;

    int width_;
    int height_;
    mutable std::vector<uint8_t> pixels_;
    // The file the pixels decode from, for a texture from DecodeOnRead.
    std::shared_ptr<const Encoded> encoded_;
    mutable bool decoded_ = true;
    bool readable_ = true;
    uint64_t version_ = 1;
};

struct IntRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const IntRect&) const = default;
};

class Sprite : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Sprite;
    // rect in pixels from the top-left corner; pivot in 0..1 of the rect.
    Sprite(std::string name, std::shared_ptr<Texture> texture, IntRect rect, Vec2 pivot = Vec2(0.5f));
    AssetKind kind() const override { return AssetKind::Sprite; }

    const std::string& name() const { return name_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const IntRect& rect() const { return rect_; }
    const Vec2& pivot() const { return pivot_; }
    // Pixels at the left, bottom, right and top edges that a sliced or tiled image keeps unstretched.
    const Vec4& border() const { return border_; }
    void SetBorder(const Vec4& border) { border_ = border; }

private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    IntRect rect_;
    Vec2 pivot_;
    Vec4 border_{0.f};
};

}  // namespace engine
