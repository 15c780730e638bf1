#pragma once
// SIGINT and SIGTERM as a request to quit: while one of these lives, either signal only marks itself
// received, and the main loop ends the run through the engine's quit, so the stores save as they do
// at the close button. A second signal ends the process at once, for a run that no longer answers.
// The previous handlers come back when it goes.
#include <signal.h>

namespace engine {

class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal received since the first of these was made, or 0.
    static int received();
    static const char* Name(int signal);

private:
    struct sigaction previous_[2] = {};
    bool installed_ = false;
};

}  // namespace engine
