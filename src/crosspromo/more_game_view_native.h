#pragma once
// The native card: the ad's media, title and description inside a layout the caller chooses (the
// home page's card "UI/Prefabs/MoreGame", or "Prefabs/MoreGameNativeTemplate"); a tap anywhere on
// the card opens the ad. It lives under its parent and goes with it; only HideNative closes it.
#include "crosspromo/more_game_view_genericity.h"

class MoreGameViewNative : public MoreGameViewGenericity<MoreGameViewNative> {
public:
    static constexpr const char* kDefaultTemplate = "Prefabs/MoreGameNativeTemplate";

    void Display(MoreGameGroup* group) override;

protected:
    std::string MissingNode() const override;
};
