#include "results/results_presentation.h"

#include "results/rate_panel.h"

// The linker keeps this file through this name (src/CMakeLists.txt), though nothing calls into it.
extern "C" void mc_results_presentation_anchor() {}

namespace {
[[maybe_unused]] const bool kRegistered = (GamePresentation::Register(*new ResultsPresentation, 2), true);
}  // namespace

void ResultsPresentation::AskRating(std::function<void(bool)> choose) {
    RatePanel::Create(std::move(choose));
}
