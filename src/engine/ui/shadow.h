#pragma once
// A copy of the graphic on its node drawn beneath it, moved by effectDistance (canvas units; the default
// falls to the lower right) in effectColor. Effects on one node apply in their order, each copying what
// the ones before it made.
#include "engine/core/component.h"
#include "engine/core/mathx.h"

namespace engine {

class Shadow : public Component {
public:
    Color effectColor{0.f, 0.f, 0.f, 0.5f};
    Vec2 effectDistance{1.f, -1.f};
    // The copy's alpha times the graphic's own (so it fades with it).
    bool useGraphicAlpha = true;
};

}  // namespace engine
