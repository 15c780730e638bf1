#pragma once
// Base of the widgets that take input: they act only while interactable, enabled, and not inside a
// canvas group that forbids interaction.
#include <string>

#include "engine/core/component.h"

namespace engine {

class Node;

class Selectable : public Component {
public:
    bool interactable = true;
    bool IsInteractable() const;

protected:
    // A node named by a layout field: a path from this node ("Viewport/Content"), or a name found
    // anywhere below it. Logs a line naming the field when it is not there.
    Node* FindField(const std::string& path, const char* field) const;
};

// The same lookup for components that are not selectables.
Node* FindNodeField(const Component& owner, const std::string& path, const char* type, const char* field);

}  // namespace engine
