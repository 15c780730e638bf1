#pragma once
// Fits a world-space canvas and its camera to the screen: at least MinWidth x MinHeight canvas units
// stay visible whatever the aspect, and the canvas covers exactly what the camera shows.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}

class CanvasScalerAdjust : public engine::Component {
public:
    float Scale = 0.01f;
    float MinWidth = 768.f;
    float MinHeight = 1280.f;
    // The canvas's world camera, named in the layout by a path from this node (or a name found
    // anywhere in the loaded scenes).
    std::string cameraPath;
    engine::Weak<engine::Camera> worldCamera;

    void ResetCamera();

protected:
    void Awake() override;
};
