/*
 * Runs a controller's layered state machine for one node. Step advances every layer, which may
 * start or finish a fade, then moves the node by the first layer's root motion, samples the pose
 * and runs the IK passes. Parameter calls go through ParamIndex and state requests through
 * Resolve; both requests and automatic transitions start their fades in Fade. layers_ and params_
 * run parallel to the controller's own lists, so a new controller must go through Reset.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animators.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/type_cast.h"
#include "engine/resources/text_asset.h"

namespace engine {

namespace {
const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "Float";
        case AnimatorParameterType::Int:
            return "Int";
        case AnimatorParameterType::Bool:
            return "Bool";
        case AnimatorParameterType::Trigger:
            return "Trigger";
    }
    // Only a value outside the four cases above gets here.
    return "?";
}

// Root displacement of one state over [before, now] of normalized time; a state that does not loop
// stands still once it has played out.
Vec3 RootMotion(const AnimatorStateDef& s, double before, double now) {
    if (s.rootMotion == Vec3(0.f)) return Vec3(0.f);
    // A step from 0.9 to 1.2 counts as 0.9 to 1.0, a tenth of the displacement; a step wholly past
    // 1 gives none.
    if (!s.loop) {
        before = std::clamp(before, 0.0, 1.0);
        now = std::clamp(now, 0.0, 1.0);
    }
    // Subtracted in double and narrowed afterwards: a looping state's time grows without wrapping,
    // and a small step would lose precision in float.
    return s.rootMotion * static_cast<float>(now - before);
}
}  // namespace

bool AnimatorStateInfo::IsName(std::string_view nameOrFullPath) const {
    // Two zero hashes mean an info without a state, which must match no name, not even one that
    // hashes to 0.
    if (fullPathHash == 0 && shortNameHash == 0) return false;
    int h = AnimatorHash(nameOrFullPath);
    return h == fullPathHash || h == shortNameHash;
}

Animator::Animator() = default;
Animator::~Animator() = default;

int Animator::StringToHash(std::string_view name) {
    return AnimatorHash(name);
}

void Animator::OnEnable() {
    Animators::Of(engine()).Add(this);
}

// Tolerates a missing subsystem, in which case there is no list to leave.
void Animator::OnDisable() {
    if (auto* all = engine().GetSubsystem<Animators>()) all->Remove(this);
}

// Logs the first message for each key and drops later ones until Reset clears warned_, so a call
// repeated every frame does not flood the log. The key, not the text, decides what counts as the
// same problem.
void Animator::Warn(const std::string& key, const std::string& message) const {
    if (!warned_.insert(key).second) return;
    LOG_WARN("animator") << "animator on '" << name() << "': " << message;
}

// --- Controller ---

void Animator::SetController(std::shared_ptr<AnimatorControllerData> data) {
    // A null asset leaves both pointers null, and Reset then leaves the animator without layers or
    // parameters.
    data_ = std::move(data);
    controller_ = data_ ? AnimatorController::FromData(*data_) : nullptr;
    Reset();
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // A ready-made controller comes without an asset, so the one from an earlier call is let go.
    data_.reset();
    controller_ = std::move(controller);
    Reset();
}

// Returns to the controller's defaults: running fades, parameter values and the record of warnings
// already given are all lost. Clearing clipsResolved_ marks the clips found for the previous
// controller as stale.
void Animator::Reset() {
    layers_.clear();
    params_.clear();
    warned_.clear();
    deltaPosition_ = Vec3(0.f);
    clipsResolved_ = false;
    if (!controller_) return;
    for (const AnimatorLayerDef& def : controller_->layers()) {
        Layer l;
        l.weight = def.weight;
        // A layer without states has no default to start in; Info and StepLayer test for a
        // negative state for such a layer.
        if (!def.states.empty()) l.current.state = def.defaultState;
        layers_.push_back(l);
    }
    // Pushed in the controller's order, so an index from FindParameter also fits params_.
    for (const AnimatorParameter& p : controller_->parameters()) {
        Param v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        params_.push_back(v);
    }
}

// --- Parameters ---

int Animator::ParamIndex(int id, std::string_view name, AnimatorParameterType type, const char* op) const {
    // Only built for a log line: this runs for every parameter set every frame.
    auto label = [&] { return name.empty() ? "id " + std::to_string(id) : "'" + std::string(name) + "'"; };
    // Each failure below warns and returns -1, which setters treat as nothing to do and getters as
    // 0 or false.
    if (!controller_) {
        Warn("no controller", std::string(op) + " " + label() + " without a controller");
        return -1;
    }
    int index = controller_->FindParameter(id);
    if (index < 0) {
        Warn("param " + std::to_string(id), std::string(op) + ": no parameter " + label());
        return -1;
    }
    AnimatorParameterType actual = controller_->parameters()[static_cast<size_t>(index)].type;
    // GetBool may also read a trigger, as both keep their value in Param::b. SetBool on a trigger
    // is refused; SetTrigger is the way to raise one.
    bool fits =
        actual == type || (type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger &&
                           std::string_view(op) == "GetBool");
    if (!fits) {
        // With the operation in the key, the same parameter misused by SetFloat and by GetFloat is
        // reported once for each.
        Warn("type " + std::to_string(id) + op, std::string(op) + ": parameter " + label() + " is a " +
                                                    TypeName(actual) + ", not a " + TypeName(type));
        return -1;
    }
    return index;
}

// Takes ParamIndex's result as it comes, so -1 does nothing. A NaN or infinite value is dropped
// too, since damping would carry it into every later value.
void Animator::SetFloatAt(int index, float value, float dampTime, float deltaTime, bool damp) {
    if (index < 0 || !std::isfinite(value)) return;
    Param& p = params_[static_cast<size_t>(index)];
    if (damp && dampTime > 0.f) {
        // The velocity lives in the parameter between calls, so the smoothing goes on from one
        // frame to the next; a single call covers only deltaTime of the way.
        p.f = math::SmoothDamp(p.f, value, p.velocity, dampTime, deltaTime);
    } else {
        p.f = value;
        // Clears the speed, or a later damped call would start with the momentum of an older
        // movement.
        p.velocity = 0.f;
    }
}

void Animator::SetFloat(std::string_view name, float value) {
    // The name is hashed for the lookup and passed along only to make a warning readable; the id
    // overloads can show just the number.
    SetFloatAt(ParamIndex(StringToHash(name), name, AnimatorParameterType::Float, "SetFloat"), value, 0, 0,
               false);
}
void Animator::SetFloat(int id, float value) {
    SetFloatAt(ParamIndex(id, {}, AnimatorParameterType::Float, "SetFloat"), value, 0, 0, false);
}
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    SetFloatAt(ParamIndex(StringToHash(name), name, AnimatorParameterType::Float, "SetFloat"), value,
               dampTime, deltaTime, true);
}
void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
    SetFloatAt(ParamIndex(id, {}, AnimatorParameterType::Float, "SetFloat"), value, dampTime, deltaTime,
               true);
}
float Animator::GetFloat(std::string_view name) const {
    int i = ParamIndex(StringToHash(name), name, AnimatorParameterType::Float, "GetFloat");
    return i < 0 ? 0.f : params_[static_cast<size_t>(i)].f;
}
float Animator::GetFloat(int id) const {
    int i = ParamIndex(id, {}, AnimatorParameterType::Float, "GetFloat");
    return i < 0 ? 0.f : params_[static_cast<size_t>(i)].f;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = ParamIndex(StringToHash(name), name, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) params_[static_cast<size_t>(i)].b = value;
}
void Animator::SetBool(int id, bool value) {
    int i = ParamIndex(id, {}, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) params_[static_cast<size_t>(i)].b = value;
}
bool Animator::GetBool(std::string_view name) const {
    int i = ParamIndex(StringToHash(name), name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && params_[static_cast<size_t>(i)].b;
}
bool Animator::GetBool(int id) const {
    int i = ParamIndex(id, {}, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && params_[static_cast<size_t>(i)].b;
}

void Animator::SetInteger(std::string_view name, int value) {
    int i = ParamIndex(StringToHash(name), name, AnimatorParameterType::Int, "SetInteger");
    if (i >= 0) params_[static_cast<size_t>(i)].i = value;
}
void Animator::SetInteger(int id, int value) {
    int i = ParamIndex(id, {}, AnimatorParameterType::Int, "SetInteger");
    if (i >= 0) params_[static_cast<size_t>(i)].i = value;
}
int Animator::GetInteger(std::string_view name) const {
    int i = ParamIndex(StringToHash(name), name, AnimatorParameterType::Int, "GetInteger");
    return i < 0 ? 0 : params_[static_cast<size_t>(i)].i;
}
int Animator::GetInteger(int id) const {
    int i = ParamIndex(id, {}, AnimatorParameterType::Int, "GetInteger");
    return i < 0 ? 0 : params_[static_cast<size_t>(i)].i;
}

// The trigger stays raised across steps until a transition that tests it is taken, or until
// ResetTrigger or Reset lowers it.
void Animator::SetTrigger(std::string_view name) {
    int i = ParamIndex(StringToHash(name), name, AnimatorParameterType::Trigger, "SetTrigger");
    if (i >= 0) params_[static_cast<size_t>(i)].b = true;
}
void Animator::SetTrigger(int id) {
    int i = ParamIndex(id, {}, AnimatorParameterType::Trigger, "SetTrigger");
    if (i >= 0) params_[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    int i = ParamIndex(StringToHash(name), name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) params_[static_cast<size_t>(i)].b = false;
}
void Animator::ResetTrigger(int id) {
    int i = ParamIndex(id, {}, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) params_[static_cast<size_t>(i)].b = false;
}

// --- Layers ---

int Animator::layerCount() const {
    // Counts layers_, which is empty without a controller, so the range checks made with it also
    // guard against reading a null controller_.
    return static_cast<int>(layers_.size());
}

std::string Animator::GetLayerName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return controller_->layers()[static_cast<size_t>(layer)].name;
}

int Animator::GetLayerIndex(std::string_view name) const {
    for (int i = 0; i < layerCount(); ++i)
        if (controller_->layers()[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // Layer 0 cannot be changed and keeps its defined weight; a weight that is not finite is
    // ignored instead of clamped.
    if (layer <= 0 || layer >= layerCount() || !std::isfinite(weight)) return;
    layers_[static_cast<size_t>(layer)].weight = math::Clamp01(weight);
}

// --- States ---

const AnimatorStateDef& Animator::StateDef(int layer, int state) const {
    // Neither index is checked: callers must have tested the layer and made sure the state is not
    // -1.
    return controller_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
}

// Normalized time gained per second: a state of length 2 played at speed 1 gains 0.5.
double Animator::Rate(int layer, int state) const {
    const AnimatorStateDef& s = StateDef(layer, state);
    return s.speed / s.length;
}

// Turns a state name into indices. A negative layer asks for a search through all layers and is
// overwritten with the first one that has the state; on failure index is -1 and the caller must
// stop.
bool Animator::Resolve(std::string_view state, int& layer, int& index, const char* op) const {
    index = -1;
    if (!controller_) {
        Warn("no controller", std::string(op) + " '" + std::string(state) + "' without a controller");
        return false;
    }
    if (layer >= layerCount()) {
        Warn("layer " + std::to_string(layer), std::string(op) + ": no layer " + std::to_string(layer));
        return false;
    }
    if (layer >= 0) {
        index = controller_->layers()[static_cast<size_t>(layer)].FindState(state);
    } else {
        for (int i = 0; i < layerCount() && index < 0; ++i) {
            index = controller_->layers()[static_cast<size_t>(i)].FindState(state);
            if (index >= 0) layer = i;
        }
    }
    if (index < 0) {
        // The key holds the state's name alone, so a state missing from two layers is reported
        // once.
        Warn("state " + std::string(state),
             std::string(op) + ": no state '" + std::string(state) + "'" +
                 (layer >= 0 ? " in layer '" + GetLayerName(layer) + "'" : ""));
        return false;
    }
    return true;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    int index = -1;
    if (!Resolve(state, layer, index, "Play")) return;
    Layer& l = layers_[static_cast<size_t>(layer)];
    // Cuts to the state without a blend, even if it is already playing, and drops any running
    // fade. A time that is not finite starts it at 0.
    l.current = {index, std::isfinite(normalizedTime) ? normalizedTime : 0.0};
    l.next = {};
    l.fading = false;
}

void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer,
                         float normalizedOffset) {
    int index = -1;
    if (!Resolve(state, layer, index, "CrossFade")) return;
    const Layer& l = layers_[static_cast<size_t>(layer)];
    // The length of the state the fade starts from, which is the destination of a fade still running.
    int from = l.fading ? l.next.state : l.current.state;
    // The duration is a share of the starting state's length: 0.25 of a 2 second state fades for
    // 0.5 seconds. With 0.f as its first argument, std::max also turns NaN into 0.
    double seconds = std::max(0.f, normalizedDuration) * StateDef(layer, from).length;
    Fade(layer, index, seconds, std::isfinite(normalizedOffset) ? normalizedOffset : 0.0);
}

void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer, float fixedOffset) {
    int index = -1;
    if (!Resolve(state, layer, index, "CrossFadeInFixedTime")) return;
    // The offset comes in seconds and is stored as normalized time: 0.5 seconds into a 2 second
    // state is 0.25. The state's speed plays no part.
    double offset = std::isfinite(fixedOffset) ? fixedOffset / StateDef(layer, index).length : 0.0;
    Fade(layer, index, std::max(0.f, seconds), offset);
}

// Makes the destination the current state with the time it has reached, so it plays on without a
// jump in its own time.
void Animator::LandFade(Layer& l) {
    l.current = l.next;
    l.next = {};
    l.fading = false;
    l.fadeElapsed = l.fadeDuration = 0;
}

void Animator::Fade(int layer, int state, double durationSeconds, double offsetNormalized) {
    Layer& l = layers_[static_cast<size_t>(layer)];
    if (l.fading) {
        // Asked again for where it is heading: the fade runs on.
        if (l.next.state == state) return;
        // A layer holds just two states, so a fade to a third first completes the running one: its
        // destination becomes the start of the new fade and the state it was leaving is dropped.
        LandFade(l);
    }
    // The target may be the current state itself, which then blends with a second playback of its
    // own at another time.
    l.next = {state, offsetNormalized};
    l.fading = true;
    l.fadeElapsed = 0;
    l.fadeDuration = durationSeconds;
    // With no duration the state changes at once, so a caller may find fading already false after
    // this returns.
    if (durationSeconds <= 0) LandFade(l);
}

AnimatorStateInfo Animator::Info(int layer, const Playing& p) const {
    AnimatorStateInfo info;
    if (p.state < 0) return info;
    const AnimatorStateDef& s = StateDef(layer, p.state);
    info.name = s.name;
    info.fullPath = s.fullPath;
    info.shortNameHash = s.nameHash;
    info.fullPathHash = s.fullPathHash;
    // Not wrapped for loops: 2.25 means a quarter of the way through the third pass.
    info.normalizedTime = static_cast<float>(p.time);
    info.length = s.length;
    info.speed = s.speed;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return Info(layer, layers_[static_cast<size_t>(layer)].current);
}

// Returns 0 for a bad layer as well as for a layer that plays nothing.
int Animator::GetCurrentStateFullPathHash(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0;
    const int state = layers_[static_cast<size_t>(layer)].current.state;
    return state < 0 ? 0 : StateDef(layer, state).fullPathHash;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const Layer& l = layers_[static_cast<size_t>(layer)];
    // The next state counts only while a fade runs; otherwise the info is an empty one that IsName
    // cannot match.
    return l.fading ? Info(layer, l.next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].fading;
}

bool Animator::HasState(int layer, int stateHash) const {
    if (layer < 0 || layer >= layerCount()) return false;
    // Either hash will do, so callers can pass a short state name or a full path.
    for (const AnimatorStateDef& s : controller_->layers()[static_cast<size_t>(layer)].states)
        if (s.fullPathHash == stateHash || s.nameHash == stateHash) return true;
    return false;
}

// --- Stepping ---

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    // Every condition must hold, so a transition without conditions passes here and depends on its
    // exit time alone.
    for (const AnimatorCondition& c : t.conditions) {
        const Param& p = params_[static_cast<size_t>(c.parameter)];
        const AnimatorParameterType type = controller_->parameters()[static_cast<size_t>(c.parameter)].type;
        // Greater and Less compare as floats, so an int parameter is converted first; the equality
        // modes below read the int directly.
        const float v = type == AnimatorParameterType::Int ? static_cast<float>(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = p.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !p.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = v < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // The threshold is stored as a float and rounded to the nearest integer: 2.6
                // compares as 3.
                ok = p.i == static_cast<int>(std::lround(c.threshold));
                break;
            case AnimatorConditionMode::NotEqual:
                ok = p.i != static_cast<int>(std::lround(c.threshold));
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Lowers the triggers a transition tested. Called only once that transition is certain to be
// taken, so one that fails on another condition leaves its triggers raised for later.
void Animator::UseTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions)
        if (controller_->parameters()[static_cast<size_t>(c.parameter)].type ==
            AnimatorParameterType::Trigger)
            params_[static_cast<size_t>(c.parameter)].b = false;
}

// May the transition leave the state, whose normalized time went from before to now? crossing is the
// moment its exit time was passed in this step, or -1.
bool Animator::Passes(const AnimatorTransition& t, double before, double now, bool loop,
                      double& crossing) const {
    crossing = -1;
    // Without an exit time there is no crossing, so the new state gets no share of the current
    // step.
    if (!t.hasExitTime) return true;
    const double e = t.exitTime;
    if (loop && e < 1.0) {
        // Once in every loop, from its exit point to the loop's end.
        const double latest = std::floor(now - e) + e;
        // The first exit point has not been reached: with an exit time of 0.75 and now at 0.5,
        // latest is -0.25.
        if (latest < 0) return false;
        // The exit point lies inside this step: with exit time 0.75, before 1.7 and now 1.8,
        // latest is 1.75 and becomes the crossing.
        if (latest > before) {
            crossing = latest;
            return true;
        }
        // The point was passed in an earlier step, but the tail of the loop still allows leaving
        // when conditions come true late: with 0.75, a time of 1.9 passes and 2.1 does not.
        return now - std::floor(now) >= e;
    }
    // For a state that does not loop, or an exit time of 1 or more, total time counts: an exit
    // time of 2.5 opens midway through the third loop and stays open.
    if (now < e) return false;
    if (before < e) crossing = e;
    return true;
}

// Starts the first transition that may be taken. On success leftover holds the seconds of this
// step that lie after the exit point, or 0 if none was crossed.
bool Animator::TryTransitions(int index, double before, double& leftover) {
    Layer& l = layers_[static_cast<size_t>(index)];
    const AnimatorLayerDef& def = controller_->layers()[static_cast<size_t>(index)];
    const AnimatorStateDef& from = def.states[static_cast<size_t>(l.current.state)];
    const double now = l.current.time;
    auto tryOne = [&](const AnimatorTransition& t) {
        double crossing = -1;
        // Both tests come before UseTriggers, so a trigger is not spent while the exit time is
        // still ahead.
        if (!Passes(t, before, now, from.loop, crossing) || !ConditionsHold(t)) return false;
        UseTriggers(t);
        // Read before Fade, which can land at once and replace l.current.state.
        const double rate = Rate(index, l.current.state);
        // Normalized time turned back into seconds: 0.05 past the exit point at a rate of 0.5
        // leaves 0.1 seconds. A state standing still or running backwards leaves none.
        leftover = crossing >= 0 && rate > 0 ? (now - crossing) / rate : 0.0;
        Fade(index, t.to, t.fixedDuration ? t.duration : t.duration * from.length, t.offset);
        return true;
    };
    // These go before the state's own transitions. One that leads to the current state is skipped,
    // or it would restart that state on every step its conditions hold.
    for (const AnimatorTransition& t : def.anyState)
        if (t.to != l.current.state && tryOne(t)) return true;
    // List order is priority: the first transition that passes wins.
    for (const AnimatorTransition& t : from.transitions)
        if (tryOne(t)) return true;
    return false;
}

void Animator::StepLayer(int index, double dt, Vec3& rootMotion) {
    Layer& l = layers_[static_cast<size_t>(index)];
    if (l.current.state < 0) return;
    // Moves one playback and adds its weighted root motion. It returns the earlier time, which
    // TryTransitions needs to tell whether an exit point was crossed.
    auto advance = [&](Playing& p, double by, float weight) {
        const double before = p.time;
        p.time += Rate(index, p.state) * by;
        rootMotion += weight * RootMotion(StateDef(index, p.state), before, p.time);
        return before;
    };
    if (l.fading) {
        // The blend at the end of this step: 0.2 seconds elapsed, a step of 0.1 and a duration of
        // 0.5 give 0.6 to the next state's root motion and 0.4 to the current one's.
        const float w = l.fadeDuration > 0
                            ? static_cast<float>(std::min(1.0, (l.fadeElapsed + dt) / l.fadeDuration))
                            : 1.f;
        advance(l.current, dt, 1.f - w);
        advance(l.next, dt, w);
        l.fadeElapsed += dt;
        if (l.fadeElapsed >= l.fadeDuration) LandFade(l);
        // Transitions are not tried during a fade, nor in the step that lands it; the new state's
        // turn comes with the next step.
        return;
    }
    // The old state first takes the whole step; if an exit point was crossed, the part after it is
    // given to the new state below.
    const double before = advance(l.current, dt, 1.f);
    double leftover = 0;
    if (!TryTransitions(index, before, leftover) || leftover <= 0) return;
    // The part of the step after the exit point already belongs to the new state and its fade.
    if (l.fading) {
        // Moves times only. Root motion for the whole step was already counted from the old state.
        l.next.time += Rate(index, l.next.state) * leftover;
        l.fadeElapsed += leftover;
        if (l.fadeElapsed >= l.fadeDuration) LandFade(l);
    } else {
        // The fade had no duration and has landed, so the new state is already the current one.
        l.current.time += Rate(index, l.current.state) * leftover;
    }
}

void Animator::Step(float deltaTime) {
    if (!controller_ || layers_.empty()) return;
    // A negative or NaN deltaTime counts as 0. Direction comes from speed alone, so a negative
    // speed runs the states backwards.
    const double dt = static_cast<double>(std::max(0.f, deltaTime)) * speed;
    // Root motion of the layers above the first is gathered and thrown away, so they cannot move
    // the node.
    Vec3 root(0.f), ignored(0.f);
    for (int i = 0; i < layerCount(); ++i)
        StepLayer(i, dt, i == 0 ? root : ignored);
    // Most states have no root motion: no need to build the node's world rotation for a zero.
    deltaPosition_ = root == Vec3(0.f) ? Vec3(0.f) : transform().rotation() * root;
    // deltaPosition_ is set even when applyRootMotion is off, so other code can still read the
    // movement.
    if (applyRootMotion && deltaPosition_ != Vec3(0.f))
        transform().SetPosition(transform().position() + deltaPosition_);
    // Comes after all layers have stepped, so a state change made in this step already counts, and
    // before the IK passes, whose listeners run last.
    SamplePose();
    for (int i = 0; i < layerCount(); ++i)
        if (controller_->layers()[static_cast<size_t>(i)].ikPass) RunIkPass(i);
}

// --- IK ---

void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
    lookAt_ = {math::Clamp01(weight), math::Clamp01(body), math::Clamp01(head), math::Clamp01(eyes),
               math::Clamp01(clamp)};
}

// Lasts until the next RunIkPass clears all goals, so a listener must set position and weight
// again on each OnAnimatorIK call.
void Animator::SetIKPosition(AvatarIKGoal goal, const Vec3& position) {
    ik_[static_cast<int>(goal)].position = position;
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    ik_[static_cast<int>(goal)].weight = math::Clamp01(weight);
}

void Animator::RunIkPass(int layer) {
    // Each pass starts from zero weights, so a goal no listener asks for falls away. If several
    // layers have a pass, only what the last one set remains afterwards.
    lookAt_ = {};
    lookAtPosition_ = Vec3(0.f);
    for (IkGoal& g : ik_)
        g = {};
    // Every animator runs this every frame: a node's few listeners are kept on the stack.
    constexpr size_t kOnStack = 8;
    Weak<Component> onStack[kOnStack];
    // Stays empty, and so allocates nothing, until a node has a ninth listener.
    std::vector<Weak<Component>> more;
    size_t count = 0;
    // Listeners are gathered before any is called, because a callback may add or remove components
    // and upset a loop over the live list.
    for (const auto& c : node()->components()) {
        if (!CachedCast<AnimatorIkListener>(c.get())) continue;
        if (count < kOnStack)
            onStack[count] = Weak<Component>(c.get());
        else
            more.emplace_back(c.get());
        ++count;
    }
    for (size_t i = 0; i < count; ++i) {
        const Weak<Component>& c = i < kOnStack ? onStack[i] : more[i - kOnStack];
        // Tested at call time: an earlier listener may have destroyed or disabled this one, and
        // the weak reference then reads as empty.
        if (c && c->isActiveAndEnabled()) CachedCast<AnimatorIkListener>(c.get())->OnAnimatorIK(layer);
    }
}

}  // namespace engine
