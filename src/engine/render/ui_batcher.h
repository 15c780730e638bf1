#pragma once
// Turns the UI's draw list into triangles in screen pixels: images (whole, or cut by their fill),
// raw images through their uv rect, texts rasterized by SDL2_ttf; colours carry the canvas groups'
// alpha, rect masks become clip rects, world-space canvases go through the camera.
#include <memory>
#include <vector>

#include "engine/render/render_frame.h"
#include "engine/render/text_rasterizer.h"

namespace engine {

class Camera;
class Image;
class UiSystem;

// The filled part of an image's rect as a fan of points around the first one (or a quad for the linear
// fills), in the rect's own space; empty when nothing shows.
std::vector<Vec2> FillPolygon(const Image& image, const Rect& rect);

class UiBatcher {
public:
    // worldCamera projects world-space canvases; none leaves them out.
    void Build(const UiSystem& ui, const Camera* worldCamera, UiBatch& out);
    TextRasterizer& text() { return text_; }

private:
    TextRasterizer text_;
};

}  // namespace engine
