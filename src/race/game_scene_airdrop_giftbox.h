#pragma once
// The home page's gift box: it drops slowly from above the top edge some time after start-up and again
// 120 s after every tap; a tap sends it back up and hands over to the scene, which offers a gift. It is
// drawn behind the bars it falls through (the level's and the currency bar), which stay readable.
//
// sNextShowTime is real time since start-up and lives for the process, so a home page entered long
// after the last tap drops its box almost at once; the wait and the fall themselves run on scaled time.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "ui/bound.h"

namespace engine {
class Node;
struct PointerEventData;
}  // namespace engine

class GameSceneAirdropGiftbox : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/GameScene/GameSceneAirdropGiftbox";
    static constexpr float cDisplayInterval = 120.f;
    static constexpr float kStartY = 1000.f;
    // Its middle this high above the parent's bottom edge: just over the upgrade strip (460 tall),
    // clear of the free middle of the page that the first press goes to, on any screen's height.
    static constexpr float kLandAboveBottom = 540.f;
    static constexpr float kFallSeconds = 6.f;
    // The start's x is at most this far off the middle: falling to the middle from there, the box and
    // its parachute stay between the page's columns and clear of their captions.
    static constexpr int kStartSpread = 100;
    static constexpr float kMinDelay = 1.f;

    static inline float sNextShowTime = cDisplayInterval;
    static void ResetForTests() { sNextShowTime = cDisplayInterval; }

    // The layout under parent; none (logged) without a parent or the layout.
    static GameSceneAirdropGiftbox* Create(engine::Node* parent);

    engine::Event<> onClick;

    void Show();
    void Hide();
    // Back above the top edge; the fall starts after clamp(sNextShowTime - real time, 1, 120) s.
    void ResetState();
    void OnTouchBegin(engine::PointerEventData& pointer);

    // Seconds of scaled time the current drop waited for before falling.
    float delay() const { return mDelay; }
    bool landed() const { return mLanded; }

    Bound<engine::Node> ccgiftbox{this, "giftbox"};
    Bound<engine::Node> ccgiftTop{this, "giftTop"};
    Bound<engine::Node> cclight{this, "light"};

protected:
    void Awake() override;

private:
    // Where the fall ends in the parent's local units, measured from the laid-out parent.
    float LandY();
    float mDelay = 0.f;
    bool mLanded = false;
};
