/*
 * Hands out the installed bridge, or the inert gNone without one, so callers of Get need no null
 * check.
 */
#include "ui/ui_kit_bridge.h"

#include "engine/core/process_reset.h"

namespace {
UiKitBridge gNone;
UiKitBridge* gBridge = nullptr;
}  // namespace

UiKitBridge& UiKitBridge::Get() {
    return gBridge ? *gBridge : gNone;
}

void UiKitBridge::Install(UiKitBridge* bridge) {
    static engine::ProcessResetOnce once;
    if (bridge) once.Arm([] { gBridge = nullptr; });
    gBridge = bridge;
}
