#pragma once
// Whole-file reads and writes, folders, and names joined under a folder. Nothing here throws: a
// failure returns false or none with one log line saying what and where.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Files {
public:
    // None when the file is missing (no log line: callers test for it) or cannot be read.
    static std::optional<std::string> ReadAll(const std::filesystem::path& file);
    // Replaces the file whole: a temporary file beside it, flushed to disk, then renamed over it, so
    // a crash leaves either the old content or the new, never a mix. `mode` before the umask; the
    // folder must exist.
    static bool WriteAll(const std::filesystem::path& file, std::string_view bytes, mode_t mode = 0666);

    static bool Exists(const std::filesystem::path& path);
    static bool IsFile(const std::filesystem::path& path);
    // With its parents; true when it is there afterwards.
    static bool CreateFolder(const std::filesystem::path& folder);
    // With everything in it; true when it is gone afterwards (also when it never was).
    static bool DeleteFolder(const std::filesystem::path& folder);
    static bool DeleteFile(const std::filesystem::path& file);

    // The names of the folders, or of the regular files, directly inside folder, sorted by their bytes
    // so a list never depends on the file system's order; hidden names (starting with ".") are left
    // out. None when folder is not a readable folder (no log line when it is missing: callers test).
    static std::optional<std::vector<std::string>> ListFolders(const std::filesystem::path& folder);
    static std::optional<std::vector<std::string>> ListFiles(const std::filesystem::path& folder);

    // folder/name for a relative name that stays inside folder ("a.png", "cache/a.png"). Refused,
    // with a log line: empty names, absolute names, names with a ".." part or a NUL byte, and names
    // that come down to the folder itself, and names that a link inside the folder (or a link to a
    // file not made yet) would lead out of it. Names from servers must go through here.
    static std::optional<std::filesystem::path> Join(const std::filesystem::path& folder,
                                                     std::string_view name);

    // Renames a file that cannot be used to <file>.broken-<local date and time>, so nothing the player
    // saved is destroyed; returns the new path, or an empty one when the rename failed.
    static std::filesystem::path MoveAside(const std::filesystem::path& file);

    // Makes a rename or a new file in the folder survive a power loss.
    static void SyncFolder(const std::filesystem::path& folder);

    // A fresh name beside file for writing it before the rename into place: file<marker><pid>-<n>,
    // with marker ".tmp-" or ".part-". The pid lets a later run tell a dead writer's leftover.
    static std::filesystem::path TemporaryFor(const std::filesystem::path& file, std::string_view marker);
    // Deletes the temporary files in the folder whose writer process is gone (a kill or a power loss
    // before the rename); a writer still running, in this process or another, keeps its file. Looks
    // once per folder and run: WriteAll and downloads call it on the folder they write to.
    static void RemoveStaleTemporaries(const std::filesystem::path& folder);
};

}  // namespace engine
