#pragma once
// How long a video file plays, from its container's header (MP4 and QuickTime: the movie header's
// duration over its time scale). Only the boxes on the way are read, never the media.
#include <filesystem>
#include <string>

namespace engine {

// False with the reason in error when the file is missing, not such a container, or damaged.
bool ReadVideoLength(const std::filesystem::path& file, double& seconds, std::string& error);

}  // namespace engine
