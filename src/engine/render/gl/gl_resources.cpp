/*
 * Creates, caches and frees the GL objects behind meshes, textures and render textures. Lookups in
 * the three maps stamp their entry with frame_; Collect frees meshes by that stamp, textures by
 * stamp or a dead owner, and render targets by a dead owner alone. TextureFor passes render
 * textures on to TargetFor, so drawing into one and sampling it use the same colour texture.
 * Building, Collect and the destructor issue GL calls and need the context current. Pointers
 * handed out lead into the maps and hold until their entry is erased.
 */
#include "engine/render/gl/gl_resources.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"

namespace engine {

namespace {
// An entry last used in frame 100 survives Collect up to frame 400, where the difference is
// exactly 300, and goes in frame 401.
constexpr long long kKeepFrames = 300;

// Deletes whichever of the three objects exist, then resets the whole struct, its size and life
// token included. The zeroed names make a second call harmless, and an fbo of 0 is what TargetFor
// and Scratch take as "not built".
void FreeTarget(GlTarget& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = GlTarget{};
}

// Fills t with a colour texture, a framebuffer and, for depthBits above 0, a depth renderbuffer;
// on failure t ends up empty. t must hold no objects on entry, because the new names overwrite the
// old ones. Framebuffer 0 is bound afterwards, whatever was bound before.
bool MakeTarget(GlTarget& t, int w, int h, bool r8, int depthBits) {
    t.width = w;
    t.height = h;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    if (r8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        // Read as grey everywhere, so a mask shows as one in a raw image too.
        GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    // GL's default minifying filter reads mipmaps. There is only level 0 here, so without this the
    // texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (depthBits > 0) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        // Only two depths are asked for: 1 to 16 bits become 16, anything above becomes 24.
        glRenderbufferStorage(GL_RENDERBUFFER, depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                              w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) FreeTarget(t);
    return ok;
}

}  // namespace

GlResources::~GlResources() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [p, t] : textures_)
        glDeleteTextures(1, &t.id);
    for (auto& [id, t] : targets_)
        FreeTarget(t);
    FreeTarget(scratch_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

void GlResources::Collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture that is gone can't be asked for again, so its entry need not wait for the
        // frame limit.
        if (it->second.texture.expired() || frame_ - it->second.lastUsed > kKeepFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // Render textures keep their contents as long as they live, used or not.
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (it->second.life.expired()) {
            FreeTarget(it->second);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
}

// A vertex array without attributes, made on first use. Core profile GL needs one bound for any
// draw, even when the shader reads no vertex data.
GLuint GlResources::emptyVao() {
    if (!emptyVao_) glGenVertexArrays(1, &emptyVao_);
    return emptyVao_;
}

// Uploads only when the mesh's version differs from the one stored. The key is the mesh's id, not
// its address, so a new mesh at a reused address can't pick up old buffers. An upload leaves the
// vertex array bound while the early return binds nothing, so callers have to bind it themselves.
const GlMesh* GlResources::MeshFor(const Mesh& mesh) {
    GlMesh& m = meshes_[mesh.id()];
    m.lastUsed = frame_;
    if (m.vao && m.version == mesh.version()) return &m;
    if (!m.vao) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        // The vertex array records the attribute layout and the index buffer, so it is bound
        // before either is set. This happens once per mesh; later uploads only refill the buffers.
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        // Twelve floats make 48 bytes a vertex: position at byte 0, normal at 12, colour at 24,
        // texture coordinates at 40. The insert below has to write them in the same order.
        const GLsizei stride = 12 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(10 * sizeof(float)));
    } else {
        // Binding the vertex array brings back its index buffer, but GL_ARRAY_BUFFER is not part
        // of that state and is bound separately.
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    }
    // One interleaved buffer; attributes a mesh lacks get plain defaults.
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& c = mesh.colors();
    const auto& uv = mesh.uv();
    std::vector<float> data;
    data.reserve(v.size() * 12);
    for (size_t i = 0; i < v.size(); ++i) {
        // Tested per vertex, so a list that is too short is filled up from where it ends, and
        // extra entries are ignored.
        Vec3 nn = i < n.size() ? n[i] : Vec3(0.f, 0.f, -1.f);
        Color cc = i < c.size() ? c[i] : Color::White();
        Vec2 tt = i < uv.size() ? uv[i] : Vec2(0.f);
        data.insert(data.end(),
                    {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, cc.r, cc.g, cc.b, cc.a, tt.x, tt.y});
    }
    const size_t vbytes = data.size() * sizeof(float);
    const size_t ibytes = mesh.triangles().size() * sizeof(uint32_t);
    // Same size: overwrite in place; otherwise a fresh store (which also orphans the old one).
    if (vbytes == m.vboBytes)
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), data.data());
    else
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vbytes), data.data(), GL_DYNAMIC_DRAW);
    if (ibytes == m.iboBytes)
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), mesh.triangles().data());
    else
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ibytes), mesh.triangles().data(), GL_DYNAMIC_DRAW);
    m.vboBytes = vbytes;
    m.iboBytes = ibytes;
    m.indexCount = GLsizei(mesh.triangles().size());
    m.version = mesh.version();
    return &m;
}

// Gives 0 for a null, unreadable or empty texture, and then leaves mipmaps as the caller set it.
GLuint GlResources::TextureFor(const std::shared_ptr<Texture>& texture, bool* mipmaps) {
    if (!texture) return 0;
    if (auto* rt = dynamic_cast<const RenderTexture*>(texture.get())) {
        if (mipmaps) *mipmaps = false;
        const GlTarget* t = TargetFor(*rt);
        return t ? t->color : 0;
    }
    GlTexture& e = textures_[texture.get()];
    e.lastUsed = frame_;
    // The key is an address, which a new texture may reuse after the old one dies. The weak
    // pointer to the old owner then locks to null, so the stale entry does not pass for the new
    // texture.
    const bool same = e.id && e.texture.lock() == texture;
    if (same && e.version == texture->version()) {
        if (mipmaps) *mipmaps = e.mipmaps;
        return e.id;
    }
    const int w = texture->width(), h = texture->height();
    // New pixels of a texture already there (a video's next picture) go into the texture it has.
    const bool replace = same && !e.mipmaps && e.width == w && e.height == h && texture->isReadable();
    // Storage that can't be refilled in place is deleted. The zero id also makes same false next
    // time, so a texture with no pixels yet is tried again on each call.
    if (e.id && !replace) {
        glDeleteTextures(1, &e.id);
        e.id = 0;
    }
    e.texture = texture;
    e.version = texture->version();
    if (!texture->isReadable() || w <= 0 || h <= 0) return 0;
    if (!replace) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    // Our pixels start at the top row; GL's start at the bottom.
    const size_t row = size_t(w) * 4;
    const std::vector<uint8_t>& pixels = texture->pixels();
    flipped_.resize(pixels.size());
    // With h = 4, GL row 0 is copied from our row 3 and GL row 3 from our row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.data() + size_t(h - 1 - y) * row, row, flipped_.data() + size_t(y) * row);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (replace)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped_.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped_.data());
    // A large picture's copy is not kept for the next one.
    if (!replace) std::vector<uint8_t>().swap(flipped_);
    // On the GPU now; a packaged picture that someone reads later decodes again from its file's bytes.
    texture->DropPixels();
    e.width = w;
    e.height = h;
    // A 1x1 picture has no smaller level to generate.
    e.mipmaps = texture->mipmaps && (w > 1 || h > 1);
    if (e.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    if (mipmaps) *mipmaps = e.mipmaps;
    return e.id;
}

// Builds the target on the first call and returns that one from then on. A failed build is erased,
// so the next call tries, and logs, again. Building leaves framebuffer 0 bound, so fetch targets
// before binding the one to draw into.
const GlTarget* GlResources::TargetFor(const RenderTexture& rt) {
    GlTarget& t = targets_[rt.id()];
    t.lastUsed = frame_;
    if (t.fbo) return &t;
    t.life = rt.lifeToken();
    if (!MakeTarget(t, rt.width(), rt.height(), rt.format() == RenderTextureFormat::R8, rt.depthBits())) {
        LOG_ERROR("render") << "cannot make a " << rt.width() << "x" << rt.height() << " render texture";
        targets_.erase(rt.id());
        return nullptr;
    }
    t.life = rt.lifeToken();
    // A new render texture starts empty.
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | (t.depth ? GL_DEPTH_BUFFER_BIT : 0));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return &t;
}

// All callers share this one target: asking for another size deletes the previous one, and its
// contents with it. After a failure the result has an fbo of 0, and the next call tries again.
const GlTarget& GlResources::Scratch(int width, int height) {
    if (scratch_.fbo && scratch_.width == width && scratch_.height == height) return scratch_;
    FreeTarget(scratch_);
    if (!MakeTarget(scratch_, width, height, false, 24))
        LOG_ERROR("render") << "cannot make the post-effect target";
    return scratch_;
}

}  // namespace engine
