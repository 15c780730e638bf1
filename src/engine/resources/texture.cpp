#include "engine/resources/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "engine/core/log.h"

namespace engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), pixels_(std::move(rgba)) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4u, 0);
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4u];
    return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f);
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
