#pragma once
// Sets the scale factor of the root canvas on its node: fixed, or from the screen size against a
// reference resolution, blending between fitting the width (match 0) and the height (match 1), or
// expanding: the canvas is at least the reference in both directions, so a layout made for the reference
// keeps its room on a taller and on a wider screen alike.
#include "engine/core/component.h"
#include "engine/core/mathx.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.f;                 // ConstantPixelSize
    Vec2 referenceResolution{800.f, 600.f};  // ScaleWithScreenSize
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.f;  // MatchWidthOrHeight

    // The factor for a screen of this size; 1 for sizes that make no sense, with a log line.
    float ComputeScaleFactor(Vec2 screenSize) const;
};

}  // namespace engine
