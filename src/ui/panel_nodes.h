#pragma once
// Lookups the panels make on their own layouts by node name, anywhere below a root. Each does nothing
// (or answers none) when the root or the node is missing, so a broken layout shows less, never crashes.
#include <string>

#include "engine/core/node.h"
#include "engine/ui/text.h"
#include "ui/zp_utils.h"

namespace panel_nodes {

inline engine::Node* Find(engine::Node* root, const char* name) {
    return root ? ZPUtils::FindSceneNodeByNameInAllChildren(root, name) : nullptr;
}

template <class T>
T* FindC(engine::Node* root, const char* name) {
    engine::Node* n = Find(root, name);
    return n ? n->GetComponent<T>() : nullptr;
}

inline void Show(engine::Node* root, const char* name, bool on) {
    if (engine::Node* n = Find(root, name)) n->SetActive(on);
}

inline void SetText(engine::Node* root, const char* name, const std::string& text) {
    if (auto* t = FindC<engine::Text>(root, name)) t->SetText(text);
}

}  // namespace panel_nodes
