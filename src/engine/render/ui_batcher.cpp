#include "engine/render/ui_batcher.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/resources/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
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
    float t = 1e30f;
    if (d.x > 0.f) t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < 0.f) t = std::min(t, (r.x - c.x) / d.x);
    if (d.y > 0.f) t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < 0.f) t = std::min(t, (r.y - c.y) / d.y);
    if (!(t < 1e29f)) t = 0.f;
    return c + d * std::max(t, 0.f);
}

// The part of the rect within `sweep` degrees from `start` around c, turning clockwise (screen y up) or not.
std::vector<Vec2> Sector(const Rect& r, Vec2 c, float start, float sweep, bool clockwise) {
    std::vector<Vec2> poly;
    if (sweep <= 0.f) return poly;
    sweep = std::min(sweep, 360.f);
    const float sign = clockwise ? -1.f : 1.f;
    poly.push_back(c);
    poly.push_back(Exit(r, c, Dir(start)));
    struct Corner {
        float along;
        Vec2 p;
    };
    std::vector<Corner> corners;
    for (Vec2 p : {r.min(), Vec2(r.xMax(), r.y), r.max(), Vec2(r.x, r.yMax())}) {
        Vec2 d = p - c;
        if (glm::dot(d, d) < 1e-10f) continue;
        float a = std::atan2(d.y, d.x) * math::kRad2Deg;
        float along = std::fmod(sign * (a - start) + 720.f, 360.f);
        if (along > 1e-4f && along < sweep - 1e-4f) corners.push_back({along, p});
    }
    std::sort(corners.begin(), corners.end(),
              [](const Corner& a, const Corner& b) { return a.along < b.along; });
    for (const Corner& k : corners)
        poly.push_back(k.p);
    poly.push_back(Exit(r, c, Dir(start + sign * sweep)));
    return poly;
}

bool SameClip(const UiCommand& a, bool clipped, const Rect& clip) {
    return a.clipped == clipped && (!clipped || a.clip == clip);
}

}  // namespace

std::vector<Vec2> FillPolygon(const Image& image, const Rect& r) {
    float f = image.fillAmount();
    if (image.type != ImageType::Filled) f = 1.f;
    if (f <= 0.f) return {};
    if (image.type != ImageType::Filled || f >= 1.f)
        return {r.min(), Vec2(r.xMax(), r.y), r.max(), Vec2(r.x, r.yMax())};
    const int origin = image.fillOrigin;
    switch (image.fillMethod) {
        case FillMethod::Horizontal: {
            float w = r.width * f;
            float x = origin == 1 ? r.xMax() - w : r.x;
            return {Vec2(x, r.y), Vec2(x + w, r.y), Vec2(x + w, r.yMax()), Vec2(x, r.yMax())};
        }
        case FillMethod::Vertical: {
            float h = r.height * f;
            float y = origin == 1 ? r.yMax() - h : r.y;
            return {Vec2(r.x, y), Vec2(r.xMax(), y), Vec2(r.xMax(), y + h), Vec2(r.x, y + h)};
        }
        case FillMethod::Radial90: {
            // Origins: 0 bottom left, 1 top left, 2 top right, 3 bottom right; a quarter turn inside.
            const Vec2 corners[4] = {r.min(), Vec2(r.x, r.yMax()), r.max(), Vec2(r.xMax(), r.y)};
            const float from[4] = {90.f, 0.f, 270.f, 180.f};  // clockwise start at each corner
            int o = std::clamp(origin, 0, 3);
            float start = image.fillClockwise ? from[o] : from[o] - 90.f;
            return Sector(r, corners[o], start, 90.f * f, image.fillClockwise);
        }
        case FillMethod::Radial180: {
            // Origins: 0 bottom, 1 left, 2 top, 3 right; half a turn over the opposite side.
            const Vec2 centres[4] = {Vec2(r.center().x, r.y), Vec2(r.x, r.center().y),
                                     Vec2(r.center().x, r.yMax()), Vec2(r.xMax(), r.center().y)};
            const float from[4] = {180.f, 90.f, 0.f, 270.f};
            int o = std::clamp(origin, 0, 3);
            float start = image.fillClockwise ? from[o] : from[o] - 180.f;
            return Sector(r, centres[o], start, 180.f * f, image.fillClockwise);
        }
        case FillMethod::Radial360: {
            // Origins: 0 bottom, 1 right, 2 top, 3 left.
            const float from[4] = {270.f, 0.f, 90.f, 180.f};
            return Sector(r, r.center(), from[std::clamp(origin, 0, 3)], 360.f * f, image.fillClockwise);
        }
    }
    return {};
}

void UiBatcher::Build(const UiSystem& ui, const Camera* worldCamera, UiBatch& out) {
    out.Clear();
    std::vector<Vec3> v;
    std::vector<Color> col;
    std::vector<Vec2> uv;
    std::vector<uint32_t> idx;

    // A copy: a text measured here may ask the UI for a fresh layout pass, which rebuilds the list.
    const std::vector<DrawItem> items = ui.drawList();
    for (const DrawItem& item : items) {
        Graphic* g = item.graphic.get();
        Canvas* root = item.root.get();
        if (!g || !root || !g->isActiveAndEnabled()) continue;
        RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        const float groupAlpha = CanvasGroup::EffectiveAlpha(g->node());
        if (groupAlpha <= 0.f) continue;
        const bool world = root->renderMode == RenderMode::WorldSpace;
        if (world && !worldCamera) continue;
        const Mat4& m = g->node()->transform().localToWorldMatrix();
        bool behind = false;
        auto toScreen = [&](Vec2 local) {
            Vec3 w(m * Vec4(local, 0.f, 1.f));
            if (!world) return Vec2(w);
            Vec3 s = worldCamera->WorldToScreenPoint(w);
            if (s.z <= 0.f) behind = true;
            return Vec2(s);
        };

        // Masks above clip to the overlap of their rects on screen.
        bool clipped = false;
        Rect clip;
        for (Node* n = g->node(); n; n = n->parent()) {
            auto* mask = n->GetComponent<RectMask>();
            auto* mrt = n->GetComponent<RectTransform>();
            if (!mask || !mask->enabled() || !mrt) continue;
            Vec3 c[4];
            UiSystem::GetWorldCorners(mrt, c);
            Vec2 lo(1e30f), hi(-1e30f);
            for (const Vec3& p : c) {
                Vec2 s = world ? Vec2(worldCamera->WorldToScreenPoint(p)) : Vec2(p);
                lo = glm::min(lo, s);
                hi = glm::max(hi, s);
            }
            Rect mr = Rect::MinMax(lo, hi);
            if (clipped) mr = Rect::MinMax(glm::max(clip.min(), mr.min()), glm::min(clip.max(), mr.max()));
            clip = mr;
            clipped = true;
        }
        if (clipped && (clip.width <= 0.f || clip.height <= 0.f)) continue;

        std::shared_ptr<Texture> texture;
        std::vector<Vec2> poly;  // in the rect's space; a fan around poly[0]
        Rect uvRect(0.f, 0.f, 1.f, 1.f);
        Rect area = rt->rect();
        Color tint = g->color();
        tint.a *= groupAlpha;

        if (auto* img = dynamic_cast<Image*>(g)) {
            if (const auto& sprite = img->sprite(); sprite && sprite->texture()) {
                texture = sprite->texture();
                const IntRect& sr = sprite->rect();
                float tw = float(std::max(1, texture->width())), th = float(std::max(1, texture->height()));
                uvRect = Rect(float(sr.x) / tw, 1.f - float(sr.y + sr.height) / th, float(sr.width) / tw,
                              float(sr.height) / th);
                if (img->preserveAspect && sr.width > 0 && sr.height > 0 && area.width > 0.f &&
                    area.height > 0.f) {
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
            poly = FillPolygon(*img, area);
        } else if (auto* raw = dynamic_cast<RawImage*>(g)) {
            texture = raw->texture;
            uvRect = raw->uvRect;
            poly = {area.min(), Vec2(area.xMax(), area.y), area.max(), Vec2(area.x, area.yMax())};
        } else if (auto* text = dynamic_cast<Text*>(g)) {
            // Glyphs are drawn at the size they have on screen, so they stay sharp under the canvas scale.
            float ppu = glm::length(Vec3(m[0]));
            if (world) {
                Vec2 a = toScreen(Vec2(0.f)), b = toScreen(Vec2(1.f, 0.f));
                ppu = glm::length(b - a);
            }
            ppu = std::clamp(ppu, 0.05f, 16.f);
            const RasterizedText& rt2 = text_.Rasterize(*text, ppu);
            if (!rt2.texture) continue;
            texture = rt2.texture;
            area = rt2.box;
            if (rt2.coloured) tint = Color(1.f, 1.f, 1.f, groupAlpha);
            poly = {area.min(), Vec2(area.xMax(), area.y), area.max(), Vec2(area.x, area.yMax())};
        } else {
            continue;
        }
        if (poly.size() < 3 || tint.a <= 0.f) continue;

        const uint32_t base = uint32_t(v.size());
        for (Vec2 p : poly) {
            Vec2 s = toScreen(p);
            Vec2 f((area.width != 0.f ? (p.x - area.x) / area.width : 0.f),
                   (area.height != 0.f ? (p.y - area.y) / area.height : 0.f));
            v.emplace_back(s, 0.f);
            col.push_back(tint);
            uv.emplace_back(uvRect.x + f.x * uvRect.width, uvRect.y + f.y * uvRect.height);
        }
        if (behind) {
            v.resize(base);
            col.resize(base);
            uv.resize(base);
            continue;
        }
        const uint32_t first = uint32_t(idx.size());
        for (uint32_t i = 1; i + 1 < uint32_t(poly.size()); ++i)
            idx.insert(idx.end(), {base, base + i, base + i + 1});
        const uint32_t added = uint32_t(idx.size()) - first;
        if (!out.commands.empty() && out.commands.back().texture == texture &&
            SameClip(out.commands.back(), clipped, clip)) {
            out.commands.back().indexCount += added;
        } else {
            UiCommand cmd;
            cmd.texture = texture;
            cmd.firstIndex = first;
            cmd.indexCount = added;
            cmd.clipped = clipped;
            cmd.clip = clip;
            out.commands.push_back(std::move(cmd));
        }
    }
    text_.Sweep();
    out.mesh.SetVertices(std::move(v));
    out.mesh.SetColors(std::move(col));
    out.mesh.SetUVs(std::move(uv));
    out.mesh.SetTriangles(std::move(idx));
}

}  // namespace engine
