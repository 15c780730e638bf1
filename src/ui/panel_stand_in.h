#pragma once
// What a panel's stand-in body (see ui/panel_factory.h) needs for a panel whose owner keeps it open and
// talks to it afterwards: an empty node to carry the component.
#include <string_view>

namespace engine {
class Node;
}

namespace panel_stand_in {

// An empty node named after the panel under parent, or at the top of the running scene without one.
// None when no engine runs.
engine::Node* MakeNode(std::string_view name, engine::Node* parent);

}  // namespace panel_stand_in
