#pragma once
// An animator controller read from its content file ("Animators/Rider/rider_motor.controller"): the
// parameters, and per layer the states with their lengths and the transitions between them. Read when
// an animator is given the controller; bad entries are logged and left out, the rest still works.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/mathx.h"

namespace engine {

class AnimatorControllerData;
class AnimatorControllerReader;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    int parameter = -1;  // index into the parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.f;
};

struct AnimatorTransition {
    int to = -1;  // state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.f;  // normalized time of the source state
    float duration = 0.f;
    bool fixedDuration = true;  // seconds; otherwise lengths of the source state
    float offset = 0.f;         // normalized start time in the destination
};

// A clip a state plays: "model path:clip name", and for a blend the parameter value it sits at.
struct AnimatorMotion {
    float threshold = 0.f;
    std::string clip;
};

struct AnimatorStateDef {
    std::string name;
    std::string fullPath;  // "Base Layer.drive"
    int nameHash = 0;
    int fullPathHash = 0;
    float length = 1.f;  // seconds at speed 1
    bool loop = false;
    float speed = 1.f;
    // Root displacement over one pass of the state, in the node's own axes.
    Vec3 rootMotion{0.f};
    // One motion: the state's clip; more: blended by the float blendParameter, ascending thresholds.
    std::vector<AnimatorMotion> motions;
    std::string blendParameter;
    int blendParameterHash = 0;  // its id, hashed once here rather than at every sampling
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1.f;
    bool ikPass = false;
    int defaultState = 0;
    std::vector<AnimatorStateDef> states;
    // Checked before the current state's own, from whatever state the layer is in.
    std::vector<AnimatorTransition> anyState;

    int FindState(std::string_view nameOrFullPath) const;
};

class AnimatorController {
public:
    // where: the file, for log lines.
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& doc,
                                                              const std::string& where);
    static std::shared_ptr<const AnimatorController> FromData(const AnimatorControllerData& data);

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayerDef>& layers() const { return layers_; }
    int FindParameter(int hash) const;

private:
    friend class AnimatorControllerReader;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayerDef> layers_;
};

// 32-bit FNV-1a of the text: parameter ids and state hashes.
int AnimatorHash(std::string_view text);

}  // namespace engine
