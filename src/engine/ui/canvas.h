#pragma once
// The root of a UI tree. A root canvas on the screen covers it (its units are pixels divided by the
// scale factor its scaler sets); a world-space canvas is a rect in the world. A canvas below another one
// draws with its parent unless it overrides sorting, and then sorts by its own order among the roots.
#include "engine/core/component.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Higher draws later, on top. Only a root, or a nested canvas with overrideSorting, has its own.
    int sortingOrder = 0;
    bool overrideSorting = false;
    // Screen-space-camera canvases: distance from the camera, for the renderer.
    float planeDistance = 100.f;

    // Set by the canvas scaler on the same node, else 1. Only root canvases use it.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor);

    bool isRootCanvas() const;
    // This canvas when it is a root, else the root above it.
    Canvas* rootCanvas() const;
    // The order it draws with: its own when root or overriding, else its parent canvas's.
    int effectiveSortingOrder() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float scaleFactor_ = 1.f;
};

}  // namespace engine
