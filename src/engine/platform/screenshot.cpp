/*
 * Turns a texture's pixels into a PNG by wrapping them in a temporary SDL surface, and passes the
 * reason for a failure back as text.
 */
#include "engine/platform/screenshot.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/resources/texture.h"

namespace engine {

bool SavePng(const Texture& texture, const std::string& path, std::string& error) {
    if (!texture.isReadable() || texture.width() <= 0 || texture.height() <= 0) {
        error = "the picture has no pixels";
        return false;
    }
    // SDL only reads the pixels here; the surface does not own them.
    void* pixels = const_cast<uint8_t*>(texture.pixels().data());
    // The pitch is the byte length of one row: four bytes a pixel with no padding, so 540 pixels
    // make 2160 bytes.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, texture.width(), texture.height(), 32,
                                                        texture.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    // Freed before the result is looked at, so both the failing and the successful path release
    // it.
    SDL_FreeSurface(s);
    if (rc != 0) {
        error = std::string("cannot write '") + path + "': " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace engine
