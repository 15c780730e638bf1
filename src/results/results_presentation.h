#pragma once
// The player state's presentation with the result popups: the UI kit's and the world's, and the
// rating question (RatePanel). It replaces the world's once this folder is linked in.
#include "world/world_presentation.h"

class ResultsPresentation : public WorldPresentation {
public:
    void AskRating(std::function<void(bool)> choose) override;
};
