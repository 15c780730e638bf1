#include "ui/ui_kit_bridge.h"

namespace {
UiKitBridge gNone;
UiKitBridge* gBridge = nullptr;
}  // namespace

UiKitBridge& UiKitBridge::Get() {
    return gBridge ? *gBridge : gNone;
}

void UiKitBridge::Install(UiKitBridge* bridge) {
    gBridge = bridge;
}
