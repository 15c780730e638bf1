#pragma once
// Turns the UI's draw list into triangles in screen pixels: images (whole, sliced, tiled, or cut by
// their fill), raw images through their uv rect, texts rasterized by SDL2_ttf, skeletal animations
// posed, and particle systems under canvases (a raw image with a material of its own through that
// material's shader); shadows and outlines under what they copy. Colours carry
// the canvas groups' alpha, rect masks become clip rects, world-space canvases go through the camera.
#include <memory>
#include <vector>

#include "engine/anim/skeleton_data_2d.h"
#include "engine/render/particle_types.h"
#include "engine/render/render_frame.h"
#include "engine/render/text_rasterizer.h"
#include "engine/render/ui_mesh.h"

namespace engine {

class Camera;
class Graphic;
class Image;
class Material;
class ParticleSystem;
class RectTransform;
class RenderSystem;
class UiSystem;

// The filled part of an image's rect as a fan of points around the first one (or a quad for the linear
// fills), in the rect's own space; empty when nothing shows. Simple images are never cut.
std::vector<Vec2> FillPolygon(const Image& image, const Rect& rect);

class UiBatcher {
public:
    // worldCamera projects world-space canvases; none leaves them out. textures gives particles their
    // materials' pictures and the soft dot; without it they draw plain.
    void Build(const UiSystem& ui, const Camera* worldCamera, UiBatch& out, RenderSystem* textures = nullptr);
    TextRasterizer& text() { return text_; }

private:
    // camera: the one a world-space canvas goes through; none for screen canvases.
    bool Shape(Graphic& g, RectTransform& rt, const Mat4& m, const Camera* camera, float groupAlpha,
               std::shared_ptr<Texture>& texture, bool& repeat, std::shared_ptr<Material>& material,
               UiMesh& mesh);
    std::shared_ptr<Texture> ParticleTexture(const ParticleSystem& ps, RenderSystem* textures);
    void AddParticles(const ParticleSystem& ps, const Mat4& nodeToWorld, float groupAlpha,
                      const Camera* camera, bool& behind, UiMesh& mesh);

    TextRasterizer text_;
    UiMesh mesh_, scratch_;
    std::vector<SkeletonData2D::Part> parts_;
    std::vector<Particle> live_;
    std::shared_ptr<Texture> particleTexture_;
};

}  // namespace engine
