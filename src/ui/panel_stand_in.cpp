/*
 * Creates the bare node that a panel's component can be attached to.
 */
#include "ui/panel_stand_in.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"

namespace panel_stand_in {

engine::Node* MakeNode(std::string_view name, engine::Node* parent) {
    // The parent's own engine comes first, so the node is created in the engine its parent belongs
    // to.
    engine::Engine* engine = parent ? &parent->engine() : engine::Engine::Current();
    if (!engine) return nullptr;
    engine::Node* node = engine->CreateNode(std::string(name));
    if (parent) node->SetParent(parent, false);
    return node;
}

}  // namespace panel_stand_in
