#pragma once
// Packaged resources by resource path ("UI/Prefabs/GameScene/GameSceneResultPanel", "StringTemplate"):
// a path names a file under the content root without its extension.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace engine {

class CommandLine;

class Resources : public Subsystem {
public:
    explicit Resources(std::filesystem::path contentRoot);

    const std::filesystem::path& contentRoot() const { return root_; }

    // The one file a resource path names, trying the text extensions in order; none when missing.
    std::optional<std::filesystem::path> Resolve(std::string_view path,
                                                 std::initializer_list<std::string_view> extensions) const;
    // Whole text of a text resource (.txt, .json, .bytes); none, with a log line naming the path, when missing.
    std::optional<std::string> LoadText(std::string_view path) const;

    // The engine's resources, or none when the engine has no content attached.
    static Resources* Of(Engine& engine) { return engine.GetSubsystem<Resources>(); }

    // --content DIR, else $MC_CONTENT_DIR, else "content" next to the executable, else the fallback.
    static std::filesystem::path FindContentRoot(const CommandLine& cli, const char* argv0,
                                                 const std::filesystem::path& fallback);

private:
    std::filesystem::path root_;
};

}  // namespace engine
