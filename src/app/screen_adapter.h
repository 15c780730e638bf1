#pragma once
// Keeps a full-screen UI root inside the screen's safe area: its rect, stretched over its parent,
// is inset by the safe-area fractions when it is created.
#include "engine/core/component.h"

class ScreenAdapter : public engine::Component {
protected:
    void Awake() override;
};
