/*
 * Adds a scale to the base element's position, both when reading and when writing, and sets up the
 * node as a trigger on its own layer. TemplateFault reports a template without the collider this
 * relies on.
 */
#include "world/map_element_air_block.h"

#include <nlohmann/json.hpp>

#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "world/track_file_format.h"

void MapElementAirBlock::Serialize(const Json& entry) {
    MapElement::Serialize(entry);
    transform().SetLocalScale({track::Real(entry, "sx"), track::Real(entry, "sy"), track::Real(entry, "sz")});
    node()->SetLayer(kLayer);
    // As a trigger it is still detected but pushes nothing back.
    if (auto* collider = node()->GetComponent<engine::Collider>()) collider->SetTrigger(true);
}

MapElement::OrderedJson MapElementAirBlock::ToJson() const {
    OrderedJson out = MapElement::ToJson();
    const engine::Vec3& s = transform().localScale();
    out["sx"] = Widen(s.x);
    out["sy"] = Widen(s.y);
    out["sz"] = Widen(s.z);
    return out;
}

std::string MapElementAirBlock::TemplateFault() const {
    return node()->GetComponent<engine::Collider>() ? std::string() : "the blocking volume has no collider";
}
