#pragma once
// The UI kit's view of the platform bridge: haptic ticks and the remote-configuration document of
// GameApplication::Instance. The executable installs it with UiKitBridge::Install.
#include "ui/ui_kit_bridge.h"

class UiKitBridgeApp : public UiKitBridge {
public:
    void TapticImpact(TapticImpactType type) override;
    const nlohmann::json* remoteJsonData() const override;
};
