#pragma once
// Surface settings of a collider. Two touching colliders combine their values by the stronger of
// their two rules (Average < Minimum < Multiply < Maximum).
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct PhysicMaterial {
    enum class Combine { Average = 0, Minimum, Multiply, Maximum };

    std::string name;
    float friction = 0.6f;
    float bounciness = 0.f;  // 0 keeps nothing of the closing speed, 1 all of it
    Combine frictionCombine = Combine::Average;
    Combine bounceCombine = Combine::Average;

    // { "friction": 0.1, "bounciness": 0.2, "frictionCombine": "Minimum", "bounceCombine": "Maximum" };
    // missing keys keep their defaults. Text that is not such an object gives none, logged with `where`.
    static std::optional<PhysicMaterial> FromJson(std::string_view text, std::string_view where);

    static float CombineValues(float a, Combine ruleA, float b, Combine ruleB);
};

}  // namespace engine
