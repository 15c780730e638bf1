/*
 * Looks up GameApplication::Instance on each call; with none, the haptic tick is dropped and the
 * document is null.
 */
#include "app/ui_kit_bridge_app.h"

#include "app/game_application.h"

void UiKitBridgeApp::TapticImpact(TapticImpactType type) {
    if (GameApplication* app = GameApplication::Instance()) app->TapticImpact(type);
}

const nlohmann::json* UiKitBridgeApp::remoteJsonData() const {
    const GameApplication* app = GameApplication::Instance();
    return app ? app->GetRemoteOriginalJsonData() : nullptr;
}
