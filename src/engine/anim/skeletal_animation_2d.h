#pragma once
// A 2D skeletal animation on a canvas (a pointing hint, a banner that pops in): a set of
// named animations, each with its length, and a set of skins. It plays one animation for its length,
// once or looping, and tells when each pass ends. With a skeleton (SkeletonData2D) it draws the
// skeleton's sprites posed at its time, tinted by its colour, with its node's rect pivot as the
// skeleton's origin; without one it only keeps the time. UI animations go on through pause and slow
// motion, so it runs on unscaled time unless told otherwise. It does not catch the pointer.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/skeleton_data_2d.h"
#include "engine/core/event.h"
#include "engine/ui/graphic.h"

namespace engine {

class SkeletalAnimation2D : public Graphic {
public:
    SkeletalAnimation2D() { raycastTarget = false; }

    struct Animation {
        std::string name;
        float length = 1.f;  // seconds
    };

    // The animation to play when enabled (the first one when empty), and whether it loops.
    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1.f;
    bool unscaledTime = true;

    void SetAnimations(std::vector<Animation> animations) { animations_ = std::move(animations); }
    const std::vector<Animation>& animations() const { return animations_; }
    void SetSkins(std::vector<std::string> skins) { skins_ = std::move(skins); }
    // Its animations and skins become the skeleton's; what plays goes on when the new one has it.
    void SetSkeleton(std::shared_ptr<const SkeletonData2D> skeleton);
    const std::shared_ptr<const SkeletonData2D>& skeleton() const { return skeleton_; }
    // The parts as drawn now, back first; none without a skeleton.
    void GetPose(std::vector<SkeletonData2D::Part>& out) const;
    const std::vector<std::string>& skins() const { return skins_; }

    // From its start; false (logged, the current one goes on) for a name it does not have.
    bool SetAnimation(std::string_view name, bool loop);
    // False (logged, the skin stays) for a name it does not have.
    bool SetSkin(std::string_view name);

    const std::string& animationName() const { return current_; }
    const std::string& skin() const { return skin_; }
    bool loop() const { return loop_; }
    // Seconds into the current pass.
    float time() const { return time_; }
    float duration() const { return length_; }
    // False once an animation that does not loop has played out.
    bool isPlaying() const { return playing_; }

    // At the end of every pass, with the animation's name.
    Event<const std::string&> onComplete;

protected:
    void OnEnable() override;
    void Update() override;

private:
    const Animation* Find(std::string_view name) const;

    std::shared_ptr<const SkeletonData2D> skeleton_;
    std::vector<Animation> animations_;
    std::vector<std::string> skins_;
    std::string current_;
    std::string skin_;
    float length_ = 0.f;
    float time_ = 0.f;
    bool loop_ = false;
    bool playing_ = false;
};

}  // namespace engine
