#pragma once
// Processes for tests of what a file's writer leaves behind when it dies.
#include <sys/types.h>

namespace testsupport {

// The id of a process that has ended: a child that exits at once, already waited for.
pid_t EndedProcessId();

// A child process that does nothing until it goes out of scope; then it is killed and waited for.
class IdleProcess {
public:
    IdleProcess();
    ~IdleProcess();
    IdleProcess(const IdleProcess&) = delete;
    IdleProcess& operator=(const IdleProcess&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

}  // namespace testsupport
