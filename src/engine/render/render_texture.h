#pragma once
// A texture the GPU draws into: cameras render into it, blits and immediate drawing write it, shaders and
// raw images read it. Its pixels live on the GPU only (read them back through RenderSystem::ReadPixels).
// One-channel ones hold masks such as the tyre-mark map.
#include <cstdint>
#include <memory>

#include "engine/resources/texture.h"

namespace engine {

enum class RenderTextureFormat { ARGB32, R8 };

class RenderTexture : public Texture {
public:
    static constexpr int kMaxSize = 8192;
    // Sizes outside 1..kMaxSize are clamped with a log line; depthBits 0 (none), 16 or 24.
    RenderTexture(int width, int height, int depthBits = 24,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32);

    int depthBits() const { return depthBits_; }
    RenderTextureFormat format() const { return format_; }
    // Stays the same for its whole life, so the GPU side can tell textures apart.
    uint64_t id() const { return id_; }
    // Expires with the texture, so the GPU side can free what it made for it.
    std::weak_ptr<const void> lifeToken() const { return life_; }

private:
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
    int depthBits_;
    RenderTextureFormat format_;
    uint64_t id_;
};

}  // namespace engine
