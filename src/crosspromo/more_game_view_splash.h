#pragma once
// The splash shown once after start-up, over the game and the loading cover; it outlives the scene
// change behind it and ends only by its own buttons or, full-screen, by its countdown. The ad's
// creative type picks the style: mintegral (1) the full-screen one, anything else the half-screen
// one with the game's own icon and name.
#include "crosspromo/more_game_view_genericity.h"

class MoreGameViewSplash : public MoreGameViewGenericity<MoreGameViewSplash> {
public:
    static constexpr const char* kFullScreenTemplate = "Prefabs/MoreGameSplashTemplate";
    static constexpr const char* kHalfScreenTemplate = "Prefabs/MoreGameSplashTemplate2";

    // The splash for the group, not yet displayed; none (logged) when its layout cannot be made or
    // lacks a node it needs.
    static MoreGameViewSplash* Create(MoreGameGroup* group);

protected:
    void Awake() override;
};
