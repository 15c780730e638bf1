#include "engine/resources/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), pixels_(std::move(rgba)) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4u, 0);
}

Texture::Texture(int width, int height, GpuOnly)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), readable_(false) {}

Color Texture::GetPixel(int x, int y) const {
    if (!readable_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4u];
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

std::shared_ptr<Texture> Texture::Decode(std::string_view bytes, const std::string& where) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        LOG_ERROR("resources") << "cannot decode image '" << where << "': empty or too large";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        LOG_ERROR("resources") << "cannot decode image '" << where << "': " << IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        LOG_ERROR("resources") << "cannot convert image '" << where << "': " << SDL_GetError();
        return nullptr;
    }
    const size_t row = static_cast<size_t>(rgba->w) * 4u;
    std::vector<uint8_t> pixels(row * static_cast<size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&pixels[row * static_cast<size_t>(y)],
                    static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, row);
    SDL_UnlockSurface(rgba);
    auto texture = std::make_shared<Texture>(rgba->w, rgba->h, std::move(pixels));
    SDL_FreeSurface(rgba);
    return texture;
}

Sprite::Sprite(std::string name, std::shared_ptr<Texture> texture, IntRect rect, Vec2 pivot)
    : name_(std::move(name)), texture_(std::move(texture)), rect_(rect), pivot_(pivot) {}

}  // namespace engine
