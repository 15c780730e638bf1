#pragma once
// On the exchange and challenge buttons: the holiday's countdown in its last day, and the button hidden
// once the holiday is over. With the holiday always on and far from its end it only empties the text.
#include "engine/core/component.h"
#include "ui/bound.h"

namespace engine {
class Text;
}

class GameSceneNationalDayButton : public engine::Component {
public:
    static constexpr int64_t kLastDaySeconds = 86399;

    Bound<engine::Text> countdownText{this, "countdownText"};

    void OnTickBySecond();

protected:
    void Awake() override;
};
