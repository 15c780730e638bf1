#include "world/map_element_gem.h"

#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "world/track_file_format.h"

void MapElementGem::Serialize(const Json& entry) {
    transform().SetLocalPosition(
        {track::Real(entry, "px"), track::Real(entry, "py"), track::Real(entry, "pz")});
    node()->SetLayer(kLayer);
    if (auto* collider = node()->GetComponent<engine::Collider>()) collider->SetTrigger(true);
}

MapElement::OrderedJson MapElementGem::ToJson() const {
    const engine::Vec3& p = transform().localPosition();
    OrderedJson out;
    out["path"] = resPathPrefix() + node()->name();
    out["px"] = Widen(p.x);
    out["py"] = Widen(p.y);
    out["pz"] = Widen(p.z);
    return out;
}

std::string MapElementGem::TemplateFault() const {
    return node()->GetComponent<engine::Collider>() ? std::string() : "the gem has no collider";
}
