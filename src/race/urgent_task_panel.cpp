#include "race/urgent_task_panel.h"

#include "engine/core/log.h"

UrgentTaskPanel* UrgentTaskPanel::Create(UrgentTaskTemplate* row) {
    ++sCreateCalls;
    LOG_INFO("race") << "UrgentTaskPanel stand-in: no mission panel for " << (row ? "the level's mission" : "none");
    return nullptr;
}
