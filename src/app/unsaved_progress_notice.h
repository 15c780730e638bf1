#pragma once
// Tells the player on the toast line that this run's progress is not being saved: at every arrival on
// the home page while the store cannot write its file (a read-only or full disk), and at once when a
// save fails in the middle of the run. Lives on the application object's node.
#include "engine/core/component.h"

class UnsavedProgressNotice : public engine::Component {
public:
    static constexpr const char* kTextKey = "@30020";

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Show();
};
