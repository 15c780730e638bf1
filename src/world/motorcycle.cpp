#include "world/motorcycle.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "world/game_world_map.h"

engine::Node* Motorcycle::InstantiateModel(MotorcycleTemplate* row, GameWorldMap* map) {
    engine::Engine* current = engine::Engine::Current();
    engine::Resources* resources = current ? engine::Resources::Of(*current) : nullptr;
    if (!row || !resources) {
        LOG_ERROR("world") << "a racer needs a vehicle row and packaged resources";
        return nullptr;
    }
    engine::Node* instance = resources->Instantiate(row->modelPath, map ? map->node() : nullptr);
    if (!instance)
        LOG_ERROR("world") << "vehicle " << row->key << ": the model '" << row->modelPath
                           << "' is not packaged";
    return instance;
}

void Motorcycle::SetAttribute(int level) {
    if (!template_ || template_->attributeList.empty()) {
        LOG_ERROR("world") << "racer " << name() << ": no upgrade rows to take level " << level << " from";
        return;
    }
    const int count = static_cast<int>(template_->attributeList.size());
    SetAttribute(template_->attributeList[static_cast<size_t>(std::max(0, std::min(level - 1, count - 1)))]);
}

void Motorcycle::SetAttribute(MotorcycleAttributeTemplate* row) {
    if (!row) return;
    attribute = row;
    mcf_max_yaw_angle = row->mcf_max_yaw_angle;
    mcf_yaw_sensitivity = row->mcf_yaw_sensitivity;
    mcf_max_motorTorque = row->mcf_max_motorTorque;
    mcf_idle_drive_rpm = row->mcf_idle_drive_rpm;
    mcf_max_rpm = row->mcf_max_rpm;
    mcf_accelerate_sprintForce = row->mcf_accelerate_sprintForce;
    mcf_accelerate_max_motorTorque = row->mcf_accelerate_max_motorTorque;
    mcf_accelerate_max_rpm = row->mcf_accelerate_max_rpm;
    mcf_accelerate_duration = row->mcf_accelerate_duration;
    mcf_jump_sprintForce = row->mcf_jump_sprintForce;
    mcf_max_brakeTorque = row->mcf_max_brakeTorque;
    mcf_horizontal_sensitivity = row->mcf_horizontal_sensitivity;
    mcf_bullet_time_velocity = row->mcf_bullet_time_velocity;
    HP = row->maxHP;
}

void Motorcycle::Init(GameWorldMap* map) {
    gameWorldMap = map;
    isFever = false;
    if (map) map->AddPlayer(this);
}

void Motorcycle::Play() {
    mIsPlaying = true;
}

void Motorcycle::Stop() {
    mIsPlaying = false;
}

void Motorcycle::OnDestroy() {
    if (GameWorldMap* map = gameWorldMap.get()) map->RemovePlayer(this);
}
