#include "engine/core/process_reset.h"

#include <vector>

namespace engine {

namespace {
// Never destroyed: a static made before the list's first use (an engine kept by a fuzz target) is
// destroyed after it at exit, and its shutdown can still add resets (a manager read on the way out).
std::vector<std::function<void()>>& Resets() {
    static auto* resets = new std::vector<std::function<void()>>;
    return *resets;
}
}  // namespace

void AtProcessReset(std::function<void()> reset) {
    if (reset) Resets().push_back(std::move(reset));
}

void ResetProcess() {
    // Taken out first: a reset may touch state that adds its reset again, for the next time.
    std::vector<std::function<void()>> resets;
    resets.swap(Resets());
    for (auto it = resets.rbegin(); it != resets.rend(); ++it)
        (*it)();
}

}  // namespace engine
