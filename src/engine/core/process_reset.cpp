#include "engine/core/process_reset.h"

#include <vector>

namespace engine {

namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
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
