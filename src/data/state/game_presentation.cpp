/*
 * Keeps the pointer to the installed presentation and supplies the do-nothing answers used until
 * one is set. Installed() falls back to a shared base object, so callers need no null check on the
 * presentation, only on the nodes it returns.
 */
#include "data/state/game_presentation.h"

#include "engine/core/log.h"

namespace {
GamePresentation gNone;
GamePresentation* gInstalled = nullptr;
}  // namespace

GamePresentation& GamePresentation::Installed() {
    return gInstalled ? *gInstalled : gNone;
}

void GamePresentation::Install(GamePresentation* presentation) {
    gInstalled = presentation;
}

engine::Node* GamePresentation::Instantiate(std::string_view path, engine::Node*) {
    LOG_DEBUG("effects") << "nothing draws \"" << path << "\" in this build";
    return nullptr;
}

engine::Node* GamePresentation::PlayFlyEffect(std::string_view path, engine::Node*, engine::Node*) {
    // Both ends are ignored here; a subclass that overrides only Instantiate still has it called,
    // with no parent.
    return Instantiate(path, nullptr);
}

void GamePresentation::FlyCurrency(Currency, engine::Node*) {}

float GamePresentation::RootCanvasScale() {
    return 1.f;
}

void GamePresentation::MakeRoomForNativeCard(engine::Node*, bool) {}

void GamePresentation::AskRating(std::function<void(bool)> choose) {
    LOG_WARN("state") << "no rating question in this build; taken as unlike";
    if (choose) choose(false);
}
