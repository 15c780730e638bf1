#pragma once
// A racer: one vehicle of any kind with its rider, registered with the world map that ranks it. The
// player's racer is a MotorcycleHost, a rival a MotorcycleAI. Driving, the rider and combat grow here.
#include <string>

#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/motorcycle_template.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/core/object.h"

class GameWorldMap;

class Motorcycle : public engine::Component {
public:
    // Instantiates the row's model under the map's node and makes it a racer of kind T; none (logged)
    // when the model is not packaged.
    template <class T>
    static T* Create(MotorcycleTemplate* row, int motorLevel, GameWorldMap* map);

    // Level L counts from 1 and is clamped into the row's upgrade list.
    void SetAttribute(int level);
    void SetAttribute(MotorcycleAttributeTemplate* row);

    // Registers with the map.
    virtual void Init(GameWorldMap* map);
    virtual void Play();
    virtual void Stop();
    virtual void OnRankChanged() {}

    // Tuning; the row's values replace these in SetAttribute.
    float mcf_max_yaw_angle = 30.f;
    float mcf_yaw_sensitivity = 8.f;
    float mcf_max_motorTorque = 2000.f;
    float mcf_idle_drive_rpm = 100.f;
    float mcf_max_rpm = 500.f;
    float mcf_accelerate_sprintForce = 8.f;
    float mcf_accelerate_max_motorTorque = 4000.f;
    float mcf_accelerate_max_rpm = 1000.f;
    float mcf_accelerate_duration = 3.f;
    float mcf_jump_sprintForce = 8.f;
    float mcf_max_brakeTorque = 2500.f;
    float mcf_horizontal_sensitivity = 0.15f;
    float mcf_bullet_time_velocity = 36.f;

    float targetX = 0.f;
    bool drive = false;
    bool idlingDrive = false;

    // The row (the design calls it `template`, which C++ keeps for itself).
    MotorcycleTemplate* template_ = nullptr;
    MotorcycleAttributeTemplate* attribute = nullptr;
    engine::Weak<GameWorldMap> gameWorldMap;

    bool isFever = false;
    // Hits land only across groups: the player 0, rivals 1.
    int groupID = 0;
    // 99 until the map first ranks the racers; 0 is the leader.
    int rank = 99;
    int HP = 0;

    // Every hit: victim, aggressor (none for grenades and strafes), combo.
    engine::Event<Motorcycle*, Motorcycle*, int> onBeAttacked;

    bool isPlaying() const { return mIsPlaying; }

protected:
    void OnDestroy() override;
    static engine::Node* InstantiateModel(MotorcycleTemplate* row, GameWorldMap* map);

    bool mIsPlaying = false;
};

template <class T>
T* Motorcycle::Create(MotorcycleTemplate* row, int motorLevel, GameWorldMap* map) {
    engine::Node* instance = InstantiateModel(row, map);
    if (!instance) return nullptr;
    T* racer = instance->AddComponent<T>();
    racer->template_ = row;
    racer->SetAttribute(motorLevel);
    racer->Init(map);
    return racer;
}
