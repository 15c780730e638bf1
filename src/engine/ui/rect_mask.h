#pragma once
// Clips its subtree to its own rect: what lies outside is neither drawn nor hit (scroll view viewports).
#include "engine/core/component.h"

namespace engine {

class RectMask : public Component {};

}  // namespace engine
