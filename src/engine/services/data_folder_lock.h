#pragma once
// One copy of the game per data folder: two copies saving into one store overwrite each other's
// progress. The lock is the kernel's, on a file in the folder, so it goes with the process however
// the process ends.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace engine {

class DataFolderLock {
public:
    static constexpr const char* kFileName = ".lock";

    // Takes the folder (which must exist) for this process. Without it, owned() is false and
    // holder() names the process that has it.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // True also when no lock file can be made or opened at all (a folder nobody can write to, where
    // no copy can save): the store says for itself that it saves nothing.
    bool owned() const { return owned_; }
    // The process id the holder wrote into the file, 0 when it cannot be read.
    pid_t holder() const { return holder_; }
    // Why the folder could not be locked, for the log line; empty when it was.
    const std::string& why() const { return why_; }

private:
    int fd_ = -1;
    bool owned_ = false;
    pid_t holder_ = 0;
    std::string why_;
};

}  // namespace engine
