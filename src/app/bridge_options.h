#pragma once
// --channel NAME and --app-tag TAG: the desktop bridge's channel and edition, stored in its
// preferences "channel" and "app_tag" before the bridge starts, so they hold for later runs too.
#include <string>
#include <vector>

namespace engine {
class CommandLine;
class KeyValueStore;
}  // namespace engine

class BridgeOptions {
public:
    BridgeOptions() = delete;

    // One line per option the game cannot run with: a name that is no channel or edition tag, or
    // an option without its value.
    static std::vector<std::string> Problems(const engine::CommandLine& cli);
    // Stores what the options give and saves. An option with a problem is refused with an error line
    // and its stored value kept; false when anything was refused.
    static bool Apply(const engine::CommandLine& cli, engine::KeyValueStore& store);
};
