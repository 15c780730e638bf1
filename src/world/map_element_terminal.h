#pragma once
// The finish line; the level's finish is 1 beyond it. Its banner is a texture named by a text of the
// player's language.
#include "world/map_element.h"

class MapElementTerminal : public MapElement {
public:
    static constexpr const char* kBannerTextKey = "@110001";

    MapElementType type() const override { return MapElementType::Terminal; }
    std::string resPathPrefix() const override { return "Entities/MapElement/Terminal/"; }
    void Serialize(const Json& entry) override;
    bool needLocalize = true;

    // The banner goes on the element's own mesh renderer.
    std::string TemplateFault() const override;
};
