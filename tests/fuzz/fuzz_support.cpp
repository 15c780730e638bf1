/*
 * Sets up the shared content root on first use, in a folder named by process id so that parallel
 * runs stay apart.
 */
#include "fuzz_support.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

namespace fuzzing {

FuzzContent& FuzzContent::Get() {
    static FuzzContent content;
    return content;
}

FuzzContent::FuzzContent() {
    root_ = std::filesystem::temp_directory_path() / ("mc-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "Atlas");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    IMG_SavePNG(s, (root_ / "Atlas/game.png").c_str());
    SDL_FreeSurface(s);
    resources_ = std::make_unique<engine::Resources>(std::vector<std::filesystem::path>{root_});
}

FuzzContent::~FuzzContent() {
    // Resources go before their folder; the error code keeps a failed removal from throwing.
    resources_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

}  // namespace fuzzing
