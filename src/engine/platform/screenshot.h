#pragma once
// Writes a readable texture (rows from the top) as a PNG file through SDL2_image.
#include <string>

namespace engine {

class Texture;

// False, with the reason in error, when the texture has no pixels or the file cannot be written.
bool SavePng(const Texture& texture, const std::string& path, std::string& error);

}  // namespace engine
