#pragma once
// The test scene that stands in until the game's own scenes exist: it sets the scene's fog and sky,
// turns the model, and answers a click anywhere with a count in the label and a new colour for the model.
#include <string>

#include "engine/core/component.h"
#include "engine/core/mathx.h"
#include "engine/ui/event_handlers.h"

namespace engine {
class ComponentRegistry;
class Node;
class Text;
}  // namespace engine

class RenderTestScene : public engine::Component, public engine::IPointerClickHandler {
public:
    // Node paths from this node (or names found below it) and from the scene's roots.
    std::string label = "Panel/Clicks";
    std::string model = "Model";
    std::string skybox;
    bool fog = true;
    engine::Color fogColor{0.78f, 0.86f, 0.94f, 1.f};
    float fogStart = 20.f;
    float fogEnd = 90.f;
    float spin = 30.f;  // degrees per second

    void OnPointerClick(engine::PointerEventData& data) override;
    int clicks() const { return clicks_; }

    static void Register(engine::ComponentRegistry& registry);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Node* Model() const;
    int clicks_ = 0;
};
