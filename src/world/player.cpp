#include "world/player.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/resources/text_asset.h"

namespace {

engine::Resources* CurrentResources() {
    engine::Engine* current = engine::Engine::Current();
    return current ? engine::Resources::Of(*current) : nullptr;
}

}  // namespace

Player* Player::Create(engine::Node* parent, const std::string& skin) {
    engine::Resources* resources = CurrentResources();
    engine::Node* model = resources ? resources->Instantiate(kModelPath, parent) : nullptr;
    if (!model) {
        LOG_ERROR("world") << "the rider '" << kModelPath << "' is not packaged";
        return nullptr;
    }
    Player* player = model->AddComponent<Player>();
    player->Setup(skin);
    return player;
}

void Player::Setup(const std::string& skin) {
    engine::Node* self = node();
    for (size_t i = 0; i < self->childCount(); ++i)
        if (self->child(i)->name() == skin) skinMesh = self->child(i);
    if (skinMesh)
        skinMesh->SetActive(true);
    else
        LOG_ERROR("world") << "the rider has no skin '" << skin << "'";

    // Where attack detection measures from; combat places it.
    mAttackRefPoint = self->CreateChild("__AttackRefPoint");
    animator = self->GetComponentInChildren<engine::Animator>(true);
    if (!animator) animator = self->AddComponent<engine::Animator>();

    engine::Node* hat = self->FindDeep("Hat");
    engine::Resources* resources = CurrentResources();
    crownNode = resources ? resources->Instantiate(kCrownPath, hat ? hat : self) : nullptr;
    if (crownNode) crown = crownNode->GetComponentInChildren<engine::MeshRenderer>(true);
    if (!crown) LOG_ERROR("world") << "the crown '" << kCrownPath << "' is missing or has no renderer";
    HideCrown();
}

void Player::SetController(const std::string& path) {
    engine::Resources* resources = CurrentResources();
    auto data = resources ? resources->Load<engine::AnimatorControllerData>(path) : nullptr;
    if (!data) {
        LOG_ERROR("world") << "the rider's animator controller '" << path << "' is not packaged";
        return;
    }
    if (animator) animator->SetController(data);
}

void Player::aniRunning(bool running) {
    if (animator) animator->SetBool("Running", running);
}

void Player::aniSpeedValue(float value, float deltaTime) {
    if (animator) animator->SetFloat("SpeedValue", value, 0.15f, deltaTime);
}

void Player::aniTurnValue(float value) {
    if (animator) animator->SetFloat("TurnValue", value);
}

void Player::ShowCrown() {
    if (!crownNode) return;
    if (crown) crown->SetEnabled(true);
    crownNode->transform().SetLocalRotation(engine::math::Identity());
    mCrownSpinning = true;
}

void Player::HideCrown() {
    if (crown) crown->SetEnabled(false);
    mCrownSpinning = false;
}

bool Player::crownShown() const {
    return crown && crown->enabled() && mCrownSpinning;
}

void Player::LateUpdate() {
    if (!mCrownSpinning || !crownNode) return;
    crownNode->transform().Rotate({0.f, 180.f * engine().time().deltaTime(), 0.f});
}
