#pragma once
// A pedestrian on the road. Once struck it flies as a rag doll, and it is removed by where its pelvis
// landed rather than where it stood.
#include "world/map_element.h"

class MapElementWalker : public MapElement {
public:
    static constexpr const char* kPelvisName = "Bip001 Pelvis";

    MapElementType type() const override { return MapElementType::Walker; }
    std::string resPathPrefix() const override { return "Entities/MapElement/Walker/"; }
    float refz() const override;
    void Serialize(const Json& entry) override;
    OrderedJson ToJson() const override;

    bool hasWarning = true;
};
