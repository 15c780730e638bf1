#include "world/map_element_walker.h"

#include "engine/core/node.h"
#include "world/track_file_format.h"

float MapElementWalker::refz() const {
    if (engine::Node* pelvis = node()->FindDeep(kPelvisName)) return pelvis->transform().position().z;
    return MapElement::refz();
}

void MapElementWalker::Serialize(const Json& entry) {
    MapElement::Serialize(entry);
    transform().SetLocalEulerAngles({0.f, static_cast<float>(track::Integer(entry, "ry")), 0.f});
}

MapElement::OrderedJson MapElementWalker::ToJson() const {
    OrderedJson out = MapElement::ToJson();
    out["ry"] = RoundAngle(transform().localEulerAngles().y);
    return out;
}
