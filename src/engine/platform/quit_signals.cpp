#include "engine/platform/quit_signals.h"

#include <atomic>

namespace engine {

namespace {

constexpr int kSignals[2] = {SIGINT, SIGTERM};
volatile sig_atomic_t gReceived = 0;
std::atomic<int> gAlive{0};

void OnSignal(int signal) {
    if (gReceived) {
        // Asked twice: whatever holds the loop up, the process ends as the signal would have ended it.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    gReceived = signal;
}

}  // namespace

QuitSignals::QuitSignals() {
    // Nested ones (a loop run inside a run) leave the outer one's handlers be.
    if (gAlive++ > 0) return;
    gReceived = 0;
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &action, &previous_[i]);
    installed_ = true;
}

QuitSignals::~QuitSignals() {
    --gAlive;
    if (!installed_) return;
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &previous_[i], nullptr);
}

int QuitSignals::received() {
    return gReceived;
}

const char* QuitSignals::Name(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

}  // namespace engine
