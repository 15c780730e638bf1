#pragma once
// The OpenGL 3.3 backend. It needs a current context (the window's) when it is made and whenever it
// draws; MakeGlBackend refuses, with the reason, when the context is missing or too old.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/render_backend.h"

namespace engine {

class Texture;

// loadTexture resolves texture paths that materials name beyond their main texture.
std::unique_ptr<RenderBackend> MakeGlBackend(
    std::string& error, std::function<std::shared_ptr<Texture>(const std::string&)> loadTexture = {});

}  // namespace engine
