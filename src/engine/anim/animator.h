#pragma once
// Plays an animator controller on a node: one state machine per layer, stepped in the animation phase
// by the scaled frame time (so it freezes at time scale 0). States that name clips pose the named nodes
// below it; besides, the animator keeps what the game reads back: states, normalized times, fades,
// parameters, the root displacement and the IK targets.
//
// Play and cross-fade take effect at once. A fade that is interrupted by another lands first: its
// destination becomes the current state, and the new fade starts from there. Transitions of the
// controller fire only outside a fade; their triggers are used up when they fire.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_state_info.h"
#include "engine/core/component.h"
#include "engine/core/mathx.h"

namespace engine {

class AnimatorControllerData;

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    // --- Controller ---
    const std::shared_ptr<AnimatorControllerData>& runtimeAnimatorController() const { return data_; }
    // Every layer to its default state at time 0, every parameter to its default. None clears it.
    void SetController(std::shared_ptr<AnimatorControllerData> data);
    // For controllers made in code.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    bool hasController() const { return controller_ != nullptr; }

    float speed = 1.f;
    // On: the states' root motion moves the node.
    bool applyRootMotion = false;

    // --- Parameters, by name or by id (StringToHash of the name) ---
    // A missing parameter, or one of another type, is logged once and left alone; reads give 0 or false.
    static int StringToHash(std::string_view name);
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    // Moves towards value with a critically damped spring of dampTime seconds over deltaTime.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    void SetFloat(int id, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    // Also a trigger's state.
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const;
    int GetInteger(int id) const;
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);

    // --- Layers ---
    int layerCount() const;
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    // The base layer always weighs 1.
    void SetLayerWeight(int layer, float weight);

    // --- States; layer -1: the first layer that has the state; names may be full paths ---
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0.f);
    // Fades over normalizedDuration lengths of the current state, into the state at normalizedOffset.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1,
                   float normalizedOffset = 0.f);
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float fixedOffset = 0.f);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The current state's fullPathHash (0 when there is none), without copying its name and path.
    int GetCurrentStateFullPathHash(int layer) const;
    // Empty (hash 0) outside a fade.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, int stateHash) const;

    // --- Root motion: the base layer's displacement in the last step, in world axes ---
    Vec3 deltaPosition() const { return deltaPosition_; }

    // --- IK pass (set from AnimatorIkListener::OnAnimatorIK; cleared before each pass) ---
    void SetLookAtPosition(const Vec3& position) { lookAtPosition_ = position; }
    void SetLookAtWeight(float weight, float body = 0.f, float head = 1.f, float eyes = 0.f,
                         float clamp = 0.5f);
    void SetIKPosition(AvatarIKGoal goal, const Vec3& position);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    Vec3 lookAtPosition() const { return lookAtPosition_; }
    const LookAtWeights& lookAtWeights() const { return lookAt_; }
    Vec3 GetIKPosition(AvatarIKGoal goal) const { return ik_[static_cast<int>(goal)].position; }
    float GetIKPositionWeight(AvatarIKGoal goal) const { return ik_[static_cast<int>(goal)].weight; }

    // One step of deltaTime seconds (times speed); the animation phase calls it for enabled animators.
    // States that name clips then pose the named nodes below the animator's node.
    void Step(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Playing {
        int state = -1;
        double time = 0;  // normalized
    };
    struct Layer {
        Playing current, next;
        bool fading = false;
        double fadeElapsed = 0, fadeDuration = 0;
        float weight = 1.f;
    };
    struct Param {
        float f = 0.f;
        int i = 0;
        bool b = false;
        float velocity = 0.f;  // of the damping spring
    };
    struct IkGoal {
        Vec3 position{0.f};
        float weight = 0.f;
    };

    void Reset();
    // The parameter's slot, or -1 (logged once). name: for the log line; empty for lookups by id.
    int ParamIndex(int id, std::string_view name, AnimatorParameterType type, const char* op) const;
    void SetFloatAt(int index, float value, float dampTime, float deltaTime, bool damp);
    bool Resolve(std::string_view state, int& layer, int& index, const char* op) const;
    void Fade(int layer, int state, double durationSeconds, double offsetNormalized);
    void LandFade(Layer& l);
    AnimatorStateInfo Info(int layer, const Playing& p) const;
    const AnimatorStateDef& StateDef(int layer, int state) const;
    double Rate(int layer, int state) const;  // normalized time per second
    void StepLayer(int index, double dt, Vec3& rootMotion);
    bool TryTransitions(int index, double before, double& leftover);
    bool Passes(const AnimatorTransition& t, double before, double now, bool loop, double& crossing) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void UseTriggers(const AnimatorTransition& t);
    void RunIkPass(int layer);
    void Warn(const std::string& key, const std::string& message) const;

    // --- Clip poses (animator_pose.cpp) ---
    struct PoseTarget {
        std::string name;
        Weak<Node> node;
        ClipPose rest;
        bool found = false;
    };
    struct ResolvedClip {
        const AnimationClip* clip = nullptr;
        std::vector<int> targets;  // per curve
    };
    struct LayerPose {
        std::vector<ClipPose> poses;
        std::vector<char> set;
    };
    void ResolveClips();
    void SamplePose();
    void StatePose(int layer, const Playing& p, LayerPose& out);
    void ClipPoseInto(const ResolvedClip& clip, double normalizedTime, bool loop, LayerPose& out);
    static void BlendInto(LayerPose& a, const LayerPose& b, float weight, const std::vector<PoseTarget>& rest,
                          bool overlay);

    std::shared_ptr<AnimatorControllerData> data_;
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Layer> layers_;
    std::vector<Param> params_;
    Vec3 deltaPosition_{0.f};
    Vec3 lookAtPosition_{0.f};
    LookAtWeights lookAt_;
    IkGoal ik_[2];
    bool clipsResolved_ = false;
    bool hasClips_ = false;
    std::vector<std::vector<std::vector<ResolvedClip>>> clips_;  // [layer][state][motion]
    std::vector<std::shared_ptr<const void>> clipOwners_;
    std::vector<PoseTarget> targets_;
    LayerPose scratch_[4];  // total, layer, next state, upper clip of a blend
    // Each missing parameter or state is reported once per animator.
    mutable std::set<std::string> warned_;
};

}  // namespace engine
