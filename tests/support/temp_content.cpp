/*
 * Makes a folder unique to the process and the object, writes files and generated images below it,
 * creating parent folders as needed, and deletes the whole tree in the destructor.
 */
#include "support/temp_content.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

namespace testsupport {

TempContent::TempContent() {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("mc-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A process id can come round again, so a folder left by an earlier run is emptied first.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
}

TempContent::~TempContent() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TempContent::Write(std::string_view relative, std::string_view bytes) const {
    std::filesystem::path p = root_ / std::string(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

void TempContent::WriteImage(std::string_view relative, int w, int h,
                             const std::function<uint32_t(int, int)>& pixel) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixel(x, y);
            // Rows are stepped by pitch, which may be more than w * 4 bytes.
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            // RGBA32 means the bytes R, G, B, A in memory on either endianness: 0x11223344 is
            // stored as 11 22 33 44.
            p[0] = uint8_t(c >> 24), p[1] = uint8_t(c >> 16), p[2] = uint8_t(c >> 8), p[3] = uint8_t(c);
        }
    std::filesystem::path p = root_ / std::string(relative);
    std::filesystem::create_directories(p.parent_path());
    if (p.extension() == ".png")
        IMG_SavePNG(s, p.c_str());
    else
        IMG_SaveJPG(s, p.c_str(), 95);
    SDL_FreeSurface(s);
}

}  // namespace testsupport
