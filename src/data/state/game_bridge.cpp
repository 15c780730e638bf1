/*
 * Reads the application's static instance afresh on each call, creating nothing.
 */
#include "data/state/game_bridge.h"

#include "app/game_application.h"

ZPApplication* GameBridge() {
    return GameApplication::_instance;
}
