#include "world/map_element_terminal.h"

#include "engine/core/node.h"
#include "engine/render/mesh_renderer.h"

std::string MapElementTerminal::TemplateFault() const {
    return node()->GetComponent<engine::MeshRenderer>() ? std::string()
                                                        : "the finish template has no mesh renderer";
}
