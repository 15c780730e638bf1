#pragma once
// The player's HP bar under the top layer. For now only its place in the scene and the racer it
// belongs to; the bar itself comes with its layout.
#include "engine/core/component.h"

class Motorcycle;

class GameSceneBloodGroove : public engine::Component {
public:
    static constexpr const char* kNodeName = "GameSceneBloodGroove";

    static GameSceneBloodGroove* Create(engine::Node* parent);

    void Show() {}
    void Hide() {}
    void Play() {}

    Motorcycle* player = nullptr;
    int mLastHP = -1;
};
