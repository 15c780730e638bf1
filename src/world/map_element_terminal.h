#pragma once
// The finish line; the level's finish is 1 beyond it.
#include "world/map_element.h"

class MapElementTerminal : public MapElement {
public:
    MapElementType type() const override { return MapElementType::Terminal; }
    std::string resPathPrefix() const override { return "Entities/MapElement/Terminal/"; }
    bool needLocalize = true;

    // The banner goes on the element's own mesh renderer.
    std::string TemplateFault() const override;
};
