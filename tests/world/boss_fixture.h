#pragma once
// Bosses on the packaged track with the real physics on the fixed step: one small model per kind with
// the nodes its kind looks for, rows made by the test, empty effects for every name a boss plays (so a
// test can count them), and the player's racer standing on the road as the target.
#include <string>
#include <vector>

#include "data/tables/boss_attribute_template.h"
#include "data/tables/boss_template.h"
#include "engine/core/scene.h"
#include "ui/sample_sound2d.h"
#include "ui/sound2d.h"
#include "world/boss.h"
#include "world/driving_fixture.h"

namespace bosstest {

using drivingtest::kStep;

class BossTest : public drivingtest::DrivingTest {
public:
    BossTemplate row;
    std::vector<BossAttributeTemplate> stages;

    void SetUp() override {
        drivingtest::DrivingTest::SetUp();
        const std::string mesh = R"({"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"})";
        const std::string target = R"({"name": "attackTarget", "transform": {"position": [0, 1, 0]}})";
        content.Write("Entities/Boss/test_beast.prefab", R"({"children": [)" + target + R"(,
            {"name": "root", "components": [)" + mesh + R"(], "children": [
              {"name": "neck", "children": [{"name": "LookAt", "transform": {"position": [0, 1, 1]}}]},
              {"name": "tail", "components": [)" + mesh + R"(]}]}]})");
        content.Write("Entities/Boss/test_car.prefab", R"({"children": [)" + target + R"(,
            {"name": "body", "components": [)" + mesh + R"(], "children": [
              {"name": "turret", "children": [{"name": "cannon", "transform": {"position": [0, 1, 0]}}]}]},
            {"name": "wheel", "components": [)" + mesh + R"(]}]})");
        content.Write("Entities/Boss/test_copter.prefab", R"({"children": [)" + target + R"(,
            {"name": "body", "components": [)" + mesh + R"(], "children": [{"name": "cannon"}]}]})");
        content.Write("Entities/Boss/rocket.prefab", R"({"layer": 16, "components": [
            {"type": "BoxCollider", "size": [3, 1.6, 1], "isTrigger": true}],
            "children": [{"name": "weaponRocket", "components": [{"type": "Rocket"}],
                          "children": [{"name": "warhead"}]}]})");
        for (const char* effect : {"daoju", "baozha", "baozha02", "trail", "boss03_fire", "grenade01",
                                   "grenade", "saoshedandao", "saoshedibiao", "hit", "rage_a", "rage_b"})
            content.Write(std::string("Effect/ITO/") + effect + ".prefab", "{}");
        content.Write("Effect/Weapon/weapon11.prefab", "{}");
    }

    // The row of that kind with n stages; every stage is the first stage's copy until changed.
    void Row(BossType type, int maxHP, size_t n, const BossAttributeTemplate& stage) {
        static const char* const kModels[] = {"Entities/Boss/test_beast", "Entities/Boss/test_car",
                                              "Entities/Boss/test_copter"};
        row = BossTemplate{};
        row.key = "test";
        row.type = type;
        row.modelPath = kModels[static_cast<int>(type)];
        row.halfRoadWidth = 3.f;
        row.maxHP = maxHP;
        stages.assign(n, stage);
        for (size_t i = 0; i < n; ++i)
            stages[i].key = "stage" + std::to_string(i);
        row.attributeList.clear();
        for (BossAttributeTemplate& s : stages)
            row.attributeList.push_back(&s);
        row.attribute = row.attributeList.front();
    }

    // A stage that throws no rockets and attacks rarely, for tests of something else.
    static BossAttributeTemplate Calm() {
        BossAttributeTemplate s;
        s.ATK = 1;
        s.attackCD = 1000.f;
        s.attackMinComb = 1;
        s.attackMaxComb = 1;
        s.attackCombInterval = 0.1f;
        s.generateRocketInterval = 100000.f;
        s.keepDistance = 30.f;
        return s;
    }

    // Root nodes of the scene with that name.
    std::vector<engine::Node*> Roots(const std::string& name) {
        std::vector<engine::Node*> out;
        engine::Scene* scene = engine.scenes().activeScene();
        for (size_t i = 0; scene && i < scene->rootCount(); ++i)
            if (engine::Node* n = scene->root(i); n->name() == name && !n->isBeingDestroyed())
                out.push_back(n);
        return out;
    }
};

}  // namespace bosstest
