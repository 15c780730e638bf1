#include "world/map_element_animated.h"

#include "engine/core/node.h"
#include "world/track_file_format.h"

void MapElementAnimated::Serialize(const Json& entry) {
    transform().SetLocalPositionAndRotation(
        {track::Real(entry, "px"), track::Real(entry, "py"), track::Real(entry, "pz")},
        engine::math::Euler(static_cast<float>(track::Integer(entry, "rx")),
                            static_cast<float>(track::Integer(entry, "ry")),
                            static_cast<float>(track::Integer(entry, "rz"))));
    mRootNode = node()->child(0);
    if (mRootNode && mRootNode->activeSelf() != initialVisible) mRootNode->SetActive(initialVisible);
}

MapElement::OrderedJson MapElementAnimated::ToJson() const {
    const engine::Vec3& p = transform().localPosition();
    const engine::Vec3 r = transform().localEulerAngles();
    OrderedJson out;
    out["path"] = resPathPrefix() + node()->name();
    out["px"] = Widen(p.x);
    out["py"] = Widen(p.y);
    out["pz"] = Widen(p.z);
    out["rx"] = RoundAngle(r.x);
    out["ry"] = RoundAngle(r.y);
    out["rz"] = RoundAngle(r.z);
    return out;
}

std::string MapElementAnimated::TemplateFault() const {
    return node()->childCount() > 0 ? std::string() : "the decoration has no child to animate";
}
