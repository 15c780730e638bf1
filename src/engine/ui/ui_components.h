#pragma once
// Registers the UI's component types under their class names, so layout prefabs can name them:
// Canvas, CanvasScaler, GraphicRaycaster, CanvasGroup, Image, RawImage, Text, RectMask, GridLayoutGroup,
// ScrollRect, Button, Slider, Dropdown, InputField. Fields are listed in content/README.md.
namespace engine {

class ComponentRegistry;

void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
