#pragma once
// --channel NAME and --app-tag TAG: the desktop bridge's channel and edition, stored in its
// preferences "channel" and "app_tag" before the bridge starts, so they hold for later runs too.
namespace engine {
class CommandLine;
class KeyValueStore;
}  // namespace engine

class BridgeOptions {
public:
    BridgeOptions() = delete;

    // Stores what the options give and saves. A name that is no channel or edition tag is refused
    // with an error line and the stored value kept; false when anything was refused.
    static bool Apply(const engine::CommandLine& cli, engine::KeyValueStore& store);
};
