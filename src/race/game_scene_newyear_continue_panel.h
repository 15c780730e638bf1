#pragma once
// The revive offer of the New-Year race: the normal revive panel on its layout without a coin stake,
// with the New-Year ad placements. Its free revive is the normal offer's: one per installation.
#include "results/game_scene_continue_panel.h"

class GameSceneNewyearContinuePanel : public GameSceneContinuePanel {
public:
    eAdsTag interAdTag() const override { return eAdsTag::inter_newyear_end; }
    eAdsTag continueAdTag() const override { return eAdsTag::reward_newyear_continue; }

    static void Create(engine::Node* parent, BehaviorCallback continueCallback,
                       BehaviorCallback trackCallback) {
        factory(parent, std::move(continueCallback), std::move(trackCallback));
    }

private:
    static void Build(engine::Node* parent, BehaviorCallback continueCallback,
                      BehaviorCallback trackCallback);

public:
    static inline PanelFactory<void(engine::Node*, BehaviorCallback, BehaviorCallback)> factory{&Build};
};
