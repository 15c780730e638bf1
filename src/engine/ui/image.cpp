/*
 * Changes what an image shows, how much of it and how large it is. A sprite reference is resolved
 * through the engine's resources, either inside an atlas or as a resource of its own. The image
 * shares ownership of the sprite it gets.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/resources/resources.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/resources/texture.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    // Infinity and NaN both give 0, so an infinite amount empties the image rather than filling
    // it.
    fillAmount_ = std::isfinite(amount) ? math::Clamp01(amount) : 0.f;
}

bool Image::LoadSprite(const std::string& reference) {
    Resources* res = node() ? Resources::Of(engine()) : nullptr;
    if (!res) {
        LOG_ERROR("ui") << "image '" << (node() ? name() : std::string("?"))
                        << "': no resources to load sprite '" << reference << "' from";
        return false;
    }
    size_t colon = reference.find(':');
    // The first colon splits the reference: "UI/Atlas/game:coin" loads the atlas "UI/Atlas/game"
    // and asks it for "coin".
    if (colon != std::string::npos) {
        auto atlas = res->Load<SpriteAtlas>(reference.substr(0, colon));
        if (!atlas) {
            LOG_ERROR("ui") << "image '" << name() << "': no sprite atlas '" << reference.substr(0, colon)
                            << "'";
            sprite_.reset();
            return false;
        }
        sprite_ = atlas->GetSprite(reference.substr(colon + 1));
        return sprite_ != nullptr;
    }
    sprite_ = res->Load<Sprite>(reference);
    if (!sprite_) LOG_ERROR("ui") << "image '" << name() << "': no sprite '" << reference << "'";
    return sprite_ != nullptr;
}

void Image::SetNativeSize() {
    auto* rt = rectTransform();
    if (!sprite_ || !rt) return;
    // A native size is a size of its own, so the anchors close to a point.
    rt->SetAnchorMax(rt->anchorMin());
    // With both anchors at one point the parent's size adds nothing, so sizeDelta alone is the
    // size.
    rt->SetSizeDelta(Vec2(float(sprite_->rect().width), float(sprite_->rect().height)));
}

}  // namespace engine
