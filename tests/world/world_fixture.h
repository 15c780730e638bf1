#pragma once
// A map root with a GameWorldMap over a small content folder of its own: a 40 m road segment, one
// template of each element kind, templates that lack what their kind needs, and a vehicle model for
// rivals. Tracks are written as text so that lines and number kinds are those of a real file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/resources_manager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/engine_components.h"
#include "engine/resources/resources.h"
#include "support/engine_fixture.h"
#include "support/installed_seams.h"
#include "support/temp_content.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"
#include "world/world_components.h"
#include "world/world_presentation.h"

namespace worldtest {

// A prefab root named like its file with one component of that type.
inline std::string ElementPrefab(const std::string& component, const std::string& extraComponents = "",
                                 const std::string& children = "[]") {
    return R"({"components": [{"type": ")" + component + R"("})" + extraComponents + R"(], "children": )" +
           children + "}";
}

class WorldTest : public testsupport::EngineTest {
public:
    // The world's effects, as main installs them (the result popups' presentation builds on it).
    testsupport::InstalledPresentation<WorldPresentation> installedPresentation;
    testsupport::TempContent content;
    engine::Resources* resources = nullptr;
    engine::LogCapture log;
    engine::Node* mapRoot = nullptr;
    GameWorldMap* map = nullptr;

    void SetUp() override {
        engine::ResetProcess();
        resources = &engine.AddSubsystem<engine::Resources>(
            engine, std::vector<std::filesystem::path>{content.root()});
        engine::RegisterEngineComponents(*resources);
        RegisterWorldComponents(*resources);
        WriteTemplates();
        mapRoot = engine.CreateNode("MapRoot");
        map = mapRoot->AddComponent<GameWorldMap>();
    }
    void TearDown() override { engine::ResetProcess(); }

    void WriteTemplates() {
        // The game's collision layers, which the racers' masks are named from.
        std::ifstream layers(std::filesystem::path(MC_SOURCE_DIR) / "content/Physics/Layers.json");
        content.Write("Physics/Layers.json", std::string(std::istreambuf_iterator<char>(layers), {}));
        content.Write("Entities/Map/Segments/test/straight40.prefab", R"({"children": [
            {"name": "road", "layer": 10, "transform": {"position": [0, -0.1, 20], "scale": [12, 0.2, 40]},
             "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"},
                            {"type": "BoxCollider", "size": [1, 1, 1]}]}]})");
        const std::string cube = R"(, {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"})";
        const std::string box = R"(, {"type": "BoxCollider", "size": [1, 1, 1]})";
        const std::string A = "Entities/MapElement/";
        content.Write(A + "Accelerator/ribbon.prefab", ElementPrefab("MapElementAccelerator", box));
        content.Write(A + "Accelerator/ramp.prefab", ElementPrefab("MapElementJumpingPlatform", box));
        content.Write(A + "Accelerator/ramp_rocket.prefab",
                      ElementPrefab("MapElementJumpingPlatform", box,
                                    R"([{"name": "weaponRocket", "children": [{"name": "warhead"}]}])"));
        content.Write(A + "Terminal/finish.prefab", ElementPrefab("MapElementTerminal", cube));
        content.Write(A + "Terminal/bare.prefab", ElementPrefab("MapElementTerminal"));
        content.Write(A + "Vehicle/car.prefab", ElementPrefab("MapElementVehicle", box));
        content.Write(A + "Walker/walker.prefab",
                      ElementPrefab("MapElementWalker", "",
                                    R"([{"name": "Bip001", "children": [{"name": "Bip001 Pelvis"}]}])"));
        content.Write(A + "AirBlock/block.prefab", ElementPrefab("MapElementAirBlock", box));
        content.Write(A + "AirBlock/hollow.prefab", ElementPrefab("MapElementAirBlock"));
        content.Write(A + "Treasure/gem.prefab",
                      ElementPrefab("MapElementGem", R"(, {"type": "SphereCollider", "radius": 0.3})"));
        content.Write(A + "Treasure/hollow.prefab", ElementPrefab("MapElementGem"));
        content.Write(A + "Obstacle/barrel.prefab", ElementPrefab("MapElementObstacle", box));
        content.Write(A + "SlowZone/mud.prefab", ElementPrefab("MapElementSlowZone", box));
        content.Write(A + "Animated/blimp.prefab",
                      ElementPrefab("MapElementAnimated", "", R"([{"name": "body", "active": false}])"));
        content.Write(A + "Animated/empty.prefab", ElementPrefab("MapElementAnimated"));
        content.Write(A + "Treasure/Treasure.prefab", R"({"children": [{"name": "box"}]})");
        content.Write(
            "Entities/Motorcycle/test_bike.prefab",
            R"({"components": [{"type": "BoxCollider", "size": [0.6, 1, 1.8], "center": [0, 0.5, 0]}]})");
        content.Write("Effect/RayLight/RayLight.prefab", R"({})");
    }

    // A track text with these segment and element entries, one entry a line.
    static std::string Track(const std::vector<std::string>& segments,
                             const std::vector<std::string>& elements, const std::string& extra = "") {
        std::string text = "{\n\"MapSegments\": [\n";
        for (size_t i = 0; i < segments.size(); ++i)
            text += segments[i] + (i + 1 < segments.size() ? ",\n" : "\n");
        text += "],\n\"MapElements\": [\n";
        for (size_t i = 0; i < elements.size(); ++i)
            text += elements[i] + (i + 1 < elements.size() ? ",\n" : "\n");
        text += "]" + extra + "\n}\n";
        return text;
    }
    static std::string Segment(int posZ, int length = 40) {
        return R"({"path": "Entities/Map/Segments/test/straight40", "posZ": )" + std::to_string(posZ) +
               R"(, "length": )" + std::to_string(length) + "}";
    }
    // An element with "px" 0.0 at that z, plus its other keys as written.
    static std::string Element(const std::string& kindAndName, const std::string& pz,
                               const std::string& more = "") {
        return R"({"path": "Entities/MapElement/)" + kindAndName + R"(", "px": 0.0, "pz": )" + pz + more +
               "}";
    }

    // Writes the text as a track file and loads it.
    bool Load(const std::string& text, const std::string& name = "Tracks/test") {
        content.Write(name + ".json", text);
        resources->UnloadAsset(engine::AssetKind::Text, name);
        return map->Serialize(name, true);
    }

    MotorcycleHost* AddHost(float z = 0.f) {
        engine::Node* n = mapRoot->CreateChild("host");
        n->transform().SetLocalPosition({0.f, 0.f, z});
        auto* host = n->AddComponent<MotorcycleHost>();
        host->Init(map);
        return host;
    }

    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const engine::LogRecord& r : log.records())
            if (r.level >= engine::LogLevel::Error) out.push_back(r.message);
        return out;
    }
};

}  // namespace worldtest
