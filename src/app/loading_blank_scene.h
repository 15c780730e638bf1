#pragma once
// On a scene's object: frees the assets nothing holds any more when that scene starts.
#include "engine/core/component.h"

class LoadingBlankScene : public engine::Component {
protected:
    void Start() override;
};
