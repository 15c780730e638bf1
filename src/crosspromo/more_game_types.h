#pragma once
// The enumerations of the cross-promotion ads and the JSON kind their records and requests are kept
// in. Records keep the key order they came in, so the cache writes back what the server sent.
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/video/video_player.h"

using MoreGameJson = nlohmann::ordered_json;

enum class MoreGameFormat { Native = 0, Splash = 1, RewardVideo = 2, Interstitial = 3 };
enum class MoreGameTargetType { Url = 0, App_Store_App = 1, Downloadable_App = 2 };
// None is never set.
enum class MoreGameState { None = 0, Waiting = 1, Processing = 2, Completed = 3, Displaying = 4 };

// Member names in any case; none for a name that is no member.
std::optional<MoreGameFormat> MoreGameFormatFromName(std::string_view name);
std::optional<MoreGameTargetType> MoreGameTargetTypeFromName(std::string_view name);
// The fit modes of the video player, by the names the records use.
std::optional<engine::VideoAspectRatio> MoreGameFitModeFromName(std::string_view name);

// Compact text of a body or of the cache; text that is not UTF-8 is replaced rather than thrown about.
std::string MoreGameJsonText(const MoreGameJson& json);
