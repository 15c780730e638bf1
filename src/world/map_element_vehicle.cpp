#include "world/map_element_vehicle.h"

#include "world/track_file_format.h"

void MapElementVehicle::Serialize(const Json& entry) {
    MapElement::Serialize(entry);
    mInitEulerAngles = {0.f, static_cast<float>(track::Integer(entry, "ry")), 0.f};
    transform().SetLocalEulerAngles(mInitEulerAngles);
}

MapElement::OrderedJson MapElementVehicle::ToJson() const {
    OrderedJson out = MapElement::ToJson();
    out["ry"] = RoundAngle(transform().localEulerAngles().y);
    return out;
}
