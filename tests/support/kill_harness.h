#pragma once
// Durability under a kill: a forked child runs numbered steps and acknowledges each one through a
// pipe once it has returned; the parent SIGKILLs it after a chosen number of acknowledgements, at
// whatever point of the next step it happens to be, and learns how many steps were acknowledged in
// all. Whatever those steps saved must then be found on disk.
#include <functional>
#include <string>

namespace testsupport {

struct KilledRun {
    // Steps the child acknowledged before it died (at least killAfter unless it failed earlier).
    int acknowledged = 0;
    // False when the child ran every step and ended before the kill.
    bool killed = false;
    // Empty, or what went wrong (fork, a child that failed to start or threw).
    std::string error;
};

// In the child: setup() once, then step(0) .. step(stepCount - 1), each acknowledged after it returns.
// The child never returns into the test; it ends with _exit.
KilledRun RunAndKill(const std::function<void()>& setup, const std::function<void(int)>& step, int stepCount,
                     int killAfter);

}  // namespace testsupport
