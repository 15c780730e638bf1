#pragma once
// The nine-level strip of the running challenge: levels done in green, the current one yellow, larger
// and punching, the others pushed away from it, and at the end the run's reward (the prize vehicle's
// picture, or a gem once the vehicle is owned), pulsing grey on the last level. Built once when it is
// made; the race's top bar makes a new one for every challenge level, the challenge revive offer its
// own, and calls MarkDeath on it.
#include "engine/core/component.h"
#include "ui/bound.h"
#include "ui/panel_factory.h"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

class ChallengeLevelsInfo : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/ChallengeLevelsInfo";
    static constexpr int kDotCount = 9;

    // The strip under parent; none, logged, without a parent or the layout.
    static ChallengeLevelsInfo* Create(engine::Node* parent) { return factory(parent); }

    // The current dot stops where it stands (scale 1.5) and shows "X" at its centre.
    void MarkDeath();

    // The dot of a level index, none past the layout's dots.
    engine::Node* dot(int index) const;
    // The dot drawn as current: the run's level index, clamped to the last dot.
    int currentDot() const { return mCurrentDot; }

    Bound<engine::Image> ccchallengeRewardIcon_Image{this, "challengeRewardIcon"};
    Bound<engine::Text> ccdeathMark_Text{this, "deathMark"};

protected:
    void Awake() override;

private:
    // The first children of the root, up to nine.
    int dotCount() const;
    int mCurrentDot = 0;

    static ChallengeLevelsInfo* Build(engine::Node* parent);

public:
    static inline PanelFactory<ChallengeLevelsInfo*(engine::Node*)> factory{&Build};
};
