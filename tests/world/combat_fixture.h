#pragma once
// Two racers on a packaged track with the real physics on the fixed step: an attacker of the player's
// group and a victim of the rivals' group, standing still (a racer attacks whether it drives or not),
// plus empty effects for the effect names combat shows, so a test can see where they went.
#include <string>
#include <vector>

#include "data/tables/weapon_template.h"
#include "world/driving_fixture.h"
#include "world/motorcycle.h"
#include "world/player.h"

namespace combattest {

using drivingtest::kStep;

struct Hit {
    Motorcycle* victim;
    Motorcycle* aggressor;
    int combo;
    double time;
};

class CombatTest : public drivingtest::DrivingTest {
public:
    Motorcycle* attacker = nullptr;
    Motorcycle* victim = nullptr;
    std::vector<Hit> hits;
    std::vector<double> attacks;

    void SetUp() override {
        drivingtest::DrivingTest::SetUp();
        for (const char* effect : {"shieldrotating", "shieldbroken", "SmokeDarkSoftTrail", "hit_blunt",
                                   "hit_bullet", "hit_slash", "hit_thunder"})
            content.Write(std::string("Effect/ITO/") + effect + ".prefab", "{}");
    }

    // The attacker at (ax, 0, az) with the weapon at level 1, the victim (bare of any weapon, so it
    // never strikes back) at (vx, 0, vz), both on the same vehicle; every hit and attack is recorded.
    void Pair(const std::string& weapon, float ax, float az, float vx, float vz,
              const std::string& vehicle = "1001") {
        ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
        attacker = AddRacer(vehicle, 1, ax, az);
        victim = AddRacer(vehicle, 1, vx, vz);
        ASSERT_NE(attacker, nullptr);
        ASSERT_NE(victim, nullptr);
        victim->groupID = 1;
        if (!weapon.empty()) attacker->player->SetWeapon(WeaponTemplate::Tem(weapon), 1);
        victim->onBeAttacked.Subscribe([this](Motorcycle* v, Motorcycle* a, int combo) {
            hits.push_back({v, a, combo, engine.time().time()});
        });
        attacker->onTriggerAttack.Subscribe([this] { attacks.push_back(engine.time().time()); });
    }

    void StartBoth() { Start(attacker); }

    // Steps until the victim has been hit n times in all (false after the seconds without).
    bool StepUntilHits(size_t n, double seconds = 5.0) {
        for (int i = 0; i < static_cast<int>(seconds / kStep) && hits.size() < n; ++i)
            Steps(1);
        return hits.size() >= n;
    }
};

}  // namespace combattest
