#pragma once
// The ears of the game: while one is enabled the sources are heard, at the system's listener volume.
// Sound is not placed in space, so where the listener stands does not matter.
#include "engine/core/component.h"

namespace engine {

class AudioListener : public Component {
protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
