#pragma once
// The player state's presentation with the result popups: the UI kit's and the world's, and the
// rating question (RatePanel). The one main installs.
#include "world/world_presentation.h"

class ResultsPresentation : public WorldPresentation {
public:
    void AskRating(std::function<void(bool)> choose) override;
};
