/*
 * Forks a child that writes each finished step's number to a pipe, while the parent counts the
 * numbers and sends SIGKILL at the chosen count. The parent then reaps the child, drains the pipe
 * and turns the exit status into the result, where status 2 means something threw and 3 that an
 * acknowledgement could not be written.
 */
#include "support/kill_harness.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>

namespace testsupport {

namespace {

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    // A write may be cut short or interrupted by a signal, so it resumes where it stopped.
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One acknowledgement: the step's number; false at the end of the pipe.
bool ReadAck(int fd, int32_t& step) {
    char* p = reinterpret_cast<char*>(&step);
    size_t left = sizeof step;
    while (left > 0) {
        ssize_t n = ::read(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Leaves through _exit on each path, so exit handlers and stdio buffers copied from the test
// process do not run or flush here.
[[noreturn]] void Child(int fd, const std::function<void()>& setup, const std::function<void(int)>& step,
                        int stepCount) {
    try {
        setup();
        for (int32_t i = 0; i < stepCount; ++i) {
            step(i);
            if (!WriteAll(fd, &i, sizeof i)) _exit(3);
        }
    } catch (...) {
        _exit(2);
    }
    _exit(0);
}

}  // namespace

KilledRun RunAndKill(const std::function<void()>& setup, const std::function<void(int)>& step, int stepCount,
                     int killAfter) {
    KilledRun run;
    int fds[2];
    if (::pipe(fds) != 0) {
        run.error = "pipe failed";
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        run.error = "fork failed";
        return run;
    }
    if (pid == 0) {
        ::close(fds[0]);
        Child(fds[1], setup, step, stepCount);
    }
    ::close(fds[1]);

    int32_t last = -1;
    // Ends early at the end of the pipe, which can come only because the parent has closed its own
    // write end.
    while (run.acknowledged < killAfter && ReadAck(fds[0], last))
        ++run.acknowledged;
    // The child is not yet reaped, so its pid cannot belong to another process even if it has
    // already ended.
    if (run.acknowledged >= killAfter) {
        ::kill(pid, SIGKILL);
        run.killed = true;
    }
    // With killAfter 3, step 3 may still finish before the signal lands; the drain after the wait
    // then makes the count 4.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Acknowledgements written before the kill landed are still in the pipe.
    while (ReadAck(fds[0], last))
        ++run.acknowledged;
    ::close(fds[0]);

    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        run.error = "child ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && !run.killed)
        run.error = "child killed from outside";
    if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
        run.error = "child died of signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && run.killed) run.killed = false;  // it had finished before the kill arrived
    return run;
}

}  // namespace testsupport
