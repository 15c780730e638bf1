/*
 * Decides whether a widget may act on input now, and resolves the node paths of layout fields
 * through one lookup shared with other components.
 */
#include "engine/ui/selectable.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/canvas_group.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(node());
}

Node* Selectable::FindField(const std::string& path, const char* field) const {
    return FindNodeField(*this, path, "widget", field);
}

Node* FindNodeField(const Component& owner, const std::string& path, const char* type, const char* field) {
    if (path.empty() || !owner.node()) return nullptr;
    Node* n = owner.node()->Find(path);
    // Only a bare name is searched for at depth; a path with a slash must match as written.
    if (!n && path.find('/') == std::string::npos) n = owner.node()->FindDeep(path);
    if (!n) LOG_ERROR("ui") << type << " '" << owner.name() << "': no node '" << path << "' for " << field;
    return n;
}

}  // namespace engine
