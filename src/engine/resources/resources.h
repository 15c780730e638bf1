#pragma once
// Packaged resources by resource path ("UI/Prefabs/GameScene/GameSceneResultPanel", "StringTemplate"):
// a path names a file under a content root without its extension. There may be several roots (the
// authored content/ folder and the build's generated content); the first that has the file wins.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class CommandLine;

class Resources : public Subsystem {
public:
    explicit Resources(std::vector<std::filesystem::path> contentRoots);

    const std::vector<std::filesystem::path>& contentRoots() const { return roots_; }

    // The one file a resource path names, trying the extensions in order in each root; none when missing.
    std::optional<std::filesystem::path> Resolve(std::string_view path,
                                                 std::initializer_list<std::string_view> extensions) const;
    // Whole text of a text resource (.txt, .json, .bytes); none, with a log line naming the path, when missing.
    std::optional<std::string> LoadText(std::string_view path) const;

    // The engine's resources, or none when the engine has no content attached.
    static Resources* Of(Engine& engine) { return engine.GetSubsystem<Resources>(); }

    // --content DIR[:DIR...], else $MC_CONTENT_DIR (same form), else "content" next to the executable,
    // else the fallback list.
    static std::vector<std::filesystem::path> FindContentRoots(const CommandLine& cli,
                                                               const std::vector<std::filesystem::path>& fallback);
    // "a:b:c" into paths.
    static std::vector<std::filesystem::path> SplitRoots(std::string_view list);

private:
    std::vector<std::filesystem::path> roots_;
};

}  // namespace engine
