#pragma once
// On the home page's sign-in button: a red dot while a sign-in can be taken (days left and the next
// one due), refreshed every second of scaled time and at every sign-in.
#include "engine/core/component.h"
#include "engine/core/subscriptions.h"

namespace engine {
class Node;
}

class GameSceneSigninButton : public engine::Component {
public:
    static constexpr const char* kDotLayout = "UI/Prefabs/HomeDotHint";

    engine::Node* mHomeDotHint = nullptr;
    int mMaxSigninTimes = 0;

    void OnTickBySecond();

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Subscriptions mSubscriptions;
};
