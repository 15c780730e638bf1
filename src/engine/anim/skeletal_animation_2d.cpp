/*
 * Plays one named animation at a time by advancing a clock in Update, and asks the skeleton for
 * the pose at that time only when GetPose is called. SetAnimation copies the name and length it
 * starts with, so the clock also runs without a skeleton.
 */
#include "engine/anim/skeletal_animation_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

const SkeletalAnimation2D::Animation* SkeletalAnimation2D::Find(std::string_view name) const {
    for (const Animation& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

bool SkeletalAnimation2D::SetAnimation(std::string_view name, bool loop) {
    const Animation* a = Find(name);
    if (!a) {
        LOG_WARN("anim") << "'" << this->name() << "' has no 2D animation '" << name << "'; "
                         << (current_.empty() ? std::string("nothing plays") : "'" + current_ + "' goes on");
        return false;
    }
    current_ = a->name;
    length_ = a->length;
    loop_ = loop;
    time_ = 0.f;
    playing_ = true;
    LOG_DEBUG("anim") << "'" << this->name() << "' plays '" << current_ << "' (" << length_ << " s"
                      << (loop ? ", looping" : "") << ")" << (skeleton_ ? "" : "; nothing to draw");
    return true;
}

bool SkeletalAnimation2D::SetSkin(std::string_view name) {
    for (const std::string& s : skins_)
        if (s == name) {
            skin_ = s;
            return true;
        }
    LOG_WARN("anim") << "'" << this->name() << "' has no skin '" << name << "'; keeps '" << skin_ << "'";
    return false;
}

void SkeletalAnimation2D::SetSkeleton(std::shared_ptr<const SkeletonData2D> skeleton) {
    skeleton_ = std::move(skeleton);
    // Clearing the skeleton keeps the animation and skin lists, so timing goes on with nothing to
    // draw.
    if (!skeleton_) return;
    std::vector<Animation> animations;
    for (const auto& a : skeleton_->animations())
        animations.push_back(Animation{a.name, a.length});
    animations_ = std::move(animations);
    skins_ = skeleton_->skinNames();
    // A skin the new skeleton lacks is dropped; the next OnEnable then picks the first one
    // available.
    if (!skin_.empty() && std::find(skins_.begin(), skins_.end(), skin_) == skins_.end()) skin_.clear();
    // The clock is left where it was and only the length is taken anew.
    if (const Animation* a = Find(current_))
        length_ = a->length;
    else if (!current_.empty()) {
        current_.clear();
        playing_ = false;
    }
}

void SkeletalAnimation2D::GetPose(std::vector<SkeletonData2D::Part>& out) const {
    out.clear();
    if (!skeleton_) return;
    skeleton_->Pose(skeleton_->FindAnimation(current_), time_, skin_, out);
}

void SkeletalAnimation2D::OnEnable() {
    if (skin_.empty() && !skins_.empty()) skin_ = skins_.front();
    // An animation that has played out keeps its name in current_, so enabling the node again does
    // not restart it.
    if (!playing_ && current_.empty()) {
        if (!startingAnimation.empty())
            SetAnimation(startingAnimation, startingLoop);
        else if (!animations_.empty())
            SetAnimation(animations_.front().name, startingLoop);
    }
}

void SkeletalAnimation2D::Update() {
    if (!playing_) return;
    const Time& t = engine().time();
    time_ += (unscaledTime ? t.unscaledDeltaTime() : t.deltaTime()) * std::max(0.f, timeScale);
    if (time_ < length_) return;
    // The pass is over before handlers hear of it, so they may start another.
    const std::string finished = current_;
    // The overshoot carries into the next pass: length 1 and time 1.25 go on from 0.25. A looping
    // animation of zero length takes the other branch, since fmod by zero gives NaN.
    if (loop_ && length_ > 0.f)
        time_ = std::fmod(time_, length_);
    else {
        time_ = length_;
        playing_ = false;
    }
    onComplete.Raise(finished);
}

}  // namespace engine
