#pragma once
// On the home page's sign-in button: will keep a red dot on it while a sign-in can be taken.
#include "engine/core/component.h"

class GameSceneSigninButton : public engine::Component {};
