/*
 * Works out where a media file lives on disk from its hash and address. Make checks the hash,
 * appends what ExtensionOf finds and has Files::Join build the path under the folder; a refusal at
 * either step fills error. Without a usable extension the hash alone is the file name.
 */
#include "crosspromo/file_res.h"

#include <cctype>

#include "engine/services/files.h"

namespace fs = std::filesystem;

namespace {

// The cast matters: std::isalnum is undefined for a negative char. Dots and slashes are refused,
// so a hash cannot name another folder.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

}  // namespace

bool FileRes::IsHash(std::string_view hash) {
    if (hash.empty() || hash.size() > 128) return false;
    for (char c : hash)
        if (!IsNameChar(c)) return false;
    return true;
}

std::string FileRes::ExtensionOf(std::string_view url) {
    // The path starts after "scheme://authority" and ends at the query or the fragment.
    size_t start = 0;
    if (size_t scheme = url.find("://"); scheme != std::string_view::npos) {
        start = url.find_first_of("/?#", scheme + 3);
        if (start == std::string_view::npos || url[start] != '/') return {};
    }
    std::string_view path = url.substr(start);
    path = path.substr(0, path.find_first_of("?#"));
    // Only the last segment counts, so the dot in "/v1.2/clip" is ignored and the result is empty.
    std::string_view segment =
        path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    size_t dot = segment.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string_view ext = segment.substr(dot + 1);
    if (ext.empty() || ext.size() > 10) return {};
    for (char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    return "." + std::string(ext);
}

fs::path FileRes::Folder(const fs::path& dataDir) {
    fs::path folder = dataDir / kFolderName;
    engine::Files::CreateFolder(folder);
    return folder;
}

std::optional<FileRes> FileRes::Make(std::string url, std::string_view hash, const fs::path& folder,
                                     std::string& error) {
    if (!IsHash(hash)) {
        error = "'" + std::string(hash.substr(0, 40)) +
                "' is not a file name of 1 to 128 letters, digits, '_' or '-'";
        return std::nullopt;
    }
    std::optional<fs::path> path = engine::Files::Join(folder, std::string(hash) + ExtensionOf(url));
    if (!path) {
        error = "the media folder refuses the name '" + std::string(hash) + "'";
        return std::nullopt;
    }
    return FileRes{std::move(url), std::move(*path)};
}

bool FileRes::Exist() const {
    // A default-made FileRes has an empty path and answers false without asking the disk.
    return !diskPath.empty() && engine::Files::IsFile(diskPath);
}
