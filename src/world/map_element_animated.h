#pragma once
// A decoration that plays a path animation authored in its template, launched by mode; its first child
// is what moves. Never removed during the race.
#include "engine/core/object.h"
#include "world/map_element.h"

namespace engine {
class Node;
}

class MapElementAnimated : public MapElement {
public:
    enum class LaunchMode { immediate = 0, offscreen = 1, none = 2 };
    static constexpr const char* kLaunchTestName = "OnLaunchTest";

    MapElementType type() const override { return MapElementType::Animated; }
    std::string resPathPrefix() const override { return "Entities/MapElement/Animated/"; }
    float refz() const override { return 999999.f; }
    void Enter() override;
    void Serialize(const Json& entry) override;
    OrderedJson ToJson() const override;
    std::string TemplateFault() const override;

    // Shows the first child and plays the first path animation under it.
    void Launch();
    // Launches once the main camera has gone past the element.
    void OnLaunchTest();

    LaunchMode launchMode = LaunchMode::offscreen;
    bool initialVisible = false;
    engine::Weak<engine::Node> mRootNode;
    engine::Weak<engine::Node> mCameraTrans;

protected:
    void Awake() override;
};
