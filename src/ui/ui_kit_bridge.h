#pragma once
// What the UI kit needs of the platform bridge: haptic ticks and the parsed remote-configuration
// document. The application frame installs its bridge here; until it does (and in tests that install
// none) there are no haptics and no document.
#include <nlohmann/json_fwd.hpp>

#include "data/state/game_platform.h"

class UiKitBridge {
public:
    using TapticImpactType = GamePlatform::TapticImpactType;

    virtual ~UiKitBridge() = default;
    virtual void TapticImpact(TapticImpactType /*type*/) {}
    // None until an answer was parsed (and again after a parse error).
    virtual const nlohmann::json* remoteJsonData() const { return nullptr; }

    // The installed bridge, or one that does nothing.
    static UiKitBridge& Get();
    // Not owned; none goes back to the one that does nothing.
    static void Install(UiKitBridge* bridge);
};
