#pragma once
// The "+N" coin or gem tip that floats from the player's rider when a kill or the bullet time pays.
// One at a time: while a tip is up, another amount is not shown (what is granted never depends on it).
// It lives 1.15 s of unscaled time, so slow motion does not stretch it.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "ui/bound.h"

namespace engine {
class Camera;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace engine

class CurrencyTips : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/CurrencyTips";
    static constexpr const char* kGemSprite = "sign_diamond";
    static constexpr const char* kSound = "1009";
    static constexpr float kDepth = 5.f;

    static inline engine::Weak<CurrencyTips> sLastCurrencyTips;

    // target: the world point followed (the rider's spine point); none leaves the tip where it is made.
    // Nothing while a tip is alive, and nothing without a root canvas or the layout (logged).
    static void Show(int count, engine::Node* target, bool isGem);

    void Init(int count, engine::Node* target, engine::Camera* canvasCamera);

    engine::Weak<engine::Node> mTarget;
    engine::Weak<engine::Camera> mCanvasCamera;
    engine::Weak<engine::Camera> mMainCamera;

    Bound<engine::CanvasGroup> ccCurrencyTips_CanvasGroup{this};
    Bound<engine::RectTransform> ccroot_RectTransform{this, "root"};
    Bound<engine::Image> ccicon_Image{this, "icon"};
    Bound<engine::Text> cccount_Text{this, "count"};

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Follow();
};
