#include "engine/services/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"

namespace engine {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kFileName;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A folder that cannot be written: the lock is taken on the file as it is, or not at all.
    if (fd_ < 0) fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
        LOG_WARN("data") << "cannot open the lock file " << file.string() << " (" << std::strerror(errno)
                         << "): another copy of the game on this folder would not be noticed";
        owned_ = true;
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        owned_ = true;
        // Only for the message of a second copy; the lock itself is what counts.
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, pid.data(), pid.size(), 0);
        return;
    }
    if (errno != EWOULDBLOCK) {
        // A file system without locks: the game runs as it did before there was a lock.
        LOG_WARN("data") << "cannot lock " << file.string() << " (" << std::strerror(errno)
                         << "): another copy of the game on this folder would not be noticed";
        owned_ = true;
        return;
    }
    why_ = "another copy of the game is using it";
    char text[32] = {};
    if (::pread(fd_, text, sizeof text - 1, 0) > 0) holder_ = static_cast<pid_t>(std::atol(text));
    ::close(fd_);
    fd_ = -1;
}

DataFolderLock::~DataFolderLock() {
    // Closing lets the lock go; the file stays, as removing it could race a copy starting now.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
