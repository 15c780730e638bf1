#pragma once
// Four shadows at once, one toward each diagonal at effectDistance, drawn in this order beneath the
// graphic: (+x, +y), (+x, -y), (-x, +y), (-x, -y).
#include "engine/ui/shadow.h"

namespace engine {

class Outline : public Shadow {};

}  // namespace engine
