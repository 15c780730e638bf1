/*
 * Walks the UI's draw list in order and appends what each item shows to one shared vertex and
 * index list in screen pixels. For an item, Build works out group alpha and mask clip, lets Shape
 * or AddParticles fill the reused mesh, adds shadow and outline copies, then projects the
 * vertices. Neighbouring items with the same texture, repeat, material and clip share a command.
 * The helpers at the top cut an image's rect to its fill, as a fan that Shape either draws
 * directly or uses to clip sliced and tiled pieces.
 */
#include "engine/render/ui_batcher.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/skeletal_animation_2d.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/resources/material.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/resources/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/shadow.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

Vec2 Dir(float degrees) {
    float r = degrees * math::kDeg2Rad;
    Vec2 d(std::cos(r), std::sin(r));
    // Exact axes, so a fill that starts along an edge stays on it.
    if (std::fabs(d.x) < 1e-6f) d.x = 0.f;
    if (std::fabs(d.y) < 1e-6f) d.y = 0.f;
    return d;
}

// Where a ray from c (inside or on the edge of r) leaves the rect.
Vec2 Exit(const Rect& r, Vec2 c, Vec2 d) {
    // The nearest side the ray is heading for wins. From (50,25) in a 100 by 50 rect at the
    // origin, direction (1,0) gives t = 50 and the point (100,25).
    float t = 1e30f;
    if (d.x > 0.f) t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < 0.f) t = std::min(t, (r.x - c.x) / d.x);
    if (d.y > 0.f) t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < 0.f) t = std::min(t, (r.y - c.y) / d.y);
    // A zero direction matches none of the sides and leaves t huge, so the result falls back to c
    // itself.
    if (!(t < 1e29f)) t = 0.f;
    return c + d * std::max(t, 0.f);
}

// The part of the rect within `sweep` degrees from `start` around c, turning clockwise (screen y up) or not.
std::vector<Vec2> Sector(const Rect& r, Vec2 c, float start, float sweep, bool clockwise) {
    std::vector<Vec2> poly;
    if (sweep <= 0.f) return poly;
    sweep = std::min(sweep, 360.f);
    const float sign = clockwise ? -1.f : 1.f;
    // The fan is the centre, the point where the start ray leaves the rect, the corners passed on
    // the way, and the point where the end ray leaves. AddFan and ClipToFan both rely on the
    // centre being first.
    poly.push_back(c);
    poly.push_back(Exit(r, c, Dir(start)));
    struct Corner {
        float along;
        Vec2 p;
    };
    std::vector<Corner> corners;
    for (Vec2 p : {r.min(), Vec2(r.xMax(), r.y), r.max(), Vec2(r.x, r.yMax())}) {
        Vec2 d = p - c;
        // A corner that is the centre itself, as in a quarter fill, has no angle.
        if (glm::dot(d, d) < 1e-10f) continue;
        float a = std::atan2(d.y, d.x) * math::kRad2Deg;
        // Degrees travelled from the start in the turning direction; the 720 keeps the value
        // positive for fmod. Clockwise from 90, a corner at 45 gives 45 + 720 = 765, which wraps
        // to 45.
        float along = std::fmod(sign * (a - start) + 720.f, 360.f);
        // Corners on the start or end ray are left out, since Exit already yields those points and
        // they would only add empty triangles.
        if (along > 1e-4f && along < sweep - 1e-4f) corners.push_back({along, p});
    }
    // The corners were gathered in rect order; the fan needs them in the order the sweep meets
    // them, or its triangles would overlap.
    std::sort(corners.begin(), corners.end(),
              [](const Corner& a, const Corner& b) { return a.along < b.along; });
    for (const Corner& k : corners)
        poly.push_back(k.p);
    poly.push_back(Exit(r, c, Dir(start + sign * sweep)));
    return poly;
}

Color Times(const Color& a, const Color& b) {
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Screen canvases' world space is the screen; a world canvas's goes through its camera.
Vec2 WorldToScreen(const Vec3& w, const Camera* camera, bool& behind) {
    if (!camera) return Vec2(w);
    Vec3 s = camera->WorldToScreenPoint(w);
    // The flag is only ever raised here, so one flag can gather the result over all the points of
    // an item.
    if (s.z <= 0.f) behind = true;
    return Vec2(s);
}

bool SameClip(const UiCommand& a, bool clipped, const Rect& clip) {
    // The rects matter only when both are clipped; an unclipped command's clip is ignored.
    return a.clipped == clipped && (!clipped || a.clip == clip);
}

}  // namespace

std::vector<Vec2> FillPolygon(const Image& image, const Rect& r) {
    float f = image.fillAmount();
    if (image.type == ImageType::Simple) f = 1.f;
    if (f <= 0.f) return {};
    if (f >= 1.f) return {r.min(), Vec2(r.xMax(), r.y), r.max(), Vec2(r.x, r.yMax())};
    const int origin = image.fillOrigin;
    switch (image.fillMethod) {
        case FillMethod::Horizontal: {
            float w = r.width * f;
            // Origin 1 grows from the right edge, other values from the left. At a fill of 0.25, a
            // rect 200 wide keeps its rightmost 50 for origin 1.
            float x = origin == 1 ? r.xMax() - w : r.x;
            return {Vec2(x, r.y), Vec2(x + w, r.y), Vec2(x + w, r.yMax()), Vec2(x, r.yMax())};
        }
        case FillMethod::Vertical: {
            float h = r.height * f;
            // Likewise, origin 1 grows down from the top edge and other values grow up from the
            // bottom.
            float y = origin == 1 ? r.yMax() - h : r.y;
            return {Vec2(r.x, y), Vec2(r.xMax(), y), Vec2(r.xMax(), y + h), Vec2(r.x, y + h)};
        }
        case FillMethod::Radial90: {
            // Origins: 0 bottom left, 1 top left, 2 top right, 3 bottom right; a quarter turn inside.
            const Vec2 corners[4] = {r.min(), Vec2(r.x, r.yMax()), r.max(), Vec2(r.xMax(), r.y)};
            const float from[4] = {90.f, 0.f, 270.f, 180.f};  // clockwise start at each corner
            // Out-of-range origins take the nearest valid one, which keeps the array lookups in
            // bounds.
            int o = std::clamp(origin, 0, 3);
            // Both directions cover the same quarter from opposite ends: at the bottom left,
            // clockwise runs from 90 down to 0 and the other way from 0 up to 90.
            float start = image.fillClockwise ? from[o] : from[o] - 90.f;
            return Sector(r, corners[o], start, 90.f * f, image.fillClockwise);
        }
        case FillMethod::Radial180: {
            // Origins: 0 bottom, 1 left, 2 top, 3 right; half a turn over the opposite side.
            const Vec2 centres[4] = {Vec2(r.center().x, r.y), Vec2(r.x, r.center().y),
                                     Vec2(r.center().x, r.yMax()), Vec2(r.xMax(), r.center().y)};
            const float from[4] = {180.f, 90.f, 0.f, 270.f};
            int o = std::clamp(origin, 0, 3);
            // The opposite direction starts at the other end of the same half turn. For origin 0,
            // clockwise and half filled, the sweep goes from 180 to 90: on a 100 by 50 rect the
            // fan is (50,0), (0,0), (0,50), (50,50), the left half.
            float start = image.fillClockwise ? from[o] : from[o] - 180.f;
            return Sector(r, centres[o], start, 180.f * f, image.fillClockwise);
        }
        case FillMethod::Radial360: {
            // Origins: 0 bottom, 1 right, 2 top, 3 left.
            const float from[4] = {270.f, 0.f, 90.f, 180.f};
            // A full turn starts on the same ray in both directions, so the start needs no shift.
            // Origin 2 at a quarter fill, clockwise, shows the top right quarter.
            return Sector(r, r.center(), from[std::clamp(origin, 0, 3)], 360.f * f, image.fillClockwise);
        }
    }
    return {};
}

// Fills the mesh in the rect's own space and picks the texture, wrapping and material for one
// graphic. False means there is nothing to draw and Build skips the item. True may still leave the
// mesh empty, for example with a fill of 0, so Build checks the triangles as well. The mesh must
// come in empty.
bool UiBatcher::Shape(Graphic& g, RectTransform& rt, const Mat4& m, const Camera* camera, float groupAlpha,
                      std::shared_ptr<Texture>& texture, bool& repeat, std::shared_ptr<Material>& material,
                      UiMesh& mesh) {
    Rect area = rt.rect();
    Color tint = g.color();
    tint.a *= groupAlpha;
    if (auto* img = dynamic_cast<Image*>(&g)) {
        Rect uvRect(0.f, 0.f, 1.f, 1.f);
        Vec2 spriteSize(0.f);
        SpriteBorder border;
        const auto& sprite = img->sprite();
        if (sprite && sprite->texture()) {
            texture = sprite->texture();
            const IntRect& sr = sprite->rect();
            // At least 1, so a texture without a size does not divide by zero.
            float tw = float(std::max(1, texture->width())), th = float(std::max(1, texture->height()));
            // Sprite rects count rows from the top while texture coordinates count from the
            // bottom. A rect at y 0, 64 high, in a texture 256 high starts at v = 1 - 64/256 =
            // 0.75 and covers 0.25.
            uvRect = Rect(float(sr.x) / tw, 1.f - float(sr.y + sr.height) / th, float(sr.width) / tw,
                          float(sr.height) / th);
            spriteSize = Vec2(float(sr.width), float(sr.height));
            const Vec4& b = sprite->border();
            border = SpriteBorder{b.x, b.y, b.z, b.w};
            // Shrinks the area to the largest centred rect with the sprite's proportions. A 100 by
            // 50 sprite in a 300 by 100 rect wants 2, the rect has 3, so the width becomes 200
            // with 50 free on either side. Sliced and tiled images fill the whole rect, so they
            // are left alone.
            if (img->preserveAspect && img->type != ImageType::Sliced && img->type != ImageType::Tiled &&
                sr.width > 0 && sr.height > 0 && area.width > 0.f && area.height > 0.f) {
                float want = float(sr.width) / float(sr.height);
                if (area.width / area.height > want) {
                    float w = area.height * want;
                    area = Rect(area.center().x - w * 0.5f, area.y, w, area.height);
                } else {
                    float h = area.width / want;
                    area = Rect(area.x, area.center().y - h * 0.5f, area.width, h);
                }
            }
        }
        if (tint.a <= 0.f) return false;
        // Without a sprite there are no borders to build from, so such an image is drawn as a
        // plain filled rect.
        const bool nine = sprite && (img->type == ImageType::Sliced || img->type == ImageType::Tiled);
        if (!nine) {
            // Texture coordinates come from the uncut area, so a partial fill uncovers the picture
            // instead of squeezing it.
            mesh.AddFan(FillPolygon(*img, area), area, uvRect, tint);
            return true;
        }
        // A partly filled image is built whole in scratch_ and then cut into mesh. ClipToFan
        // clears its output before reading its input, so the two must be different meshes.
        UiMesh& pieces = img->fillAmount() < 1.f ? scratch_ : mesh;
        pieces.Clear();
        if (img->type == ImageType::Sliced)
            BuildSliced(area, uvRect, spriteSize, border, img->fillCenter, tint, pieces);
        else
            BuildTiled(area, uvRect, spriteSize, border, img->fillCenter, tint, pieces);
        if (&pieces != &mesh) ClipToFan(pieces, FillPolygon(*img, area), mesh);
        return true;
    }
    if (auto* raw = dynamic_cast<RawImage*>(&g)) {
        if (tint.a <= 0.f) return false;
        texture = raw->texture;
        repeat = raw->wrapMode == TextureWrapMode::Repeat;
        material = raw->material;
        mesh.AddQuad(area, raw->uvRect, tint);
        return true;
    }
    if (auto* text = dynamic_cast<Text*>(&g)) {
        // Glyphs are drawn at the size they have on screen, so they stay sharp under the canvas scale.
        float ppu = glm::length(Vec3(m[0]));
        if (camera) {
            // Under a perspective camera the scale depends on where the text is, so it is measured
            // by projecting the rect's origin and a point one unit along its x axis.
            Vec3 a = camera->WorldToScreenPoint(Vec3(m * Vec4(0.f, 0.f, 0.f, 1.f)));
            Vec3 b = camera->WorldToScreenPoint(Vec3(m * Vec4(1.f, 0.f, 0.f, 1.f)));
            ppu = glm::length(Vec2(b) - Vec2(a));
        }
        // Limits how small or large a text is rasterized. The quad below uses the box in rect
        // units, so beyond these limits the picture is stretched while its place on screen stays
        // right.
        ppu = std::clamp(ppu, 0.05f, 16.f);
        const RasterizedText& r = text_.Rasterize(*text, ppu);
        if (!r.texture) return false;
        texture = r.texture;
        // Pixels that hold their own colours keep them; the text's alpha still fades them.
        if (r.coloured) tint = Color(1.f, 1.f, 1.f, tint.a);
        // Checked after rasterizing, so a fully faded text still goes through the rasterizer.
        if (tint.a <= 0.f) return false;
        mesh.AddQuad(r.box, Rect(0.f, 0.f, 1.f, 1.f), tint);
        return true;
    }
    if (auto* skeleton = dynamic_cast<SkeletalAnimation2D*>(&g)) {
        if (tint.a <= 0.f) return false;
        skeleton->GetPose(parts_);
        for (const SkeletonData2D::Part& p : parts_) {
            const auto& tex = p.sprite->texture();
            if (!tex) continue;
            // One texture a graphic: every part of a skeleton comes from its one atlas.
            if (!texture) texture = tex;
            if (tex != texture) continue;
            const IntRect& sr = p.sprite->rect();
            float tw = float(std::max(1, tex->width())), th = float(std::max(1, tex->height()));
            Rect uvRect(float(sr.x) / tw, 1.f - float(sr.y + sr.height) / th, float(sr.width) / tw,
                        float(sr.height) / th);
            Vec2 size(float(sr.width), float(sr.height));
            // The pivot is a fraction of the size and lands on the part's origin, which its
            // transform then moves. A 100 by 40 part with pivot (0.5, 0) has its lower left corner
            // at (-50, 0).
            Vec2 lo = -size * p.sprite->pivot();
            Color c(tint.r * p.color.r, tint.g * p.color.g, tint.b * p.color.b, tint.a * p.color.a);
            if (c.a <= 0.f) continue;
            const uint32_t base = uint32_t(mesh.vertices.size());
            const Vec2 corners[4] = {lo, Vec2(lo.x + size.x, lo.y), lo + size, Vec2(lo.x, lo.y + size.y)};
            const Vec2 uvs[4] = {uvRect.min(), Vec2(uvRect.xMax(), uvRect.y), uvRect.max(),
                                 Vec2(uvRect.x, uvRect.yMax())};
            for (int k = 0; k < 4; ++k)
                mesh.vertices.push_back({Vec2(p.transform * Vec4(corners[k], 0.f, 1.f)), uvs[k], c});
            mesh.triangles.insert(mesh.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        return true;
    }
    // Graphics of other kinds have no picture here.
    return false;
}

std::shared_ptr<Texture> UiBatcher::ParticleTexture(const ParticleSystem& ps, RenderSystem* textures) {
    if (!textures) return particleTexture_;
    std::shared_ptr<Texture> t = ps.material ? textures->MainTextureOf(*ps.material) : nullptr;
    // Particles without a picture of their own are soft dots, as in the world.
    if (!t || t == textures->whiteTexture()) t = textures->particleTexture();
    return t;
}

void UiBatcher::AddParticles(const ParticleSystem& ps, const Mat4& nodeToWorld, float groupAlpha,
                             const Camera* camera, bool& behind, UiMesh& mesh) {
    ps.GetParticles(live_);
    // Two matrices are at work: positions go from the simulation's space to the world, while the
    // quads' size and orientation come from the node's axes.
    const Mat4 toWorld = ps.simulationToWorld();
    // Sizes are in the node's units, so they scale with the canvas as its graphics do; the quads lie in
    // the node's plane.
    const Vec3 ax(nodeToWorld[0]), ay(nodeToWorld[1]);
    Color tint = ps.material ? ps.material->color() : Color::White();
    tint.a *= groupAlpha;
    for (const Particle& p : live_) {
        float age = p.normalizedAge();
        float size = p.startSize;
        if (ps.sizeOverLifetime.enabled)
            size *= math::LerpUnclamped(ps.sizeOverLifetime.start, ps.sizeOverLifetime.end, age);
        Color c = p.startColor;
        if (ps.colorOverLifetime.enabled) c = Times(c, ps.colorOverLifetime.color.Evaluate(age));
        c = Times(c, tint);
        // Written as a negated comparison so that a size that is not a number is skipped too.
        if (c.a <= 0.f || !(size > 0.f)) continue;
        const Vec3 centre(toWorld * Vec4(p.position, 1.f));
        float a = p.rotation * math::kDeg2Rad;
        // Half-extents of the quad, turned within the plane of the node's x and y axes. At 90
        // degrees rx points along the node's y axis and ry against its x axis, a counterclockwise
        // quarter turn.
        Vec3 rx = (ax * std::cos(a) + ay * std::sin(a)) * (size * 0.5f);
        Vec3 ry = (ay * std::cos(a) - ax * std::sin(a)) * (size * 0.5f);
        const uint32_t base = uint32_t(mesh.vertices.size());
        const Vec3 corners[4] = {centre - rx - ry, centre + rx - ry, centre + rx + ry, centre - rx + ry};
        const Vec2 st[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // The corners are projected here, which is why Build must not transform a particle mesh
        // again.
        for (int k = 0; k < 4; ++k)
            mesh.vertices.push_back({WorldToScreen(corners[k], camera, behind), st[k], c});
        mesh.triangles.insert(mesh.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

// Replaces the contents of out. The order of the draw list is the order of drawing, so nothing
// here may reorder items.
void UiBatcher::Build(const UiSystem& ui, const Camera* worldCamera, UiBatch& out, RenderSystem* textures) {
    out.Clear();
    std::vector<Vec3> v;
    std::vector<Color> col;
    std::vector<Vec2> uv;
    std::vector<uint32_t> idx;
    UiMesh& mesh = mesh_;
    std::vector<Vec2> offsets;

    // A copy: a text measured here may ask the UI for a fresh layout pass, which rebuilds the list.
    const std::vector<DrawItem> items = ui.drawList();
    for (const DrawItem& item : items) {
        Graphic* g = item.graphic.get();
        // An item is drawn as a graphic or as particles; the graphic wins if both are there.
        ParticleSystem* ps = g ? nullptr : item.particles.get();
        Canvas* root = item.root.get();
        Component* source = g ? static_cast<Component*>(g) : ps;
        if (!source || !root || !source->isActiveAndEnabled()) continue;
        if (ps && ps->particleCount() == 0) continue;
        RectTransform* rt = source->GetComponent<RectTransform>();
        // Only graphics need a rect; particles place themselves by their node's matrix.
        if (g && !rt) continue;
        Node* node = source->node();
        const float groupAlpha = CanvasGroup::EffectiveAlpha(node);
        if (groupAlpha <= 0.f) continue;
        const bool world = root->renderMode == RenderMode::WorldSpace;
        if (world && !worldCamera) continue;
        const Mat4& m = node->transform().localToWorldMatrix();
        bool behind = false;
        const Camera* camera = world ? worldCamera : nullptr;

        // Masks above clip to the overlap of their rects on screen.
        bool clipped = false;
        Rect clip;
        // The walk starts at the item's own node, so a mask sitting beside a graphic clips that
        // graphic as well.
        for (Node* n = node; n; n = n->parent()) {
            auto* mask = n->GetComponent<RectMask>();
            auto* mrt = mask ? n->GetComponent<RectTransform>() : nullptr;
            if (!mask || !mask->enabled() || !mrt) continue;
            Vec3 c[4];
            UiSystem::GetWorldCorners(mrt, c);
            // The clip is the upright box around the four projected corners, so a rotated mask
            // clips to its bounding box rather than to its slanted edges.
            Vec2 lo(1e30f), hi(-1e30f);
            for (const Vec3& p : c) {
                Vec2 s = world ? Vec2(worldCamera->WorldToScreenPoint(p)) : Vec2(p);
                lo = glm::min(lo, s);
                hi = glm::max(hi, s);
            }
            Rect mr = Rect::MinMax(lo, hi);
            // Nested masks narrow each other: a clip from 0 to 100 and a mask from 60 to 200 leave
            // 60 to 100.
            if (clipped) mr = Rect::MinMax(glm::max(clip.min(), mr.min()), glm::min(clip.max(), mr.max()));
            clip = mr;
            clipped = true;
        }
        // Masks that do not overlap, or that have no area, hide the item entirely.
        if (clipped && (clip.width <= 0.f || clip.height <= 0.f)) continue;

        std::shared_ptr<Texture> texture;
        std::shared_ptr<Material> material;
        bool repeat = false;
        bool inScreen = false;  // the mesh is in screen pixels already, not in the rect's space
        mesh.Clear();
        if (ps) {
            texture = ParticleTexture(*ps, textures);
            AddParticles(*ps, m, groupAlpha, camera, behind, mesh);
            inScreen = true;
        } else if (!Shape(*g, *rt, m, camera, groupAlpha, texture, repeat, material, mesh)) {
            continue;
        }
        if (mesh.triangles.empty()) continue;

        if (g) {
            // Shadows and outlines on the node copy what is there so far, in their order.
            for (const auto& c : node->components()) {
                auto* fx = dynamic_cast<Shadow*>(c.get());
                if (!fx || !fx->enabled()) continue;
                const Vec2 d = fx->effectDistance;
                // An Outline is also a Shadow, so the cast above finds both and this tells them
                // apart. An outline adds four diagonal copies, a shadow one. On a quad of 4
                // vertices an outline makes 20, and a shadow after it doubles that to 40.
                if (dynamic_cast<Outline*>(fx))
                    offsets = {Vec2(d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, d.y), Vec2(-d.x, -d.y)};
                else
                    offsets = {d};
                Color c2 = fx->effectColor;
                c2.a *= groupAlpha;
                AddEffectCopies(mesh, offsets, c2, fx->useGraphicAlpha);
            }
        }

        // Mesh indices start at 0 for each item; base shifts them to where its vertices begin in
        // the shared list.
        const uint32_t base = uint32_t(v.size());
        for (const UiVertex& p : mesh.vertices) {
            Vec2 s =
                inScreen ? p.position : WorldToScreen(Vec3(m * Vec4(p.position, 0.f, 1.f)), camera, behind);
            v.emplace_back(s, 0.f);
            col.push_back(p.color);
            uv.push_back(p.uv);
        }
        // One point at or behind the camera drops the whole item, as its projection would be
        // meaningless. This has to come before the indices are added, so that undoing it only
        // means shortening the three vertex lists.
        if (behind) {
            v.resize(base);
            col.resize(base);
            uv.resize(base);
            continue;
        }
        const uint32_t first = uint32_t(idx.size());
        for (uint32_t t : mesh.triangles)
            idx.push_back(base + t);
        const uint32_t added = uint32_t(idx.size()) - first;
        // Only the last command can be extended, since joining an earlier one would change what
        // covers what. Items using textures A, A, B, A become three commands.
        if (!out.commands.empty() && out.commands.back().texture == texture &&
            out.commands.back().repeat == repeat && out.commands.back().material == material &&
            SameClip(out.commands.back(), clipped, clip)) {
            out.commands.back().indexCount += added;
        } else {
            UiCommand cmd;
            cmd.texture = texture;
            cmd.firstIndex = first;
            cmd.indexCount = added;
            cmd.clipped = clipped;
            cmd.clip = clip;
            cmd.repeat = repeat;
            if (material) {
                // A shader nobody knows would draw as "Standard", which is no UI shader: the UI's own then.
                ShaderLibrary* shaders = textures ? &textures->shaders() : nullptr;
                // The command keeps a pointer to the shader inside the library, so the library has
                // to outlive the batch.
                if (shaders && shaders->Has(material->shader()))
                    cmd.shader = &shaders->Find(material->shader());
                // Moved only after the shader lookup above has read it.
                cmd.material = std::move(material);
            }
            out.commands.push_back(std::move(cmd));
        }
    }
    // Done once the list is finished, so texts that have gone since do not keep their textures.
    text_.Sweep();
    // All commands are index ranges into this one mesh.
    out.mesh.SetVertices(std::move(v));
    out.mesh.SetColors(std::move(col));
    out.mesh.SetUVs(std::move(uv));
    out.mesh.SetTriangles(std::move(idx));
}

}  // namespace engine
