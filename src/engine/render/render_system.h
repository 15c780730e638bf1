#pragma once
// The renderer of an engine: keeps the cameras, lights and renderers that are enabled, the global shader
// values and keywords, fog, ambient light and skybox, the temporary render textures, and draws every
// frame in the render phase through its backend (OpenGL in a window, the null one headless). Immediate
// drawing into render textures (blits, textured rectangles, triangle strips) goes to the backend at once.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader_globals.h"
#include "engine/render/shader_library.h"

namespace engine {

class Camera;
class FrameBuilder;
class Light;
class Material;
class Renderer;
class Texture;

class RenderSystem : public Subsystem {
public:
    // None as the backend: the null one.
    RenderSystem(Engine& engine, std::unique_ptr<RenderBackend> backend = nullptr);
    ~RenderSystem() override;

    static RenderSystem* Of(Engine& engine) { return engine.GetSubsystem<RenderSystem>(); }

    Engine& engine() const { return engine_; }
    RenderBackend& backend() const { return *backend_; }
    bool drawsFrames() const { return backend_->drawsFrames(); }
    ShaderGlobals& globals() { return globals_; }
    RenderSettings& settings() { return settings_; }
    ShaderLibrary& shaders() { return *shaders_; }
    Vec2 screenSize() const;

    // --- What is there to draw (components announce themselves while enabled) ---
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void AddLight(Light* light);
    void RemoveLight(Light* light);
    void AddRenderer(Renderer* renderer);
    void RemoveRenderer(Renderer* renderer);
    // Enabled cameras by depth, ties in the order they were enabled.
    std::vector<Camera*> cameras() const;
    Camera* mainCamera() const;
    Light* mainLight() const;
    std::vector<Renderer*> renderers() const;

    // --- Textures ---
    // A texture by resource path (from Resources, which caches it); a missing one is one log line and plain
    // white.
    std::shared_ptr<Texture> LoadTexture(const std::string& path);
    std::shared_ptr<Texture> whiteTexture() const { return white_; }
    // A soft round dot, the default look of particles.
    std::shared_ptr<Texture> particleTexture() const { return particle_; }
    std::shared_ptr<Material> defaultMaterial() const { return defaultMaterial_; }
    std::shared_ptr<Material> defaultParticleMaterial() const { return particleMaterial_; }
    std::shared_ptr<Material> defaultLineMaterial() const { return lineMaterial_; }
    // The main texture a material draws with: set at run time, else by path, else white.
    std::shared_ptr<Texture> MainTextureOf(const Material& material);

    // --- Render textures ---
    // A free pooled texture of this size and format, or a new one; give it back with ReleaseTemporary.
    std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                                RenderTextureFormat format = RenderTextureFormat::ARGB32);
    void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    size_t temporaryInUse() const;

    // --- Immediate drawing, in pixels from the target's top left (y down) ---
    // source over the whole of dest through the material's pass (a plain copy without a material).
    void Blit(const std::shared_ptr<Texture>& source, RenderTexture* dest, const Material* material = nullptr,
              int pass = -1);
    void DrawTexture(RenderTexture* target, const Rect& pixels, const std::shared_ptr<Texture>& texture,
                     const Material* material = nullptr, int pass = -1);
    // Points and texture coordinates pairwise; fewer than 3 points or unequal lists draw nothing.
    void DrawTriangleStrip(RenderTexture* target, const std::vector<Vec2>& pixels,
                           const std::vector<Vec2>& uv, const std::shared_ptr<Texture>& texture,
                           const Material* material = nullptr, int pass = -1);
    void Clear(RenderTexture* target, const Color& color);

    // --- Frames ---
    // What the next frame would draw; the render phase calls it and hands the result to the backend.
    void BuildFrame(RenderFrame& frame);
    // The render phase's work; call it directly only outside Engine::Step.
    void Render();
    // The pixels of a render texture, or of the screen for none, as of the last frame; none headless.
    std::shared_ptr<Texture> ReadPixels(const RenderTexture* target = nullptr);
    const RenderStats& stats() const { return backend_->stats(); }

private:
    template <class T>
    struct Registry {
        std::vector<Weak<T>> items;
        void Add(T* t);
        void Remove(T* t);
    };
    struct Pooled {
        std::shared_ptr<RenderTexture> texture;
        bool inUse = false;
        long long lastUsedFrame = 0;
    };
    void Scan();
    void ConnectWorldCanvases();
    // The mesh, or for a backend that draws nothing only the points it would be built from.
    void Immediate(RenderTexture* target, const Mesh* mesh, std::span<const Vec2> points,
                   std::span<const Vec2> uv, const std::shared_ptr<Texture>& texture,
                   const Material* material, int pass, const char* what);

    Engine& engine_;
    std::unique_ptr<RenderBackend> backend_;
    ShaderGlobals globals_;
    RenderSettings settings_;
    std::unique_ptr<ShaderLibrary> shaders_;
    std::unique_ptr<FrameBuilder> builder_;
    std::unique_ptr<RenderFrame> frame_;
    Registry<Camera> cameras_;
    Registry<Light> lights_;
    Registry<Renderer> renderers_;
    std::unordered_set<std::string> missingTextures_;
    std::shared_ptr<Texture> white_, particle_;
    std::shared_ptr<Material> defaultMaterial_, particleMaterial_, lineMaterial_;
    std::vector<Pooled> pool_;
    Mesh immediateMesh_;
    EventToken renderToken_ = 0;
    long long frameCount_ = 0;
};

}  // namespace engine
