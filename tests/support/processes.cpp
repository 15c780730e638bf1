/*
 * Forks children that do nothing of their own and reaps them, so no zombie is left.
 */
#include "support/processes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

pid_t EndedProcessId() {
    pid_t pid = fork();
    // _exit skips the exit handlers and buffered output inherited from the parent.
    if (pid == 0) _exit(0);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return pid;
}

IdleProcess::IdleProcess() {
    pid_ = fork();
    if (pid_ == 0) {
        while (true)
            pause();
    }
}

IdleProcess::~IdleProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

}  // namespace testsupport
