#pragma once
// Something to crash into. It stays in place well after the player passed (150 beyond the usual
// removal), so that what was knocked over does not vanish in view. Until woken it is a still,
// kinematic prop; woken, it can be knocked about.
#include "world/map_element.h"

class MapElementObstacle : public MapElement {
public:
    static constexpr float kRefzAhead = 150.f;

    MapElementType type() const override { return MapElementType::Obstacle; }
    std::string resPathPrefix() const override { return "Entities/MapElement/Obstacle/"; }
    float refz() const override { return mRefz; }
    void Enter() override;
    void Serialize(const Json& entry) override;

    float mRefz = 0.f;
};
