#pragma once
// A sprite (from an atlas or a whole texture) tinted by a colour. A sliced image keeps the sprite's
// borders at their size and stretches its edges and centre; a tiled one repeats them. A filled image
// shows only part of it, by fill method, origin and amount, which the renderer cuts and the game animates
// (bars, timers); sliced and tiled images are cut the same way when their amount is below 1.
#include <memory>
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class Sprite;

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    // "UI/Atlas/game:name" (a sprite of an atlas) or the resource path of a whole texture; false, with a
    // log line, when it is not there (the image then shows no sprite).
    bool LoadSprite(const std::string& reference);

    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: the corner or edge it starts at.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Sliced and tiled: off leaves the middle empty (a frame).
    bool fillCenter = true;
    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);

    // The rect's size becomes the sprite's pixel size .
    void SetNativeSize();

private:
    std::shared_ptr<Sprite> sprite_;
    float fillAmount_ = 1.f;
};

}  // namespace engine
