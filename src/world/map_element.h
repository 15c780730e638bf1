#pragma once
// Base of every track element: the component on the root of an element template. The world map
// instantiates the template, lets the element read its entry of the track file, wakes it when the
// player's racer comes near and removes it once its reference z has fallen behind.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "world/map_element_type.h"

class MapElement : public engine::Component {
public:
    using Json = nlohmann::json;
    using OrderedJson = nlohmann::ordered_json;

    bool isRunning = false;

    virtual MapElementType type() const = 0;
    // The resource folder of the kind's templates, ending in "/".
    virtual std::string resPathPrefix() const = 0;
    // The z the map compares with the player's z for removal; the local z unless a kind says otherwise.
    virtual float refz() const;
    virtual void Enter();
    // Reads the element's entry, whose keys the map has checked: the local position ("px", 0, "pz").
    virtual void Serialize(const Json& entry);
    // "path" (folder + the node's name), "px", "pz".
    virtual OrderedJson ToJson() const;

    // What the template lacks for its kind (a collider, a child, ...); empty when nothing. A template
    // with a fault stops the load.
    virtual std::string TemplateFault() const { return {}; }

    // Local angles are written as whole degrees, halves to the even neighbour.
    static int RoundAngle(float degrees);
    // Reals are written as the single-precision value widened.
    static double Widen(float value) { return static_cast<double>(value); }
};
