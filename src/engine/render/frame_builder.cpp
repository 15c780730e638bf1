/*
 * Gathers what the render system holds into one RenderFrame: sky, light, a pass for each camera
 * with something to draw into, and the UI. Build resets the per-frame state, then has Collect fill
 * each pass: it filters by layer and frustum, makes meshes for lines, trails and particles, and
 * sorts the items for drawing. Those made meshes come from a pool that the next Build takes back,
 * and the frame also points at settings, globals, materials and meshes it does not own. A frame is
 * therefore good only until the next Build, and only while those objects live.
 */
#include "engine/render/frame_builder.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/particles.h"
#include "engine/render/render_system.h"
#include "engine/render/strip_builder.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/vignette.h"
#include "engine/resources/material.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// Six planes facing inwards, for testing boxes in world space. The planes are not normalised,
// which is enough here because just the sign of the result is used; do not read distances from
// them.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& vp) {
        // Rows of the combined matrix give the planes (x, y and z between -w and w).
        Vec4 r0(vp[0][0], vp[1][0], vp[2][0], vp[3][0]);
        Vec4 r1(vp[0][1], vp[1][1], vp[2][1], vp[3][1]);
        Vec4 r2(vp[0][2], vp[1][2], vp[2][2], vp[3][2]);
        Vec4 r3(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    bool Sees(const Bounds& b) const {
        for (const Vec4& p : planes) {
            Vec3 n(p);
            // The box's reach along the plane's normal. With normal (1, 0, 0), p.w 5 and a centre
            // at x -6, an extent of 2 gives 1 and the box stays, while an extent of 0.5 gives -0.5
            // and it is dropped. A box near a corner of the view may pass though it is outside;
            // that costs a draw, not a missing object.
            float r =
                std::fabs(n.x) * b.extents.x + std::fabs(n.y) * b.extents.y + std::fabs(n.z) * b.extents.z;
            if (glm::dot(n, b.center) + p.w + r < 0.f) return false;
        }
        return true;
    }
};

bool Transparent(int queue) {
    return queue >= queue::kFirstTransparent;
}

// Does not clamp t, and blends alpha along with the colour.
Color Mix(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

// The node itself counts as well as its ancestors.
bool UnderCanvas(const Node* node) {
    for (const Node* n = node; n; n = n->parent())
        if (n->GetComponent<Canvas>()) return true;
    return false;
}

Color Times(const Color& a, const Color& b) {
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

}  // namespace

// Hands out an emptied mesh from the pool, which grows to the most ever needed in one frame. The
// meshes are held by pointer, so growing the pool does not move those that items already point at.
// Each call takes a new one, as the items of all cameras must stay intact until the frame is
// drawn.
Mesh& FrameBuilder::Scratch() {
    if (scratchUsed_ == scratch_.size()) scratch_.push_back(std::make_unique<Mesh>("scratch"));
    Mesh& m = *scratch_[scratchUsed_++];
    m.Clear();
    return m;
}

// Grouped by shader and by material for fewer state changes, each group where its first item came:
// by address, the order would change from run to run, and with it which of two surfaces at one depth
// shows.
static void SortOpaque(std::vector<RenderItem>& items) {
    std::unordered_map<const void*, int> shaderRank, materialRank;
    auto rank = [](std::unordered_map<const void*, int>& ranks, const void* p) {
        // The rank is the number of different pointers met before this one: shaders A, B, A get 0,
        // 1, 0, so both A items end up side by side. A pointer met again keeps its first rank.
        return ranks.try_emplace(p, static_cast<int>(ranks.size())).first->second;
    };
    struct Key {
        int queue, shader, material;
        float distance;
        size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys.push_back({items[i].queue, rank(shaderRank, items[i].shader),
                        rank(materialRank, items[i].material), items[i].distance, i});
    // Queue comes first because it is a demanded order; shader and material only save state
    // changes. The index settles full ties, so equal items keep the order they were collected in
    // although std::sort is not stable.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.shader != b.shader) return a.shader < b.shader;
        if (a.material != b.material) return a.material < b.material;
        if (a.distance != b.distance)
            return a.distance < b.distance;  // near first: the depth test saves the far
        return a.index < b.index;
    });
    std::vector<RenderItem> sorted;
    sorted.reserve(items.size());
    // Each index occurs once in keys, so every item is moved from exactly once.
    for (const Key& k : keys)
        sorted.push_back(std::move(items[k.index]));
    items = std::move(sorted);
}

void FrameBuilder::AddItem(CameraPass& pass, RenderItem item) {
    if (Transparent(item.queue))
        pass.transparent.push_back(std::move(item));
    else
        pass.opaque.push_back(std::move(item));
}

// Fills one pass with all this camera draws, then sorts it. With cull false the frustum test is
// skipped, but the layer and active tests still hold.
void FrameBuilder::Collect(CameraPass& pass, const Camera& camera, bool cull) {
    RenderSystem& rs = system_;
    ShaderLibrary& shaders = rs.shaders();
    const Mat4 vp = pass.projection * pass.view;
    const Frustum frustum(vp);
    const Vec3 eye = pass.position;
    const Vec3 fwd = camera.forward();
    // Depth along the view direction, not straight-line distance: a point 3 ahead and 4 to the
    // side counts as 3, not 5. Points behind the camera come out negative.
    auto depthOf = [&](const Vec3& p) { return glm::dot(p - eye, fwd); };
    auto itemFor = [&](const Material* material, const Component* source) {
        RenderItem item;
        item.material = material;
        item.shader = &shaders.Find(material->shader());
        // A negative renderQueue on the material means the shader's own queue is used.
        item.queue = material->renderQueue >= 0 ? material->renderQueue : item.shader->queue;
        item.mainTexture = rs.MainTextureOf(*material);
        item.source = source;
        return item;
    };

    for (Renderer* r : rs.renderers()) {
        if (!r->isActiveAndEnabled() || !camera.Draws(r->node()->layer())) continue;
        Bounds b = r->bounds();
        if (cull && !frustum.Sees(b)) continue;
        const Material* material = r->sharedMaterial() ? r->sharedMaterial().get() : nullptr;
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            const Mesh* mesh = mr->mesh();
            if (!mesh) continue;
            // Checked once per change of the mesh, not every frame.
            if (auto it = checked_.find(mesh->id()); it == checked_.end() || it->second != mesh->version()) {
                // Only a mesh that passes is entered in checked_, so a failing one is tried again
                // on later passes and appears once it is mended. reported_ holds the error to one
                // line per mesh id.
                if (std::string why = mesh->Validate(); !why.empty()) {
                    if (reported_.insert(mesh->id()).second)
                        LOG_ERROR("render") << "mesh '" << mesh->name() << "' of '" << r->node()->name()
                                            << "' is not drawn: " << why;
                    continue;
                }
                checked_[mesh->id()] = mesh->version();
            }
            RenderItem item = itemFor(material ? material : rs.defaultMaterial().get(), r);
            item.mesh = mesh;
            item.model = r->transform().localToWorldMatrix();
            item.distance = depthOf(b.center);
            item.sortingOrder = r->sortingOrder;
            // Set once any camera takes the renderer; Build cleared it beforehand.
            r->visible_ = true;
            AddItem(pass, std::move(item));
            continue;
        }
        std::vector<StripPoint> points;
        bool loop = false;
        if (auto* line = dynamic_cast<LineRenderer*>(r)) {
            std::vector<Vec3> world = line->WorldPositions();
            const size_t n = world.size();
            for (size_t i = 0; i < n; ++i) {
                // Runs from 0 at the first point to 1 at the last: five points give 0, 0.25, 0.5,
                // 0.75, 1. A lone point takes 0, which avoids dividing by zero.
                float t = n > 1 ? float(i) / float(n - 1) : 0.f;
                points.push_back(
                    {world[i],
                     math::LerpUnclamped(line->startWidth, line->endWidth, t) * line->widthMultiplier,
                     Mix(line->startColor, line->endColor, t)});
            }
            loop = line->loop;
        } else if (auto* trail = dynamic_cast<TrailRenderer*>(r)) {
            std::vector<Vec3> pos;
            std::vector<float> ages;
            trail->Points(pos, ages);
            // For a trail, each point's age takes the place of its position along the line, so
            // width and colour go from start to end as points grow older.
            for (size_t i = 0; i < pos.size(); ++i)
                points.push_back({pos[i],
                                  math::LerpUnclamped(trail->startWidth, trail->endWidth, ages[i]) *
                                      trail->widthMultiplier,
                                  Mix(trail->startColor, trail->endColor, ages[i])});
        } else {
            continue;
        }
        Mesh& mesh = Scratch();
        // The strip is built for this camera's eye, so every camera needs its own mesh for the
        // same line.
        BuildCameraStrip(points, eye, loop, mesh);
        if (mesh.triangles().empty()) continue;
        RenderItem item = itemFor(material ? material : rs.defaultLineMaterial().get(), r);
        item.mesh = &mesh;
        item.distance = depthOf(b.center);
        item.sortingOrder = r->sortingOrder;
        r->visible_ = true;
        AddItem(pass, std::move(item));
    }

    if (auto* particles = rs.engine().GetSubsystem<Particles>()) {
        // The camera's axes span the particle quads, so they face the view whatever way the system
        // is turned.
        const Vec3 right = camera.node() ? camera.transform().right() : math::Right();
        const Vec3 up = camera.node() ? camera.transform().up() : math::Up();
        for (ParticleSystem* ps : particles->systems()) {
            if (ps->particleCount() == 0 || !ps->isActiveAndEnabled() || !camera.Draws(ps->node()->layer()))
                continue;
            // Under a canvas the UI draws them, in the canvas's order (or nobody, while it is off: its
            // units are canvas units, which mean nothing to a camera).
            if (UnderCanvas(ps->node())) continue;
            Bounds b = ps->bounds();
            if (cull && !frustum.Sees(b)) continue;
            Mesh& mesh = Scratch();
            std::vector<Vec3> v, n;
            std::vector<Color> c;
            std::vector<Vec2> uv;
            std::vector<uint32_t> t;
            const Mat4 toWorld = ps->simulationToWorld();
            std::vector<Particle> live;
            ps->GetParticles(live);
            // Back to front inside the system too, for alpha blending.
            std::vector<std::pair<float, size_t>> order(live.size());
            std::vector<Vec3> centres(live.size());
            for (size_t i = 0; i < live.size(); ++i) {
                // Vertices are built in world space, which is why the item below gets no model
                // matrix.
                centres[i] = Vec3(toWorld * Vec4(live[i].position, 1.f));
                order[i] = {depthOf(centres[i]), i};
            }
            std::sort(order.begin(), order.end(),
                      [](const auto& a, const auto& b2) { return a.first > b2.first; });
            const Vec3 facing = -fwd;
            for (const auto& entry : order) {
                const Particle& p = live[entry.second];
                const Vec3& centre = centres[entry.second];
                float age = p.normalizedAge();
                float size = p.startSize;
                if (ps->sizeOverLifetime.enabled)
                    size *= math::LerpUnclamped(ps->sizeOverLifetime.start, ps->sizeOverLifetime.end, age);
                Color color = p.startColor;
                if (ps->colorOverLifetime.enabled)
                    color = Times(color, ps->colorOverLifetime.color.Evaluate(age));
                float a = p.rotation * math::kDeg2Rad;
                // Half-size axes turned in the view plane. With size 2 and rotation 90, rx becomes
                // up and ry becomes minus right, a quarter turn counter-clockwise as the camera
                // sees it.
                Vec3 rx = (right * std::cos(a) + up * std::sin(a)) * (size * 0.5f);
                Vec3 ry = (up * std::cos(a) - right * std::sin(a)) * (size * 0.5f);
                uint32_t base = uint32_t(v.size());
                const Vec3 corners[4] = {centre - rx - ry, centre + rx - ry, centre + rx + ry,
                                         centre - rx + ry};
                const Vec2 st[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int k = 0; k < 4; ++k) {
                    v.push_back(corners[k]);
                    n.push_back(facing);
                    c.push_back(color);
                    uv.push_back(st[k]);
                }
                // Two triangles share the diagonal from corner 0 to corner 2. The second particle
                // has base 4 and gives 4, 5, 6 and 4, 6, 7.
                t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            }
            mesh.SetVertices(std::move(v));
            mesh.SetNormals(std::move(n));
            mesh.SetColors(std::move(c));
            mesh.SetUVs(std::move(uv));
            mesh.SetTriangles(std::move(t));
            const Material* material = ps->material ? ps->material.get() : rs.defaultParticleMaterial().get();
            RenderItem item = itemFor(material, ps);
            // Particles without a picture of their own are soft dots, not squares.
            if (item.mainTexture == rs.whiteTexture()) item.mainTexture = rs.particleTexture();
            item.mesh = &mesh;
            item.distance = depthOf(b.center);
            AddItem(pass, std::move(item));
        }
    }

    SortOpaque(pass.opaque);
    // Sorting order outranks distance: an item of order 1 is drawn after one of order 0 even when
    // it is farther away. Within one order the farthest comes first, as blending needs, and the
    // stable sort leaves ties as collected.
    std::stable_sort(pass.transparent.begin(), pass.transparent.end(),
                     [](const RenderItem& a, const RenderItem& b) {
                         if (a.queue != b.queue) return a.queue < b.queue;
                         if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
                         return a.distance > b.distance;
                     });
}

void FrameBuilder::Build(RenderFrame& frame) {
    RenderSystem& rs = system_;
    // Takes back all pooled meshes, so items of the last frame must no longer be in use. This
    // happens once per Build and not per camera, or a second camera would overwrite the first
    // one's strips.
    scratchUsed_ = 0;
    frame.cameras.clear();
    frame.screenSize = rs.screenSize();
    frame.settings = &rs.settings();
    frame.globals = &rs.globals();
    frame.skyboxShader = nullptr;
    frame.skyboxTexture.reset();
    if (const auto& sky = rs.settings().skybox) {
        frame.skyboxShader = &rs.shaders().Find(sky->shader());
        // Null tells a sky that names no picture from one that does.
        frame.skyboxTexture =
            sky->mainTexture().empty() && !sky->GetTexture("_MainTex") ? nullptr : rs.MainTextureOf(*sky);
    }
    frame.light = LightData{};
    if (Light* l = rs.mainLight()) {
        frame.light.present = true;
        frame.light.direction = l->direction();
        // Intensity is folded into the colour, which may then exceed 1: red 0.8 at intensity 2
        // gives 1.6.
        frame.light.color =
            Color(l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1.f);
    }
    // Cleared before the first pass, not in each one, so a renderer seen by one camera stays
    // marked when the next does not see it.
    for (Renderer* r : rs.renderers())
        r->visible_ = false;

    // A bent world moves geometry away from where its bounds say; culling would drop things still in view.
    const ShaderGlobals& g = rs.globals();
    const bool bent = g.GetFloat("_Global_WorldCurved_X") != 0.f ||
                      g.GetFloat("_Global_WorldCurved_Y") != 0.f ||
                      g.GetFloat("_Global_WorldCurved_Z") != 0.f;
    for (Camera* cam : rs.cameras()) {
        CameraPass pass;
        pass.camera = cam;
        pass.view = cam->worldToCameraMatrix();
        pass.projection = cam->projectionMatrix();
        pass.position = cam->transform().position();
        pass.pixelRect = cam->pixelRect();
        // A plain pointer: the pass does not keep the texture alive.
        pass.target = cam->targetTexture.get();
        pass.clearFlags = cam->clearFlags;
        pass.background = cam->backgroundColor;
        // Less than a pixel either way leaves nothing to draw, so the camera gets no pass and
        // marks no renderer visible.
        if (pass.pixelRect.width < 1.f || pass.pixelRect.height < 1.f) continue;
        // The vignette applies to passes onto the screen, not to those into a texture.
        if (auto* v = cam->GetComponent<Vignette>(); v && v->isVisible() && !pass.target) {
            pass.vignette = true;
            pass.vignetteSettings =
                VignetteSettings{v->intensity, v->blur, v->blurSpread, v->chromaticAberration, v->color};
        }
        Collect(pass, *cam, !bent);
        frame.cameras.push_back(std::move(pass));
    }

    if (UiSystem* ui = UiSystem::Of(rs.engine()))
        ui_.Build(*ui, rs.mainCamera(), frame.ui, &rs);
    else
        frame.ui.Clear();
}

}  // namespace engine
