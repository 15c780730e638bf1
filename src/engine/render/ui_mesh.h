#pragma once
// One graphic's triangles before they go to the screen, in its rect's own space: the pieces of sliced
// and tiled sprites, the cut of a fill, and the copies that shadows and outlines put beneath it.
#include <cstdint>
#include <vector>

#include "engine/core/mathx.h"
#include "engine/ui/rect_layout.h"

namespace engine {

struct UiVertex {
    Vec2 position{0.f};
    Vec2 uv{0.f};
    Color color = Color::White();
};

struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> triangles;  // indices into vertices, three a triangle

    void Clear() {
        vertices.clear();
        triangles.clear();
    }
    // Lower left, lower right, upper right, upper left; nothing for a quad without area.
    void AddQuad(const Rect& position, const Rect& uv, const Color& color);
    // A fan around poly[0] inside `area`, whose corners map to the corners of `uv`.
    void AddFan(const std::vector<Vec2>& poly, const Rect& area, const Rect& uv, const Color& color);
};

// Sprite borders in sprite pixels: left, bottom, right, top. One sprite pixel is one canvas unit.
struct SpriteBorder {
    float left = 0.f, bottom = 0.f, right = 0.f, top = 0.f;
};

// Nine pieces: corners at their size, edges stretched along, the centre both ways (left out without
// fillCenter). Where the rect is smaller than two borders, both shrink in proportion.
void BuildSliced(const Rect& area, const Rect& uv, Vec2 spriteSize, SpriteBorder border, bool fillCenter,
                 const Color& color, UiMesh& out);
// As sliced, but edges and centre repeat at the sprite's size from the lower left, the last tile cut;
// a sprite without borders tiles whole.
void BuildTiled(const Rect& area, const Rect& uv, Vec2 spriteSize, SpriteBorder border, bool fillCenter,
                const Color& color, UiMesh& out);
// Keeps the parts of `in` inside the fan polygon (as FillPolygon makes); uv and colour follow the cut.
void ClipToFan(const UiMesh& in, const std::vector<Vec2>& fan, UiMesh& out);
// One copy of every triangle so far per offset, in that order, all drawn before the originals; copies
// take `color`, times the vertex alpha when useGraphicAlpha.
void AddEffectCopies(UiMesh& mesh, const std::vector<Vec2>& offsets, const Color& color,
                     bool useGraphicAlpha);

}  // namespace engine
