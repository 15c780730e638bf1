#pragma once
// What the GPU holds for our meshes, textures and render textures, made on first use and uploaded again
// when a mesh's or a texture's version moves on. Entries of meshes and textures nobody drew for a while are
// freed.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Mesh;
class RenderTexture;
class Texture;

struct GlMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t version = 0;
    size_t vboBytes = 0, iboBytes = 0;
    long long lastUsed = 0;
};

struct GlTexture {
    std::weak_ptr<const Texture> texture;
    GLuint id = 0;
    bool mipmaps = false;
    uint64_t version = 0;
    int width = 0, height = 0;
    long long lastUsed = 0;
};

struct GlTarget {
    std::weak_ptr<const void> life;
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    long long lastUsed = 0;
};

class GlResources {
public:
    ~GlResources();
    void BeginFrame(long long frame) { frame_ = frame; }
    // Frees what was not used for a while (and what belongs to textures that are gone).
    void Collect();

    const GlMesh* MeshFor(const Mesh& mesh);
    // The texture's GPU side; render textures give their colour buffer. 0 when it cannot be made.
    GLuint TextureFor(const std::shared_ptr<Texture>& texture, bool* mipmaps = nullptr);
    const GlTarget* TargetFor(const RenderTexture& texture);
    // An offscreen colour and depth target of this size, for post effects.
    const GlTarget& Scratch(int width, int height);
    GLuint emptyVao();

private:
    std::unordered_map<uint64_t, GlMesh> meshes_;
    std::unordered_map<const Texture*, GlTexture> textures_;
    std::unordered_map<uint64_t, GlTarget> targets_;
    GlTarget scratch_;
    GLuint emptyVao_ = 0;
    // Rows turned the GL way up, kept between uploads: a video uploads a picture every frame.
    std::vector<uint8_t> flipped_;
    long long frame_ = 0;
};

}  // namespace engine
