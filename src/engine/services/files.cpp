/*
 * Reads, replaces, lists and deletes files, reporting failures through return values and the log
 * instead of exceptions from the file system calls. A write goes to a temporary name beside the
 * target and is renamed over it once complete; the process id in that name lets a later run
 * recognise and remove what a dead writer left. Join turns an untrusted name into a path under a
 * folder, first by checking its text and then by following links with Resolve and comparing with
 * IsBelow.
 */
#include "engine/services/files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Server-made names can hold anything; keep log lines on one line.
std::string Printable(std::string_view text) {
    // Bytes below 0x20 become '?', and text past 200 bytes is cut and marked with dots.
    std::string out;
    for (char c : text.substr(0, 200))
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    if (text.size() > 200) out += "...";
    return out;
}

bool WriteFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // One write may take just part of the bytes, so the loop goes on with the rest. A signal
        // that interrupts it is no failure; after a real one errno is left for the caller.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

constexpr std::string_view kTemporaryMarkers[] = {".tmp-", ".part-"};

// The writer of a temporary name "<file><marker><pid>-<n>", or 0 when the name is not one.
pid_t TemporaryWriter(std::string_view name) {
    for (std::string_view marker : kTemporaryMarkers) {
        // Searched from the end, since the file's own name may contain a marker.
        // "save.json.tmp-4321-7" gives the rest "4321-7", so pid 4321 and count 7; a marker at
        // position 0 has no file name before it.
        size_t at = name.rfind(marker);
        if (at == std::string_view::npos || at == 0) continue;
        std::string_view rest = name.substr(at + marker.size());
        size_t dash = rest.find('-');
        if (dash == std::string_view::npos || dash + 1 == rest.size()) continue;
        std::string_view pidText = rest.substr(0, dash), count = rest.substr(dash + 1);
        if (count.find_first_not_of("0123456789") != std::string_view::npos) continue;
        pid_t pid = 0;
        auto [end, ec] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
        // The number must fill the whole text and be positive: kill() gives zero and negative
        // values the meaning of process groups, which IsRunning must not ask about.
        if (ec == std::errc() && end == pidText.data() + pidText.size() && pid > 0) return pid;
    }
    return 0;
}

// EPERM: it runs, under another user. A pid that a later process took over keeps its file until that
// one ends too: a leftover stays a little longer, a live writer never loses its file.
bool IsRunning(pid_t pid) {
    // Signal 0 delivers nothing and just tests whether the process exists.
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

// Where a path leads once every link on it is followed, as the system would for an open, also when
// its last parts do not exist yet (a link to a file still to be made leads where the file would be).
// None for a link loop or a link that cannot be read.
std::optional<fs::path> Resolve(const fs::path& path) {
    constexpr int kMostLinks = 40;  // the system's own bound
    std::error_code ec;
    fs::path start = fs::absolute(path.empty() ? fs::path(".") : path, ec);
    if (ec) return std::nullopt;
    std::vector<fs::path> todo(start.begin(), start.end());
    // Reversed so that the back of the vector is the next part to walk, which lets a link's target
    // be pushed on top of what remains.
    std::reverse(todo.begin(), todo.end());
    fs::path done;
    int links = 0;
    while (!todo.empty()) {
        fs::path part = std::move(todo.back());
        todo.pop_back();
        // The root restarts the walk, which is also how a link with an absolute target drops the
        // folders before it.
        if (part == "/") {
            done = "/";
            continue;
        }
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Links in done are already followed, so its textual parent is the real one. Folding
            // ".." away before the walk would give a wrong place after a link.
            done = done.parent_path();
            continue;
        }
        fs::path next = done / part;
        // A part that does not exist is not a link either, so it is simply appended.
        if (!fs::is_symlink(fs::symlink_status(next, ec))) {
            done = std::move(next);
            continue;
        }
        if (++links > kMostLinks) return std::nullopt;
        fs::path target = fs::read_symlink(next, ec);
        if (ec) return std::nullopt;
        // Pushed last part first. With /data/link/x and link pointing to "../other", ".." takes
        // /data to /, then "other" and the waiting "x" give /other/x.
        for (auto it = target.end(); it != target.begin();)
            todo.push_back(*--it);
    }
    return done;
}

bool IsBelow(const fs::path& path, const fs::path& folder) {
    // Compares whole path parts, so /data/saves2 is not below /data/saves. The folder itself does
    // not count as below.
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end() && p != path.end();
}

}  // namespace

fs::path Files::TemporaryFor(const fs::path& file, std::string_view marker) {
    // The pid separates processes and the atomic counter separates calls within one, so threads
    // writing the same file get different temporaries.
    static std::atomic<unsigned> counter{0};
    fs::path temp = file;
    temp += std::string(marker) + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    return temp;
}

void Files::RemoveStaleTemporaries(const fs::path& folder) {
    static std::mutex mutex;
    static std::set<fs::path> looked;
    {
        std::error_code ec;
        fs::path key = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, ec);
        std::lock_guard<std::mutex> lock(mutex);
        // Each folder is scanned once per process, with the canonical path making different
        // spellings count as one. The lock covers the set alone; the scan runs after it is
        // released.
        if (!looked.insert(ec ? folder : key).second) return;
    }
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    int removed = 0;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& entry = it->path();
        pid_t writer = TemporaryWriter(entry.filename().native());
        std::error_code statError;
        // The entry's own status is used, so a link with a temporary-looking name is left alone.
        if (!writer || !fs::is_regular_file(fs::symlink_status(entry, statError)) || IsRunning(writer))
            continue;
        std::error_code removeError;
        // Remove returns false without an error when the entry is already gone, for instance
        // because another process cleaned it up; that is not logged.
        if (fs::remove(entry, removeError))
            ++removed;
        else if (removeError)
            LOG_WARN("files") << "cannot remove the leftover " << entry.string() << ": "
                              << removeError.message();
    }
    if (removed)
        LOG_INFO("files") << "removed " << removed << " temporary files of writers that ended early in "
                          << folder.string();
}

std::optional<std::string> Files::ReadAll(const fs::path& file) {
    std::error_code ec;
    // A missing file gives none without a log line, while the failures below are logged. An
    // existing empty file gives an empty string, not none.
    if (!fs::exists(file, ec)) return std::nullopt;
    if (!fs::is_regular_file(file, ec)) {
        LOG_WARN("files") << "cannot read " << file.string() << ": not a file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LOG_WARN("files") << "cannot open " << file.string() << ": " << std::strerror(errno);
        return std::nullopt;
    }
    std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        LOG_WARN("files") << "cannot read " << file.string();
        return std::nullopt;
    }
    return data;
}

// The old content stays in place until the rename, which swaps in the new file in one step, so a
// failure before it leaves the target as it was.
bool Files::WriteAll(const fs::path& file, std::string_view bytes, mode_t mode) {
    if (file.filename().empty()) {
        LOG_ERROR("files") << "cannot write '" << file.string() << "': no file name";
        return false;
    }
    RemoveStaleTemporaries(file.parent_path());
    const fs::path temp = TemporaryFor(file, ".tmp-");
    // O_EXCL makes the open fail if the temporary name already exists, even as a link, instead of
    // writing into it.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        LOG_ERROR("files") << "cannot write " << file.string() << ": " << std::strerror(errno);
        return false;
    }
    // The data is synced before the rename; otherwise a crash could leave the final name on a file
    // whose bytes never reached the disk.
    bool ok = WriteFully(fd, bytes) && ::fsync(fd) == 0;
    // Saved now because close and unlink may change errno; the first failure is the one logged.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        LOG_ERROR("files") << "cannot write " << file.string() << ": " << std::strerror(err);
        return false;
    }
    // The rename is an entry in the folder, so the folder is synced too. That step reports
    // nothing, and the write counts as done regardless.
    SyncFolder(file.parent_path());
    return true;
}

fs::path Files::MoveAside(const fs::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        fs::path aside = file;
        aside += std::string(".broken-") + stamp + (n ? "-" + std::to_string(n) : "");
        // A rename would replace an existing file, so taken names are skipped: the second file
        // moved aside within one second gets "-1" at its end.
        if (fs::exists(aside, ec)) continue;
        fs::rename(file, aside, ec);
        if (ec) break;
        return aside;
    }
    LOG_ERROR("files") << "cannot move " << file.string() << " aside" << (ec ? ": " + ec.message() : "");
    return {};
}

void Files::SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace {
// None means the folder is missing or could not be read to the end; an empty folder gives an empty
// list. Names starting with a dot are left out, and the rest are sorted because directory order is
// unspecified.
std::optional<std::vector<std::string>> List(const fs::path& folder, bool folders) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return std::nullopt;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        LOG_ERROR("files") << "cannot list " << folder.string() << ": " << ec.message();
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code kindError;
        // These checks follow links, so a link to a folder is listed as a folder. Their separate
        // error code keeps one unreadable entry from ending the listing.
        bool isFolder = it->is_directory(kindError);
        bool isFile = !isFolder && it->is_regular_file(kindError);
        if (folders ? isFolder : isFile) names.push_back(std::move(name));
    }
    // A failed increment also turns the iterator into the end, so the loop can stop without
    // reaching its break. Testing here keeps a partial list from passing as complete.
    if (ec) {
        LOG_ERROR("files") << "cannot list " << folder.string() << ": " << ec.message();
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

std::optional<std::vector<std::string>> Files::ListFolders(const fs::path& folder) {
    return List(folder, true);
}

std::optional<std::vector<std::string>> Files::ListFiles(const fs::path& folder) {
    return List(folder, false);
}

bool Files::Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool Files::IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Files::CreateFolder(const fs::path& folder) {
    std::error_code ec, statError;
    fs::create_directories(folder, ec);
    // A name too long to look up, or a folder on the way that may not be entered, is an answer too.
    if (fs::is_directory(folder, statError)) return true;
    if (!ec) ec = statError;
    LOG_ERROR("files") << "cannot create the folder " << folder.string() << ": "
                       << (ec ? ec.message() : "a file is in the way");
    return false;
}

bool Files::DeleteFolder(const fs::path& folder) {
    std::error_code ec;
    // A folder that is already gone counts as deleted.
    if (!fs::exists(folder, ec)) return true;
    // A link to a folder is refused, as its own status is not that of a folder.
    if (!fs::is_directory(fs::symlink_status(folder, ec))) {
        LOG_ERROR("files") << "cannot delete the folder " << folder.string() << ": not a folder";
        return false;
    }
    fs::remove_all(folder, ec);
    if (!ec) return true;
    LOG_ERROR("files") << "cannot delete the folder " << folder.string() << ": " << ec.message();
    return false;
}

bool Files::DeleteFile(const fs::path& file) {
    std::error_code ec;
    // fs::remove would also delete an empty folder, so folders are turned away first. A missing
    // file counts as success.
    if (fs::is_directory(fs::symlink_status(file, ec))) {
        LOG_ERROR("files") << "cannot delete " << file.string() << ": it is a folder";
        return false;
    }
    fs::remove(file, ec);
    if (!ec) return true;
    LOG_ERROR("files") << "cannot delete " << file.string() << ": " << ec.message();
    return false;
}

std::optional<fs::path> Files::Join(const fs::path& folder, std::string_view name) {
    auto refuse = [&](const char* why) -> std::optional<fs::path> {
        LOG_WARN("files") << "refused the name '" << Printable(name) << "' under " << folder.string() << ": "
                          << why;
        return std::nullopt;
    };
    if (name.empty()) return refuse("it is empty");
    // System calls stop at the first NUL, so the path opened would differ from the one checked
    // here.
    if (name.find('\0') != std::string_view::npos) return refuse("it holds a NUL byte");
    // Appending an absolute path with /= would discard the folder altogether.
    if (name.front() == '/') return refuse("it is absolute");
    fs::path out = folder;
    bool named = false;
    std::string_view rest = name;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        // Refused even where it would stay inside, as in "a/../b". Empty parts and "." are just
        // dropped, so "a//./b" becomes a/b under the folder.
        if (part == "..") return refuse("it would leave the folder");
        out /= std::string(part);
        named = true;
    }
    if (!named) return refuse("it names the folder itself");
    // A link inside the folder may lead out of it; what counts is where the open would land.
    std::optional<fs::path> root = Resolve(folder), target = Resolve(out);
    if (!root || !target) return refuse("a link on the way cannot be followed");
    // Both sides are resolved, so a folder that is itself reached through a link still compares
    // correctly. The resolved paths serve this test alone; the caller gets the path as joined.
    if (!IsBelow(*target, *root)) return refuse("a link on the way leads out of the folder");
    return out;
}

}  // namespace engine
