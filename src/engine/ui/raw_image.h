#pragma once
// A whole texture (a render target, a downloaded picture) shown through a uv rect of it. The UI reads
// textures clamped at their edges; a raw image that asks for repeat wraps its uv rect around the texture,
// so moving the rect scrolls it endlessly. A material of its own draws it through another shader.
#include <memory>

#include "engine/resources/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

class Material;
class Texture;

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    // In 0..1 of the texture, from its lower left.
    Rect uvRect{0.f, 0.f, 1.f, 1.f};
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    // None: the UI's own shader. With one, its shader draws the texture above as "_MainTex" and takes
    // its other textures and floats from the material (a cross-fade between two pictures).
    std::shared_ptr<Material> material;
};

}  // namespace engine
