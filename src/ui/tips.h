#pragma once
// The single toast line under the root canvas: slides in from the right, stays `duration` seconds and
// fades out, all on unscaled time. A toast asked for while one is up takes the new text and restarts
// its countdown in place.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "ui/bound.h"

namespace engine {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace engine

class Tips : public engine::Component {
public:
    static inline engine::Weak<Tips> sLastTips;

    // Panels call it with (GameManager::GetText(key), 500, 32, 2). Nothing without a root canvas (logged).
    static void Show(const std::string& text, float posY, int fontSize, float duration);

    Bound<engine::CanvasGroup> ccTips_CanvasGroup{this};
    Bound<engine::RectTransform> ccTips_RectTransform{this};
    Bound<engine::Text> ccText_Text{this, "Text"};

protected:
    void OnDestroy() override;
};
