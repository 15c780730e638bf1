// The poses an animator's clips give the named nodes below it: each layer samples its state (a clip,
// or clips blended by a float parameter), fades into the next state, and lays itself over the layers
// beneath by its weight. Nodes no clip names are left alone.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"

namespace engine {

namespace {

// glm::slerp at a weight of exactly 1, step for step: there sin((1 - 1) * angle) is +0 and
// sin(1 * angle) the sine it divides by, so one sine serves where it takes three. Layers over
// nothing and blends at their ends mix at 1.
Quat SlerpAtOne(const Quat& x, const Quat& y) {
    float cosTheta = glm::dot(x, y);
    if (std::isnan(cosTheta)) return glm::slerp(x, y, 1.f);
    const Quat z = cosTheta < 0.f ? -y : y;
    if (cosTheta < 0.f) cosTheta = -cosTheta;
    if (cosTheta > 1.f - glm::epsilon<float>())
        return Quat(glm::mix(x.w, z.w, 1.f), glm::mix(x.x, z.x, 1.f), glm::mix(x.y, z.y, 1.f),
                    glm::mix(x.z, z.z, 1.f));
    const float s = std::sin(std::acos(cosTheta));
    return (0.f * x + s * z) / s;
}

ClipPose Mix(const ClipPose& a, const ClipPose& b, float f) {
    ClipPose out;
    out.position = a.position + (b.position - a.position) * f;
    out.rotation = f == 1.f ? SlerpAtOne(a.rotation, b.rotation) : glm::slerp(a.rotation, b.rotation, f);
    out.scale = a.scale + (b.scale - a.scale) * f;
    return out;
}

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void Animator::ResolveClips() {
    clipsResolved_ = true;
    hasClips_ = false;
    clips_.clear();
    clipOwners_.clear();
    targets_.clear();
    if (!controller_) return;
    Resources* resources = Resources::Of(engine());
    auto target = [&](const std::string& name) {
        for (size_t i = 0; i < targets_.size(); ++i)
            if (targets_[i].name == name) return static_cast<int>(i);
        targets_.push_back(PoseTarget{name, {}, {}, false});
        return static_cast<int>(targets_.size()) - 1;
    };
    for (const AnimatorLayerDef& layer : controller_->layers()) {
        auto& states = clips_.emplace_back();
        for (const AnimatorStateDef& state : layer.states) {
            auto& motions = states.emplace_back();
            for (const AnimatorMotion& m : state.motions) {
                ResolvedClip r;
                const size_t colon = m.clip.rfind(':');
                std::shared_ptr<Model> model;
                if (colon != std::string::npos && resources)
                    model = resources->Load<Model>(std::string_view(m.clip).substr(0, colon));
                if (model) r.clip = model->FindClip(std::string_view(m.clip).substr(colon + 1));
                if (!r.clip) {
                    Warn("clip " + m.clip, "state '" + state.name + "' names the clip '" + m.clip +
                                               "', which is not there (\"model:clip\"); it holds its pose");
                } else {
                    clipOwners_.push_back(model);
                    for (const ClipCurve& c : r.clip->curves)
                        r.targets.push_back(target(c.node));
                    hasClips_ = true;
                }
                motions.push_back(std::move(r));
            }
        }
    }
}

void Animator::ClipPoseInto(const ResolvedClip& r, double normalizedTime, bool loop, LayerPose& out) {
    if (!r.clip) return;
    double pass = loop ? normalizedTime - std::floor(normalizedTime) : std::clamp(normalizedTime, 0.0, 1.0);
    const float t = static_cast<float>(pass) * r.clip->length;
    for (size_t c = 0; c < r.clip->curves.size(); ++c) {
        const int i = r.targets[c];
        if (!out.set[i]) {
            out.poses[i] = targets_[i].rest;
            out.set[i] = 1;
        }
        AnimationClip::Apply(r.clip->curves[c], t, out.poses[i]);
    }
}

void Animator::StatePose(int layer, const Playing& p, LayerPose& out) {
    // A slot's pose is only read once it is set, so the poses are sized, not refilled.
    out.poses.resize(targets_.size());
    out.set.assign(targets_.size(), 0);
    if (p.state < 0) return;
    const AnimatorStateDef& def = StateDef(layer, p.state);
    const auto& motions = clips_[static_cast<size_t>(layer)][static_cast<size_t>(p.state)];
    if (motions.empty()) return;
    if (motions.size() == 1 || def.blendParameter.empty()) {
        ClipPoseInto(motions.front(), p.time, def.loop, out);
        return;
    }
    // The two clips whose thresholds hold the parameter's value, mixed by where it lies between them.
    const int param =
        ParamIndex(def.blendParameterHash, def.blendParameter, AnimatorParameterType::Float, "GetFloat");
    const float v = param < 0 ? 0.f : params_[static_cast<size_t>(param)].f;
    size_t hi = 0;
    while (hi < def.motions.size() && def.motions[hi].threshold < v)
        ++hi;
    if (hi == 0 || hi == def.motions.size()) {
        ClipPoseInto(motions[hi == 0 ? 0 : hi - 1], p.time, def.loop, out);
        return;
    }
    const float a = def.motions[hi - 1].threshold, b = def.motions[hi].threshold;
    const float f = (v - a) / (b - a);
    LayerPose& upper = scratch_[3];
    upper.poses.resize(targets_.size());
    upper.set.assign(targets_.size(), 0);
    ClipPoseInto(motions[hi - 1], p.time, def.loop, out);
    ClipPoseInto(motions[hi], p.time, def.loop, upper);
    BlendInto(out, upper, f, targets_, false);
}

void Animator::BlendInto(LayerPose& a, const LayerPose& b, float weight, const std::vector<PoseTarget>& rest,
                         bool overlay) {
    for (size_t i = 0; i < a.poses.size(); ++i) {
        if (!b.set[i]) {
            // Within a state a node one clip leaves out goes towards its rest pose; a layer over
            // another leaves the nodes it does not name alone.
            if (a.set[i] && !overlay) a.poses[i] = Mix(a.poses[i], rest[i].rest, weight);
            continue;
        }
        a.poses[i] = Mix(a.set[i] ? a.poses[i] : rest[i].rest, b.poses[i], weight);
        a.set[i] = 1;
    }
}

void Animator::SamplePose() {
    if (!clipsResolved_) ResolveClips();
    if (!hasClips_) return;
    for (PoseTarget& t : targets_) {
        if (t.node && !t.node->isBeingDestroyed()) continue;
        Node* n = node()->FindDeep(t.name);
        t.node = Weak<Node>(n);
        if (n && !t.found) {
            // The pose the model was made in is what the clips that leave the node out give it.
            t.rest = {n->transform().localPosition(), n->transform().localRotation(),
                      n->transform().localScale()};
            t.found = true;
        }
    }
    // Kept between frames, so sampling allocates nothing once the sizes are known.
    LayerPose& total = scratch_[0];
    LayerPose& layerPose = scratch_[1];
    LayerPose& next = scratch_[2];
    total.poses.resize(targets_.size());
    total.set.assign(targets_.size(), 0);
    for (int i = 0; i < layerCount(); ++i) {
        const Layer& l = layers_[static_cast<size_t>(i)];
        StatePose(i, l.current, layerPose);
        if (l.fading && l.next.state >= 0) {
            StatePose(i, l.next, next);
            const float f =
                l.fadeDuration > 0 ? static_cast<float>(std::min(1.0, l.fadeElapsed / l.fadeDuration)) : 1.f;
            BlendInto(layerPose, next, f, targets_, false);
        }
        BlendInto(total, layerPose, i == 0 ? 1.f : l.weight, targets_, true);
    }
    for (size_t i = 0; i < targets_.size(); ++i) {
        Node* n = targets_[i].node.get();
        if (!total.set[i] || !n) continue;
        Transform& t = n->transform();
        const ClipPose& pose = total.poses[i];
        // Each setter walks the bone's children to mark them moved: a bone that keeps its scale, or its
        // whole pose, bit for bit (a held clip, a blend at rest) is left as it is.
        if (!SameBits(pose.scale, t.localScale())) t.SetLocalScale(pose.scale);
        if (!SameBits(pose.position, t.localPosition()) ||
            !SameBits(glm::normalize(pose.rotation), t.localRotation()))
            t.SetLocalPositionAndRotation(pose.position, pose.rotation);
    }
}

}  // namespace engine
