#pragma once
// Short tracks of packaged element templates with real racers on the fixed step: a straight of wide
// road (walls 20 out on either side, so that nothing but what a test places stands in an element's way,
// while the racers still find their bounds) from z -40 to 400, and the elements a test lists.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "world/driving_fixture.h"
#include "world/map_element.h"

namespace hazardtest {

class HazardTest : public drivingtest::DrivingTest {
public:
    static constexpr const char* kOpenRoad = "Entities/Map/Segments/test/wide40";

    void SetUp() override {
        DrivingTest::SetUp();
        content.Write(std::string(kOpenRoad) + ".prefab", R"({"children": [
            {"name": "road", "layer": 10, "transform": {"position": [0, -0.1, 20], "scale": [40, 0.2, 40]},
             "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
            {"name": "wall_left", "layer": 15, "transform": {"position": [-20.25, 0.5, 20], "scale": [0.5, 1, 40]},
             "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
            {"name": "wall_right", "layer": 15, "transform": {"position": [20.25, 0.5, 20], "scale": [0.5, 1, 40]},
             "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}]})");
    }

    // An element entry: the template's path under "Entities/MapElement/" and its keys as written.
    static std::string Element(const std::string& kindAndName, const std::string& keys) {
        return R"({"path": "Entities/MapElement/)" + kindAndName + R"(", )" + keys + "}";
    }

    // Loads a fresh map of open road with these elements.
    bool LoadElements(const std::vector<std::string>& elements, const std::string& segment = kOpenRoad) {
        std::string text = R"({"MapSegments": [)";
        for (int z = -40; z < 400; z += 40)
            text += std::string(z > -40 ? ", " : "") + R"({"path": ")" + segment + R"(", "posZ": )" +
                    std::to_string(z) + R"(, "length": 40})";
        text += R"(], "MapElements": [)";
        for (size_t i = 0; i < elements.size(); ++i)
            text += (i ? ", " : "") + elements[i];
        text += "]}";
        if (mapRoot) engine.DestroyImmediate(mapRoot);
        mapRoot = engine.CreateNode("MapRoot");
        map = mapRoot->AddComponent<GameWorldMap>();
        return map->Serialize(nlohmann::json::parse(text), false);
    }

    template <class T>
    T* ElementAt(size_t i) const {
        const auto& all = map->mapElements();
        return i < all.size() ? dynamic_cast<T*>(all[i].get()) : nullptr;
    }

    // The player's racer parked at (x, 0, z) and the map playing: elements within reach wake, one a
    // frame.
    MotorcycleHost* ParkHost(float x, float z) {
        MotorcycleHost* host = AddRacer("1001", 1, x, z);
        if (!host) return nullptr;
        map->Play();
        Steps(3);
        return host;
    }

    // A free box of its own body (no gravity) on a layer, at p with velocity v.
    engine::Rigidbody* Body(int layer, const engine::Vec3& p, const engine::Vec3& v, float mass = 100.f,
                            const engine::Vec3& size = engine::Vec3(1.f)) {
        engine::Node* n = engine.CreateNode("body");
        n->SetLayer(layer);
        n->transform().SetPosition(p);
        n->AddComponent<engine::BoxCollider>()->SetSize(size);
        auto* body = n->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
        body->SetMass(mass);
        body->SetVelocity(v);
        return body;
    }
    // A still box with no body, on the default layer.
    engine::Node* Block(const engine::Vec3& p, const engine::Vec3& size) {
        engine::Node* n = engine.CreateNode("block");
        n->transform().SetPosition(p);
        n->AddComponent<engine::BoxCollider>()->SetSize(size);
        return n;
    }

    // A packaged template's text with some of its first component's fields changed, written under
    // another name in the test's own content.
    void WriteVariant(const std::string& packaged, const std::string& variant, const nlohmann::json& fields) {
        std::ifstream in(std::string(MC_SOURCE_DIR) + "/content/" + packaged + ".prefab");
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << packaged;
        for (const auto& [key, value] : fields.items())
            doc["components"][0][key] = value;
        content.Write(variant + ".prefab", doc.dump());
    }
};

}  // namespace hazardtest
