/*
 * Places a decoration, keeps its first child in the configured visibility and starts that child's
 * animation according to the launch mode. Entering either launches at once, starts a repeating
 * camera test, or does nothing and leaves Launch to a caller. The test ends itself when it
 * succeeds.
 */
#include "world/map_element_animated.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "world/path_animation.h"
#include "world/track_file_format.h"

void MapElementAnimated::Serialize(const Json& entry) {
    transform().SetLocalPositionAndRotation(
        {track::Real(entry, "px"), track::Real(entry, "py"), track::Real(entry, "pz")},
        engine::math::Euler(static_cast<float>(track::Integer(entry, "rx")),
                            static_cast<float>(track::Integer(entry, "ry")),
                            static_cast<float>(track::Integer(entry, "rz"))));
    // Launch and the visibility setting both work on this child, so Serialize has to run before
    // Enter; without it Launch returns without effect.
    mRootNode = node()->child(0);
    if (mRootNode && mRootNode->activeSelf() != initialVisible) mRootNode->SetActive(initialVisible);
}

void MapElementAnimated::Awake() {
    // The repeating call in Enter and its cancellation refer to the method by this name, so it has
    // to be registered before either is used.
    RegisterMethod(kLaunchTestName, &MapElementAnimated::OnLaunchTest);
}

void MapElementAnimated::Enter() {
    MapElement::Enter();
    switch (launchMode) {
        case LaunchMode::immediate:
            Launch();
            break;
        case LaunchMode::offscreen:
            // The camera is looked up once, on entering; a main camera that appears later is not
            // picked up.
            if (engine::Camera* camera = engine::Camera::Main(engine())) mCameraTrans = camera->node();
            // The first test comes after one second and then one follows each second, so a launch
            // can lag the camera's passing by about that long.
            InvokeRepeating(kLaunchTestName, 1.f, 1.f);
            break;
        case LaunchMode::none:
            break;
    }
}

void MapElementAnimated::OnLaunchTest() {
    // A scene without a main camera has nothing to go past: the decoration waits.
    if (!mCameraTrans) return;
    // World z is compared, and level is not yet past: for an element at 120, a camera at 120 waits
    // and one at 120.5 launches.
    if (mCameraTrans->transform().position().z <= transform().position().z) return;
    CancelInvoke(kLaunchTestName);
    Launch();
}

// A child without a path animation is simply shown.
void MapElementAnimated::Launch() {
    if (!mRootNode) return;
    if (!mRootNode->activeSelf()) mRootNode->SetActive(true);
    if (auto* path = mRootNode->GetComponentInChildren<PathAnimation>()) path->Play();
}

MapElement::OrderedJson MapElementAnimated::ToJson() const {
    const engine::Vec3& p = transform().localPosition();
    const engine::Vec3 r = transform().localEulerAngles();
    OrderedJson out;
    out["path"] = resPathPrefix() + node()->name();
    out["px"] = Widen(p.x);
    out["py"] = Widen(p.y);
    out["pz"] = Widen(p.z);
    // Serialize reads the angles as integers, so they are written whole: 45.4 becomes 45.
    out["rx"] = RoundAngle(r.x);
    out["ry"] = RoundAngle(r.y);
    out["rz"] = RoundAngle(r.z);
    return out;
}

std::string MapElementAnimated::TemplateFault() const {
    return node()->childCount() > 0 ? std::string() : "the decoration has no child to animate";
}
