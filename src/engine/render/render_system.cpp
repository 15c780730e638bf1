/*
 * Keeps the registries of cameras, lights and renderers, the default textures and materials and
 * the pool of temporary render textures, and runs the render phase. Render advances the frame
 * count that ages the pool, connects world canvases, then has the builder fill frame_ for the
 * backend, or skips the building when the backend draws nothing. Blits, rectangles and strips do
 * not wait for that phase: they all end in Immediate, which passes them straight on. The
 * registries hold weak references, so every reader checks for destroyed objects.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/frame_builder.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/resources/material.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// White everywhere, with the shape in alpha alone: it falls with the square of the distance left
// to the rim. Pixel (16, 16) lies 0.044 from the centre and gets alpha 233; pixel (24, 16) lies
// 0.53 away and gets 56.
std::shared_ptr<Texture> SoftDot() {
    const int n = 32;
    std::vector<uint8_t> px(size_t(n * n * 4));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (float(x) + 0.5f) / float(n) * 2.f - 1.f,
                  dy = (float(y) + 0.5f) / float(n) * 2.f - 1.f;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = math::Clamp01(1.f - d);
            uint8_t* p = &px[size_t((y * n + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(a * a * 255.f));
        }
    auto t = std::make_shared<Texture>(n, n, std::move(px));
    // The border pixels round to alpha 0, so clamped coordinates outside the texture stay
    // transparent.
    t->wrapMode = TextureWrapMode::Clamp;
    return t;
}

std::shared_ptr<Material> MakeMaterial(const char* shader) {
    auto m = std::make_shared<Material>();
    m->SetShader(shader);
    return m;
}

}  // namespace

// Ignores an object that is already listed, so Scan and a component's own announcement cannot
// double it. New entries go to the end, and that order decides camera ties and which main camera
// or light is found first.
template <class T>
void RenderSystem::Registry<T>::Add(T* t) {
    for (auto& w : items)
        if (w.get() == t) return;
    items.emplace_back(t);
}

// Also sweeps out entries whose object has been destroyed, so dead ones stay only until the next
// removal.
template <class T>
void RenderSystem::Registry<T>::Remove(T* t) {
    std::erase_if(items, [t](const Weak<T>& w) { return !w || w.get() == t; });
}

RenderSystem::RenderSystem(Engine& engine, std::unique_ptr<RenderBackend> backend)
    : engine_(engine), backend_(backend ? std::move(backend) : std::make_unique<NullRenderBackend>()) {
    if (!Input::Of(engine)) engine.AddSubsystem<Input>(engine);
    shaders_ = std::make_unique<ShaderLibrary>(Resources::Of(engine));
    // The builder gets this object while the default textures and materials below are still null,
    // so its constructor must not use them.
    builder_ = std::make_unique<FrameBuilder>(*this);
    frame_ = std::make_unique<RenderFrame>();
    white_ = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
    particle_ = SoftDot();
    defaultMaterial_ = MakeMaterial("Standard");
    particleMaterial_ = MakeMaterial("Particles/Alpha Blended");
    particleMaterial_->SetTexture("_MainTex", particle_);
    lineMaterial_ = MakeMaterial("Sprites/Default");
    Scan();
    // Registered last, once everything Render uses exists.
    renderToken_ = engine.AddPhaseHandler(
        Phase::Render, [this] { Render(); }, PhaseOrder::kRender);
    LOG_INFO("render") << "renderer: " << backend_->name();
}

RenderSystem::~RenderSystem() {
    // The handler captured this object; left registered, it would call Render on a destroyed one.
    engine_.RemovePhaseHandler(renderToken_);
}

void RenderSystem::Scan() {
    // Components enabled before the renderer came announced themselves to nobody.
    auto& scenes = engine_.scenes();
    // One round more than there are scenes: with 2 scenes, i is 0, 1 and then 2 for the kept
    // scene. A null scene is skipped by the inner loop's condition.
    for (size_t i = 0; i <= scenes.sceneCount(); ++i) {
        Scene* s = i < scenes.sceneCount() ? scenes.GetSceneAt(i) : scenes.keptScene();
        for (size_t r = 0; s && r < s->rootCount(); ++r) {
            std::vector<Camera*> cams;
            std::vector<Light*> lights;
            std::vector<Renderer*> rends;
            s->root(r)->GetComponentsInChildren<Camera>(cams);
            s->root(r)->GetComponentsInChildren<Light>(lights);
            s->root(r)->GetComponentsInChildren<Renderer>(rends);
            for (Camera* c : cams)
                if (c->isActiveAndEnabled()) cameras_.Add(c);
            for (Light* l : lights)
                if (l->isActiveAndEnabled()) lights_.Add(l);
            for (Renderer* x : rends)
                if (x->isActiveAndEnabled()) renderers_.Add(x);
        }
    }
}

Vec2 RenderSystem::screenSize() const {
    Input* in = Input::Of(engine_);
    return in ? in->screenSize() : Vec2(1280.f, 720.f);
}

void RenderSystem::AddCamera(Camera* c) {
    cameras_.Add(c);
}
void RenderSystem::RemoveCamera(Camera* c) {
    cameras_.Remove(c);
}
void RenderSystem::AddLight(Light* l) {
    lights_.Add(l);
}
void RenderSystem::RemoveLight(Light* l) {
    lights_.Remove(l);
}
void RenderSystem::AddRenderer(Renderer* r) {
    renderers_.Add(r);
}
void RenderSystem::RemoveRenderer(Renderer* r) {
    renderers_.Remove(r);
}

// Lower depths come first: A, B and C with depths 1, 0 and 0 come out as B, C, A. The stable sort
// is what keeps B before C.
std::vector<Camera*> RenderSystem::cameras() const {
    std::vector<Camera*> out;
    for (const auto& w : cameras_.items)
        if (Camera* c = w.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

// The first enabled camera with the tag in registry order; depth plays no part. Null when there is
// none, so callers must check.
Camera* RenderSystem::mainCamera() const {
    for (const auto& w : cameras_.items)
        if (Camera* c = w.get(); c && c->isActiveAndEnabled() && c->node()->CompareTag("MainCamera"))
            return c;
    return nullptr;
}

// Lights of other types are passed over, and null means no directional light is enabled.
Light* RenderSystem::mainLight() const {
    for (const auto& w : lights_.items)
        if (Light* l = w.get(); l && l->isActiveAndEnabled() && l->type == LightType::Directional) return l;
    return nullptr;
}

// Leaves out only destroyed renderers; unlike cameras(), it does not ask whether they are enabled.
std::vector<Renderer*> RenderSystem::renderers() const {
    std::vector<Renderer*> out;
    out.reserve(renderers_.items.size());
    for (const auto& w : renderers_.items)
        if (Renderer* r = w.get()) out.push_back(r);
    return out;
}

// Never returns null. A path that failed once is remembered, so it is neither logged nor tried
// again, even if the texture could be loaded later. Having no Resources subsystem counts as a
// failure too.
std::shared_ptr<Texture> RenderSystem::LoadTexture(const std::string& path) {
    // Not cached here: holding textures would keep them from Resources::UnloadUnusedAssets.
    if (missingTextures_.count(path)) return white_;
    std::shared_ptr<Texture> t;
    if (Resources* res = Resources::Of(engine_)) t = res->Load<Texture>(path);
    if (t) return t;
    LOG_ERROR("render") << "no texture '" << path << "'; drawing plain white";
    missingTextures_.insert(path);
    return white_;
}

std::shared_ptr<Texture> RenderSystem::MainTextureOf(const Material& material) {
    if (auto t = material.GetTexture("_MainTex")) return t;
    // Caught before LoadTexture, which would log an error for a material that simply has no
    // texture.
    if (material.mainTexture().empty()) return white_;
    return LoadTexture(material.mainTexture());
}

std::shared_ptr<RenderTexture> RenderSystem::GetTemporary(int width, int height, int depthBits,
                                                          RenderTextureFormat format) {
    // The request is brought to the allowed values before comparing: a width of 0 looks for 1, and
    // depth bits of 20 or 32 look for 24. Compared raw, such a request could miss a texture that
    // suits it.
    auto fits = [&](const Pooled& p) {
        const RenderTexture& t = *p.texture;
        return !p.inUse && t.width() == std::clamp(width, 1, RenderTexture::kMaxSize) &&
               t.height() == std::clamp(height, 1, RenderTexture::kMaxSize) && t.format() == format &&
               t.depthBits() == (depthBits <= 0 ? 0 : (depthBits <= 16 ? 16 : 24));
    };
    for (Pooled& p : pool_)
        if (fits(p)) {
            // Taken until ReleaseTemporary. Nothing here clears the texture, so it may still show
            // what was drawn before.
            p.inUse = true;
            p.lastUsedFrame = frameCount_;
            return p.texture;
        }
    Pooled p;
    p.texture = std::make_shared<RenderTexture>(width, height, depthBits, format);
    p.inUse = true;
    p.lastUsedFrame = frameCount_;
    // The pool shares ownership, so the texture outlives the caller's pointer and can be handed
    // out again.
    pool_.push_back(p);
    return p.texture;
}

// Finds the entry by identity and only marks it free; Render drops it later if nobody takes it.
// The frame is stamped again so that its age counts from the release, not from the request. Null
// is ignored without a warning.
void RenderSystem::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    for (Pooled& p : pool_)
        if (p.texture == texture) {
            p.inUse = false;
            p.lastUsedFrame = frameCount_;
            return;
        }
    if (texture) LOG_WARN("render") << "released a render texture that is not a temporary one";
}

size_t RenderSystem::temporaryInUse() const {
    return size_t(std::count_if(pool_.begin(), pool_.end(), [](const Pooled& p) { return p.inUse; }));
}

// The common end of all textured immediate draws. The mesh and the spans are only borrowed, so a
// backend that wants them after DrawImmediate returns has to copy them, as NullRenderBackend does.
void RenderSystem::Immediate(RenderTexture* target, const Mesh* mesh, std::span<const Vec2> points,
                             std::span<const Vec2> uv, const std::shared_ptr<Texture>& texture,
                             const Material* material, int pass, const char* what) {
    if (!target) {
        LOG_WARN("render") << what << " without a target render texture; nothing drawn";
        return;
    }
    ImmediateDraw d;
    d.target = target;
    d.mesh = mesh;
    d.points = points;
    d.uv = uv;
    d.material = material;
    d.shader = &shaders_->Find(material ? material->shader() : std::string("Hidden/Blit"));
    d.pass = pass;
    // A missing texture becomes white, so the backend gets one with every draw.
    d.texture = texture ? texture : white_;
    backend_->DrawImmediate(d);
}

void RenderSystem::Blit(const std::shared_ptr<Texture>& source, RenderTexture* dest, const Material* material,
                        int pass) {
    // Immediate checks the target too, but the rectangle below already reads its size.
    if (!dest) {
        LOG_WARN("render") << "blit without a target render texture; nothing drawn";
        return;
    }
    DrawTexture(dest, Rect(0.f, 0.f, float(dest->width()), float(dest->height())), source, material, pass);
}

void RenderSystem::DrawTexture(RenderTexture* target, const Rect& r, const std::shared_ptr<Texture>& texture,
                               const Material* material, int pass) {
    // y runs down: the rect's top edge shows the texture's top row.
    const Vec2 corners[] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
    static constexpr Vec2 kUv[] = {{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}};
    if (!backend_->drawsFrames()) {
        Immediate(target, nullptr, corners, kUv, texture, material, pass, "texture drawing");
        return;
    }
    // One mesh serves rectangles and strips and is refilled by each, so its contents last only
    // until the next immediate draw.
    Mesh& m = immediateMesh_;
    m.Clear();
    std::vector<Vec3> v;
    for (Vec2 p : corners)
        v.emplace_back(p, 0.f);
    m.SetVertices(std::move(v));
    m.SetUVs({std::begin(kUv), std::end(kUv)});
    m.SetColors(std::vector<Color>(4, Color::White()));
    // Two triangles that share the diagonal from the top left to the bottom right corner.
    m.SetTriangles({0, 1, 2, 0, 2, 3});
    Immediate(target, &m, {}, {}, texture, material, pass, "texture drawing");
}

void RenderSystem::DrawTriangleStrip(RenderTexture* target, const std::vector<Vec2>& pixels,
                                     const std::vector<Vec2>& uv, const std::shared_ptr<Texture>& texture,
                                     const Material* material, int pass) {
    if (pixels.size() < 3 || pixels.size() != uv.size()) {
        LOG_WARN("render") << "triangle strip of " << pixels.size() << " points and " << uv.size()
                           << " texture coordinates; nothing drawn";
        return;
    }
    // Tyre marks draw strips every frame of a race; headless, nothing would read the mesh.
    if (!backend_->drawsFrames()) {
        Immediate(target, nullptr, pixels, uv, texture, material, pass, "triangle strip");
        return;
    }
    Mesh& m = immediateMesh_;
    m.Clear();
    std::vector<Vec3> v;
    for (Vec2 p : pixels)
        v.emplace_back(p, 0.f);
    std::vector<uint32_t> t;
    // Each point after the second adds a triangle with the two before it: 5 points give 0 1 2, 1 2
    // 3 and 2 3 4. Adding 2 to i, rather than taking 2 from the size, keeps the unsigned sum from
    // wrapping.
    for (uint32_t i = 0; i + 2 < uint32_t(pixels.size()); ++i)
        t.insert(t.end(), {i, i + 1, i + 2});
    m.SetVertices(std::move(v));
    m.SetUVs(uv);
    m.SetColors(std::vector<Color>(pixels.size(), Color::White()));
    m.SetTriangles(std::move(t));
    Immediate(target, &m, {}, {}, texture, material, pass, "triangle strip");
}

void RenderSystem::Clear(RenderTexture* target, const Color& color) {
    if (!target) {
        LOG_WARN("render") << "clear without a target render texture; nothing cleared";
        return;
    }
    backend_->Clear(target, color);
}

// Gives the raycasters of world space canvases a way to turn a screen point into a ray. It runs
// every frame because canvases can appear at any time, and it goes by the UI's draw list, where
// one root may come up many times.
void RenderSystem::ConnectWorldCanvases() {
    UiSystem* ui = UiSystem::Of(engine_);
    if (!ui) return;
    for (const DrawItem& item : ui->drawList()) {
        Canvas* root = item.root.get();
        if (!root || root->renderMode != RenderMode::WorldSpace) continue;
        auto* rc = root->GetComponent<GraphicRaycaster>();
        // A function that is already set stays, whether it came from here or from elsewhere.
        if (!rc || rc->screenToRay) continue;
        // The main camera of the moment, so the canvas follows a camera swap.
        Engine* e = &engine_;
        // Captures the engine alone, so it holds no pointer to this renderer or to a camera that
        // may be destroyed. Without a main camera it returns false and leaves the ray as it was.
        rc->screenToRay = [e](Vec2 screen, Ray& ray) {
            Camera* cam = Camera::Main(*e);
            if (!cam) return false;
            ray = cam->ScreenPointToRay(screen);
            return true;
        };
    }
}

// Fills the caller's frame and leaves frame_ alone. It builds even when the backend draws nothing,
// so a frame can be examined headless.
void RenderSystem::BuildFrame(RenderFrame& frame) {
    builder_->Build(frame);
}

// The count goes up first, so the pool's ages below are measured against the new frame. A texture
// released at count 10 is still there at 130 and goes at 131; one in use stays however old it is.
void RenderSystem::Render() {
    ++frameCount_;
    ConnectWorldCanvases();
    // Temporaries nobody asked for in a while go, so a burst of odd sizes does not stay.
    std::erase_if(pool_, [this](const Pooled& p) { return !p.inUse && frameCount_ - p.lastUsedFrame > 120; });
    // DrawFrame has to run even without a built frame, since that is where NullRenderBackend turns
    // its recorded draws over and counts the frame. The cameras are emptied so that no passes are
    // counted as drawn.
    if (!backend_->drawsFrames()) {
        frame_->cameras.clear();
        backend_->DrawFrame(*frame_);
        return;
    }
    builder_->Build(*frame_);
    backend_->DrawFrame(*frame_);
}

std::shared_ptr<Texture> RenderSystem::ReadPixels(const RenderTexture* target) {
    return backend_->ReadPixels(target, screenSize());
}

}  // namespace engine
