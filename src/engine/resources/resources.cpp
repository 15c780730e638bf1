#include "engine/resources/resources.h"

#include <fstream>
#include <sstream>

#include "engine/core/command_line.h"
#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

Resources::Resources(std::vector<fs::path> contentRoots) : roots_(std::move(contentRoots)) {}

std::optional<fs::path> Resources::Resolve(std::string_view path,
                                           std::initializer_list<std::string_view> extensions) const {
    // Resource paths are relative and stay inside the content roots.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos) return std::nullopt;
    for (const fs::path& root : roots_) {
        for (std::string_view ext : extensions) {
            fs::path p = root / (std::string(path) + std::string(ext));
            std::error_code ec;
            if (fs::is_regular_file(p, ec)) return p;
        }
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

std::vector<fs::path> Resources::SplitRoots(std::string_view list) {
    std::vector<fs::path> out;
    while (!list.empty()) {
        size_t colon = list.find(':');
        std::string_view part = list.substr(0, colon);
        if (!part.empty()) out.emplace_back(std::string(part));
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return out;
}

std::vector<fs::path> Resources::FindContentRoots(const CommandLine& cli, const std::vector<fs::path>& fallback) {
    std::string chosen = cli.GetOrEnv("--content", "MC_CONTENT_DIR", "");
    if (!chosen.empty()) return SplitRoots(chosen);
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path() / "content";
        if (fs::is_directory(beside, ec)) return {beside};
    }
    return fallback;
}

}  // namespace engine
