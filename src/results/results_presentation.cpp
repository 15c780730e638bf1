/*
 * Answers the rating question by opening a RatePanel with the caller's callback.
 */
#include "results/results_presentation.h"

#include "results/rate_panel.h"

void ResultsPresentation::AskRating(std::function<void(bool)> choose) {
    RatePanel::Create(std::move(choose));
}
