/*
 * Builds and edits the flat triangle lists that UI graphics are drawn from. Sliced and tiled
 * images share BuildNine, which splits each axis into spans with Split and adds a quad for each
 * pair of spans. ClipToFan cuts such a mesh down to a fill shape by clipping triangle against
 * triangle, and AddEffectCopies puts shifted, recoloured copies underneath a mesh. Quads, fans and
 * clipped pieces are appended with indices relative to the vertices already present.
 */
#include "engine/render/ui_mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Tiles beyond this many along an axis stretch instead: a sprite of a pixel or two on a wide rect would
// otherwise make a mesh bigger than the screen has pixels.
constexpr int kMaxTilesPerAxis = 512;

struct Span {
    float from, to;    // position
    float uFrom, uTo;  // texture coordinate
};

// The three spans of one axis: border, middle, border; borders shrink together to fit the length.
void Split(float pos, float length, float u, float du, float size, float lo, float hi, bool tile,
           std::vector<Span>& out) {
    out.clear();
    lo = std::max(lo, 0.f);
    hi = std::max(hi, 0.f);
    float plo = lo, phi = hi;
    // Borders of 20 and 40 on a length of 30 are scaled by 0.5 to 10 and 20. The texture
    // coordinates below still use the full borders, so the border picture is squeezed, not
    // cropped.
    if (plo + phi > length && plo + phi > 0.f) {
        float f = std::max(length, 0.f) / (plo + phi);
        plo *= f;
        phi *= f;
    }
    const float s = size > 0.f ? size : 1.f;
    // With a size of 100, borders of 20 and 10 and the whole texture, the middle runs from 0.2 to
    // 0.9.
    const float uLo = u + du * (lo / s), uHi = u + du * ((s - hi) / s);
    out.push_back({pos, pos + plo, u, uLo});
    const float a = pos + plo, b = pos + length - phi;
    // A tile is as long as the sprite's middle, one unit to a sprite pixel.
    const float tileLength = s - lo - hi;
    // Borders that use up the sprite leave no tile to repeat, and a step of zero would never end
    // the loop below.
    if (!tile || tileLength <= 0.f || b <= a) {
        out.push_back({a, b, uLo, uHi});
    } else {
        float step = tileLength;
        // A middle of 2000 with tiles of 1 would need 2000 of them; the step grows to about 3.9 to
        // make 512.
        if ((b - a) / step > float(kMaxTilesPerAxis)) step = (b - a) / float(kMaxTilesPerAxis);
        // The small margin keeps rounding from adding a sliver of a tile at the end.
        for (float x = a; x < b - 1e-4f; x += step) {
            float end = std::min(x + step, b);
            // The last tile is cut, not squeezed: a middle of 100 with tiles of 40 ends in a tile
            // of 20 showing half the picture.
            out.push_back({x, end, uLo, uLo + (uHi - uLo) * ((end - x) / step)});
        }
    }
    // The borders must stay the first and last spans, because BuildNine recognises the centre by
    // position in the list.
    out.push_back({pos + length - phi, pos + length, uHi, u + du});
}

void BuildNine(const Rect& area, const Rect& uv, Vec2 spriteSize, SpriteBorder border, bool fillCenter,
               bool tile, const Color& color, UiMesh& out) {
    std::vector<Span> xs, ys;
    Split(area.x, area.width, uv.x, uv.width, spriteSize.x, border.left, border.right, tile, xs);
    Split(area.y, area.height, uv.y, uv.height, spriteSize.y, border.bottom, border.top, tile, ys);
    for (size_t j = 0; j < ys.size(); ++j)
        for (size_t i = 0; i < xs.size(); ++i) {
            // When tiling, the centre is many cells, and all of them count.
            const bool centre = i > 0 && i + 1 < xs.size() && j > 0 && j + 1 < ys.size();
            if (centre && !fillCenter) continue;
            const Span& x = xs[i];
            const Span& y = ys[j];
            out.AddQuad(Rect(x.from, y.from, x.to - x.from, y.to - y.from),
                        Rect(x.uFrom, y.uFrom, x.uTo - x.uFrom, y.uTo - y.uFrom), color);
        }
}

// Positive when p lies to the left of a -> b, negative to the right, zero on the line; its size is
// twice the triangle's area.
float Cross(Vec2 a, Vec2 b, Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

UiVertex Lerp(const UiVertex& a, const UiVertex& b, float t) {
    UiVertex v;
    v.position = a.position + (b.position - a.position) * t;
    v.uv = a.uv + (b.uv - a.uv) * t;
    v.color = Color(a.color.r + (b.color.r - a.color.r) * t, a.color.g + (b.color.g - a.color.g) * t,
                    a.color.b + (b.color.b - a.color.b) * t, a.color.a + (b.color.a - a.color.a) * t);
    return v;
}

// The part of a convex polygon on the inner side of the edge a -> b (sign: the inside's orientation).
void ClipEdge(const std::vector<UiVertex>& in, Vec2 a, Vec2 b, float sign, std::vector<UiVertex>& out) {
    out.clear();
    // Walks the outline corner by corner, wrapping at the end: inside corners are kept, and a new
    // vertex is added wherever a side crosses the edge. The input must not be the output, which is
    // cleared first.
    for (size_t i = 0; i < in.size(); ++i) {
        const UiVertex& p = in[i];
        const UiVertex& q = in[(i + 1) % in.size()];
        float dp = sign * Cross(a, b, p.position), dq = sign * Cross(a, b, q.position);
        if (dp >= 0.f) out.push_back(p);
        // The distances have different signs here, so the divisor is never zero. With dp = 3 and
        // dq = -1 the crossing is at 0.75 of the way to q.
        if ((dp >= 0.f) != (dq >= 0.f)) out.push_back(Lerp(p, q, dp / (dp - dq)));
    }
}

}  // namespace

void UiMesh::AddQuad(const Rect& p, const Rect& uv, const Color& color) {
    // Empty quads are expected, for instance from borders of width 0, and are dropped here.
    if (!(p.width > 0.f) || !(p.height > 0.f)) return;
    const uint32_t base = uint32_t(vertices.size());
    vertices.push_back({p.min(), uv.min(), color});
    vertices.push_back({Vec2(p.xMax(), p.y), Vec2(uv.xMax(), uv.y), color});
    vertices.push_back({p.max(), uv.max(), color});
    vertices.push_back({Vec2(p.x, p.yMax()), Vec2(uv.x, uv.yMax()), color});
    triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void UiMesh::AddFan(const std::vector<Vec2>& poly, const Rect& area, const Rect& uv, const Color& color) {
    if (poly.size() < 3) return;
    const uint32_t base = uint32_t(vertices.size());
    for (Vec2 p : poly) {
        Vec2 f(area.width != 0.f ? (p.x - area.x) / area.width : 0.f,
               area.height != 0.f ? (p.y - area.y) / area.height : 0.f);
        vertices.push_back({p, Vec2(uv.x + f.x * uv.width, uv.y + f.y * uv.height), color});
    }
    // Every triangle shares the first point, so n points give n - 2 triangles and the shape must
    // be fully visible from that point.
    for (uint32_t i = 1; i + 1 < uint32_t(poly.size()); ++i)
        triangles.insert(triangles.end(), {base, base + i, base + i + 1});
}

void BuildSliced(const Rect& area, const Rect& uv, Vec2 spriteSize, SpriteBorder border, bool fillCenter,
                 const Color& color, UiMesh& out) {
    BuildNine(area, uv, spriteSize, border, fillCenter, false, color, out);
}

void BuildTiled(const Rect& area, const Rect& uv, Vec2 spriteSize, SpriteBorder border, bool fillCenter,
                const Color& color, UiMesh& out) {
    BuildNine(area, uv, spriteSize, border, fillCenter, true, color, out);
}

void ClipToFan(const UiMesh& in, const std::vector<Vec2>& fan, UiMesh& out) {
    out.Clear();
    if (fan.size() < 3) return;
    std::vector<UiVertex> poly, next;
    for (size_t t = 0; t + 2 < in.triangles.size(); t += 3) {
        // Each triangle is cut against each fan triangle separately, which also handles fills of
        // more than half a turn, where the whole fan is not convex.
        for (size_t k = 1; k + 1 < fan.size(); ++k) {
            const Vec2 a = fan[0], b = fan[k], c = fan[k + 1];
            const float area = Cross(a, b, c);
            // Fan triangles with their points in a line have no inside to keep.
            if (std::fabs(area) < 1e-6f) continue;
            // Clockwise fills give negative areas; the sign lets ClipEdge keep the inner side for
            // both directions.
            const float sign = area > 0.f ? 1.f : -1.f;
            poly = {in.vertices[in.triangles[t]], in.vertices[in.triangles[t + 1]],
                    in.vertices[in.triangles[t + 2]]};
            // The two buffers swap roles at each edge, so the result of three cuts ends up in
            // next.
            ClipEdge(poly, a, b, sign, next);
            ClipEdge(next, b, c, sign, poly);
            ClipEdge(poly, c, a, sign, next);
            if (next.size() < 3) continue;
            const uint32_t base = uint32_t(out.vertices.size());
            out.vertices.insert(out.vertices.end(), next.begin(), next.end());
            // Cutting a triangle by straight edges leaves a convex shape, so a fan from its first
            // corner covers it.
            for (uint32_t i = 1; i + 1 < uint32_t(next.size()); ++i)
                out.triangles.insert(out.triangles.end(), {base, base + i, base + i + 1});
        }
    }
}

void AddEffectCopies(UiMesh& mesh, const std::vector<Vec2>& offsets, const Color& color,
                     bool useGraphicAlpha) {
    const size_t n = mesh.vertices.size();
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> triangles;
    vertices.reserve(n * (offsets.size() + 1));
    triangles.reserve(mesh.triangles.size() * (offsets.size() + 1));
    for (Vec2 offset : offsets) {
        const uint32_t base = uint32_t(vertices.size());
        for (const UiVertex& original : mesh.vertices) {
            UiVertex v = original;
            v.position += offset;
            // The copy takes the effect's colour but keeps the texture coordinates, so it has the
            // outline of the picture.
            v.color = Color(color.r, color.g, color.b, color.a * (useGraphicAlpha ? original.color.a : 1.f));
            vertices.push_back(v);
        }
        for (uint32_t t : mesh.triangles)
            triangles.push_back(base + t);
    }
    // The originals go last so that they are drawn over their copies.
    const uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
    for (uint32_t t : mesh.triangles)
        triangles.push_back(base + t);
    mesh.vertices = std::move(vertices);
    mesh.triangles = std::move(triangles);
}

}  // namespace engine
