#pragma once
// The currency bar (coins, gems and the event flags), one at a time: it follows the balance events of
// GameManager, also while hidden, and its icons are where flying currency lands.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "ui/bound.h"

namespace engine {
class CanvasGroup;
class Node;
class Text;
}  // namespace engine

class TokenBox : public engine::Component {
public:
    static inline engine::Weak<TokenBox> instance;

    // The live bar, whatever its parent; else "UI/Prefabs/TokenBox" under parent. None when the layout is
    // missing.
    static TokenBox* Create(engine::Node* parent);

    // 0.15 s fades on unscaled time; a hidden bar stays alive and keeps its counts up to date.
    void Show();
    void Hide();

    Bound<engine::CanvasGroup> ccTokenBox_CanvasGroup{this};
    Bound<engine::Node> cccoinIcon{this, "coinIcon"};
    Bound<engine::Node> ccgemIcon{this, "gemIcon"};
    Bound<engine::Node> ccflagIcon{this, "flagIcon"};
    Bound<engine::Text> cccoinCount_Text{this, "coinCount"};
    Bound<engine::Text> ccgemCount_Text{this, "gemCount"};
    Bound<engine::Text> ccflagCount_Text{this, "flagCount"};
    Bound<engine::Node> ccflag{this, "flag"};

    // The icons' nodes: the targets of the fly effects.
    engine::Node* cccoinIconTransform() const { return cccoinIcon.get(); }
    engine::Node* ccgemIconTransform() const { return ccgemIcon.get(); }
    engine::Node* ccflagIconTransform() const { return ccflagIcon.get(); }

    void OnCoinChanged(int count);
    void OnGemChanged(int count);
    void OnFlagChanged(int count);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Fade(float alpha);
    bool shown_ = true;
};
