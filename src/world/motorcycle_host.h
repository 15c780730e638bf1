#pragma once
// The player's racer. The map takes it as the racer that wakes the track and measures progress.
#include "world/motorcycle.h"

class MotorcycleHost : public Motorcycle {};
