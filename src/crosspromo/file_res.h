#pragma once
// One media file of an ad: where it comes from and where it lives, named by the server's hash and
// the extension of its address inside the media folder. Both names come from the server, so they
// are held to plain file names before they reach the disk.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class FileRes {
public:
    static constexpr const char* kFolderName = "MoreGame";

    std::string url;
    std::filesystem::path diskPath;

    // The file under folder; none, with the reason in error, for a hash
    // that is not 1 to 128 letters, digits, '_' or '-' or a name the folder refuses.
    static std::optional<FileRes> Make(std::string url, std::string_view hash,
                                       const std::filesystem::path& folder, std::string& error);

    // The media folder of a data folder, made when missing: the one place that makes it.
    static std::filesystem::path Folder(const std::filesystem::path& dataDir);
    static bool IsHash(std::string_view hash);
    // ".mp4" from "https://cdn/v/clip.mp4?sig=1": the last dot of the last segment of the address's
    // path, query and fragment dropped, when 1 to 10 letters or digits follow it; else "".
    static std::string ExtensionOf(std::string_view url);

    // A regular file is there: a folder or a link to nothing does not count.
    bool Exist() const;

    bool operator==(const FileRes& other) const = default;
};
