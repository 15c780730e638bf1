/*
 * Builds GPU-only textures whose sides are forced into 1..kMaxSize before the base class sees
 * them.
 */
#include "engine/render/render_texture.h"

#include <algorithm>
#include <atomic>

#include "engine/core/log.h"

namespace engine {

namespace {
int CheckedSize(int v, const char* what) {
    int c = std::clamp(v, 1, RenderTexture::kMaxSize);
    if (c != v) LOG_WARN("render") << "render texture " << what << " " << v << " set to " << c;
    return c;
}
uint64_t NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
}  // namespace

// Depth rounds up to a size on offer: 0 or less gives 0, 1..16 gives 16, and more gives 24, even
// for 32.
RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : Texture(CheckedSize(width, "width"), CheckedSize(height, "height"), GpuOnly{}),
      depthBits_(depthBits <= 0 ? 0 : (depthBits <= 16 ? 16 : 24)),
      format_(format),
      id_(NextId()) {
    wrapMode = TextureWrapMode::Clamp;
}

}  // namespace engine
