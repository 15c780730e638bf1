/*
 * Default behaviour shared by track elements: a flat position read from the file and written back,
 * and a running flag raised on waking. Kinds with more data extend or replace these steps.
 */
#include "world/map_element.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/node.h"
#include "engine/core/transform.h"
#include "world/track_file_format.h"

float MapElement::refz() const {
    return transform().localPosition().z;
}

void MapElement::Enter() {
    isRunning = true;
}

void MapElement::Serialize(const Json& entry) {
    transform().SetLocalPosition({track::Real(entry, "px"), 0.f, track::Real(entry, "pz")});
}

MapElement::OrderedJson MapElement::ToJson() const {
    const engine::Vec3& p = transform().localPosition();
    OrderedJson out;
    out["path"] = resPathPrefix() + node()->name();
    out["px"] = Widen(p.x);
    out["pz"] = Widen(p.z);
    return out;
}

// For example 2.5 gives 2 and 3.5 gives 4.
int MapElement::RoundAngle(float degrees) {
    // nearbyint follows the default rounding mode, which is to nearest with ties to even.
    double r = std::nearbyint(static_cast<double>(degrees));
    // NaN and infinity have no int value, so they are written as 0.
    return std::isfinite(r) ? static_cast<int>(r) : 0;
}
