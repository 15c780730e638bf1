#pragma once
// The player state's presentation on the UI kit and the world's flying effects: effects through
// ZPUtils, flights toward a ParticleSystemTarget, the currency bar's icons and the root canvas. The
// result popups extend it with the rating question.
#include "data/state/game_presentation.h"

class WorldPresentation : public GamePresentation {
public:
    engine::Node* Instantiate(std::string_view path, engine::Node* parent) override;
    engine::Node* PlayFlyEffect(std::string_view path, engine::Node* begin, engine::Node* end) override;
    void FlyCurrency(Currency currency, engine::Node* begin) override;
    float RootCanvasScale() override;
    void MakeRoomForNativeCard(engine::Node* window, bool buttonsBelow) override;
};
