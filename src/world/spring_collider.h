#pragma once
// A sphere the spring bones of a skeleton keep their tips out of.
#include "engine/core/component.h"

namespace ZP {

class SpringCollider : public engine::Component {
public:
    float Radius = 0.5f;
};

}  // namespace ZP
