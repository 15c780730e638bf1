#pragma once
// The vehicle garage scene. Only what the race needs of it so far: the scene's name and the item it
// opens on, set before the switch.
class ShopDataMotorcycle;

class MotorcycleScene {
public:
    static constexpr const char* kSceneName = "MotorcycleScene";
    static inline ShopDataMotorcycle* selected = nullptr;
};
