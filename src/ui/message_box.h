#pragma once
// A scrollable text dialog under the root canvas with one confirm button that closes it (user agreement,
// privacy policy, health and age-rating notices).
#include <string>

#include "engine/core/component.h"
#include "ui/bound.h"
#include "ui/custom_button.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

class MessageBox : public engine::Component {
public:
    // Nothing without a root canvas (logged). The box, not its dimming, scales by `scale` when it is not 1.
    static MessageBox* Create(const std::string& description, float scale);

    Bound<engine::Node> ccbg{this, "bg"};
    Bound<engine::Node> ccframe{this, "frame"};
    Bound<CustomButton> ccconfirm_CustomButton{this, "confirm"};
    Bound<engine::Node> ccScrollView{this, "ScrollView"};
    Bound<engine::Node> ccViewport{this, "Viewport"};
    Bound<engine::RectTransform> ccContent_RectTransform{this, "Content"};
    Bound<engine::Text> ccText_Text{this, "Text"};

protected:
    void Awake() override;
};
