#pragma once
// The UI kit's component types that layouts name: CustomButton, WidgetEvent, ScrollRectDrag,
// WidgetUnderLine and TweenLoop.
namespace engine {
class ComponentRegistry;
}

void RegisterUiKitComponents(engine::ComponentRegistry& registry);
