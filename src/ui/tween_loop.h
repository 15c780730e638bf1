#pragma once
// A set of looping tweens written in a layout and played while the node is active (a spinner that turns,
// a glow that pulses). Each entry of the prefab field "tweens":
//   {"kind": "rotate" | "scale" | "fade" | "move", "to": [x, y, z] (rotate: degrees turned per loop;
//    scale: the scale reached; move: the offset travelled, of the anchored place on a rect) or a number
//    (scale, fade alpha), "duration": 1, "delay": 0, "ease": "Linear",
//    "loop": "Restart" | "Yoyo" | "Incremental", "loops": -1}
// and "unscaled" (default true): UI animation goes on while the game is frozen.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/mathx.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace engine {
class FieldReader;
}

class TweenLoop : public engine::Component {
public:
    enum class Kind { rotate, scale, fade, move };
    struct Step {
        Kind kind = Kind::rotate;
        engine::Vec3 to{0.f, 0.f, -360.f};
        float alpha = 1.f;
        float duration = 1.f;
        float delay = 0.f;
        engine::Ease ease = engine::Ease::Linear;
        engine::LoopType loop = engine::LoopType::Restart;
        int loops = -1;
    };
    std::vector<Step> tweens;
    bool unscaled = true;

    static void ReadFields(TweenLoop& loop, engine::FieldReader& reader);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool posed_ = false;
    engine::Quat rotation_{1.f, 0.f, 0.f, 0.f};
    engine::Vec3 scale_{1.f};
    engine::Vec3 position_{0.f};
    engine::Vec2 anchored_{0.f};
};
