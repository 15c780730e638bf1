#include "engine/resources/resources.h"

#include <fstream>
#include <sstream>

#include "engine/core/command_line.h"
#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

Resources::Resources(fs::path contentRoot) : root_(std::move(contentRoot)) {}

std::optional<fs::path> Resources::Resolve(std::string_view path,
                                           std::initializer_list<std::string_view> extensions) const {
    // Resource paths are relative and stay inside the content root.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos) return std::nullopt;
    for (std::string_view ext : extensions) {
        fs::path p = root_ / (std::string(path) + std::string(ext));
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
    auto file = Resolve(path, {".txt", ".json", ".bytes"});
    if (!file) {
        LOG_WARN("resources") << "missing text resource '" << path << "'";
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        LOG_ERROR("resources") << "cannot read '" << file->string() << "'";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path Resources::FindContentRoot(const CommandLine& cli, const char* argv0, const fs::path& fallback) {
    std::string chosen = cli.GetOrEnv("--content", "MC_CONTENT_DIR", "");
    if (!chosen.empty()) return chosen;
    if (argv0) {
        std::error_code ec;
        fs::path exe = fs::canonical("/proc/self/exe", ec);
        if (ec) exe = fs::absolute(argv0, ec);
        fs::path beside = exe.parent_path() / "content";
        if (fs::is_directory(beside, ec)) return beside;
    }
    return fallback;
}

}  // namespace engine
