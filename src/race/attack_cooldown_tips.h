#pragma once
// The gun's cooldown ring over the racer. A stand-in until the race HUD widgets are built: it shows
// nothing.
class Motorcycle;

class AttackCooldownTips {
public:
    static AttackCooldownTips* Create() {
        static AttackCooldownTips standIn;
        return &standIn;
    }
    void Show(float cd, Motorcycle* racer) { (void)cd, (void)racer; }
};
