#pragma once
// Underlines the text of its node (link texts): a bar 2 units thick, 2 units below the lowest line, as
// wide as the text's lines, in the text's colour. The bar is a child image, kept in step with the text.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class WidgetUnderLine : public engine::Component {
public:
    static constexpr const char* kBarName = "__underline";
    engine::Image* bar() const { return bar_.get(); }
    // Measures the text and moves the bar; runs every frame after layout.
    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override { Refresh(); }

private:
    engine::Weak<engine::Image> bar_;
};
