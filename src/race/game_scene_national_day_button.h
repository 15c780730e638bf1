#pragma once
// On the exchange and challenge buttons: will show the holiday's last-day countdown and hide its
// button when the holiday is over.
#include "engine/core/component.h"

class GameSceneNationalDayButton : public engine::Component {};
