// Every level's packaged track loaded headless the way the race loads it, checked against the rules the
// race relies on (content/tables-src/RESOURCES.md: finish z, what the level's urgent missions and kind
// need, boss tracks) and summarised: segments, map length, finish z and elements per kind, compared with
// tests/golden/tracks.txt. MC_UPDATE_GOLDEN=1 rewrites the summary after a deliberate change.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/resources_manager.h"
#include "data/tables/ai_template.h"
#include "data/tables/config_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/urgent_task_template.h"
#include "engine/core/command_line.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/engine_components.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/resources/text_asset.h"
#include "support/engine_fixture.h"
#include "world/game_world_map.h"
#include "world/game_world_utils.h"
#include "world/map_element.h"
#include "world/map_element_slow_zone.h"
#include "world/motorcycle_ai.h"
#include "world/world_components.h"

namespace {

using Json = nlohmann::json;

// One row of the tracks table of RESOURCES.md.
struct TrackRow {
    // The fields keep the order of the table's cells and stay as text. A number is parsed where a
    // check needs it, so a boss row's finish cell is not read as a number.
    std::string track, level, theme, kind, finish, rivals, needs;
};

// Strips spaces and backticks from both ends, so a cell written as " `Tracks/a` " becomes
// Tracks/a. Other characters, tabs included, stay. A string of nothing but these two characters is
// emptied by the first loop, and the second then stops at once.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '`'))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '`'))
        ++i;
    return s.substr(i);
}

// Returns the rows keyed by level, the second cell. A file that cannot be opened gives an empty
// map, which the test below turns into a failure of its own. If two rows share a level, the later
// one wins.
std::map<std::string, TrackRow> ReadTrackTable(const std::string& file) {
    std::map<std::string, TrackRow> rows;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // A prefix test: rfind with position 0 can match at the start alone. It lets through the
        // rows of this one table and drops headings, separators and prose.
        if (line.rfind("| `Tracks/", 0) != 0) continue;
        std::vector<std::string> cells;
        // The leading bar is cut off first, otherwise the split would yield an empty first cell
        // and shift every column by one.
        std::stringstream s(line.substr(1));
        std::string cell;
        while (std::getline(s, cell, '|'))
            cells.push_back(Trim(cell));
        // Seven cells are read below, so a shorter row is dropped here. Its level then shows up as
        // having no row.
        if (cells.size() < 7) continue;
        rows[cells[1]] = {cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]};
    }
    return rows;
}

// Sets up an engine with the packaged content and both sets of component types, which must be
// registered before a map is built from its templates. The process-wide state is reset before and
// after, so that nothing leaks between this test and others in the same process.
class PackagedTracks : public testsupport::EngineTest {
protected:
    engine::Resources* resources = nullptr;
    engine::LogCapture log;

    void SetUp() override {
        engine::ResetProcess();
        // A fixed language keeps the result from depending on the machine the test runs on.
        ConfigManager::SetSystemLanguageProvider([] { return std::string("english"); });
        const auto roots = engine::Resources::FindContentRoots(engine::CommandLine{},
                                                               engine::Resources::SplitRoots(MC_CONTENT_DIR));
        resources = &engine.AddSubsystem<engine::Resources>(engine, roots);
        engine::RegisterEngineComponents(*resources);
        RegisterWorldComponents(*resources);
    }
    void TearDown() override { engine::ResetProcess(); }
};

TEST_F(PackagedTracks, EveryLevelsTrackLoadsMeetsTheRulesAndMatchesTheGoldenSummary) {
    const std::map<std::string, TrackRow> table =
        ReadTrackTable(std::string(MC_SOURCE_DIR) + "/content/tables-src/RESOURCES.md");
    ASSERT_FALSE(table.empty()) << "no tracks table in RESOURCES.md";
    // Called for its side effect, as the result is dropped. It comes before the level table, whose
    // rows point at urgent mission rows through urgentTaskList.
    UrgentTaskTemplate::Dic();
    const auto& levels = LevelTemplate::Dic();
    ASSERT_GT(levels.size(), 0u) << "no LevelTemplate rows packaged";

    // Problems are collected instead of asserted on the spot, so one run reports the faults of all
    // levels together.
    std::vector<std::string> faults;
    std::string summary;
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(engine);
    for (const LevelTemplate* level : LevelTemplate::Lis()) {
        const std::string file = level->resPath;
        // Builds "file: where: what", or "file: what" when the fault concerns the track as a
        // whole. It captures by reference and so is good for the current level's iteration only.
        auto fault = [&](const std::string& where, const std::string& what) {
            faults.push_back(file + (where.empty() ? "" : ": " + where) + ": " + what);
        };
        auto row = table.find(level->key);
        if (row == table.end()) {
            fault("", "level " + level->key + " has no row in RESOURCES.md");
            continue;
        }
        if (row->second.track != file)
            fault("", "RESOURCES.md names " + row->second.track + " for level " + level->key);

        // Cleared before the load, so that the records read below belong to this level and not to
        // an earlier one.
        log.Clear();
        engine::Node* root = engine.CreateNode("MapRoot");
        auto* map = root->AddComponent<GameWorldMap>();
        // On refusal the last log record serves as the reason. The root has to be destroyed on
        // this path too, or its remains would still be there when the next level is checked. A
        // refused level gets no summary line, so it shows in the golden comparison as well.
        if (!map->Serialize(file, true)) {
            fault("",
                  "refused: " + (log.records().empty() ? std::string("?") : log.records().back().message));
            engine.DestroyImmediate(root);
            continue;
        }
        // A load that succeeds must also be quiet: a warning logged on the way counts as a fault.
        for (const engine::LogRecord& r : log.records())
            if (r.level >= engine::LogLevel::Warning) fault("", "loading logged: " + r.message);
        // The same file is read again as plain JSON, so the built nodes can be compared with what
        // the entries say. Both sides are matched by index.
        std::shared_ptr<engine::TextAsset> text = ResourcesManager::Load<engine::TextAsset>(file);
        const Json doc = Json::parse(text->text());
        const Json& segments = doc["MapSegments"];
        const Json& entries = doc["MapElements"];

        // Road: contiguous, ascending, of the level's theme, each template as long as its entry says, and
        // well behind and ahead of the start.
        engine::Node* segmentNodes = root->Find(GameWorldMap::kSegmentsNodeName);
        const std::string folder = "Entities/Map/Segments/" + row->second.theme + "/";
        int total = 0;
        for (size_t i = 0; i < segments.size(); ++i) {
            const std::string at = "MapSegments[" + std::to_string(i) + "]";
            const int posZ = segments[i]["posZ"], length = segments[i]["length"];
            total += length;
            if (segments[i]["path"].get<std::string>().rfind(folder, 0) != 0)
                fault(at, "not a segment of " + folder);
            // For example, a segment at -100 with length 50 must be followed by one at -50; -49
            // would leave a gap and -51 an overlap.
            if (i > 0 && posZ != segments[i - 1]["posZ"].get<int>() + segments[i - 1]["length"].get<int>())
                fault(at, "does not start where the one before ends");
            engine::Node* node = segmentNodes->child(i);
            if (GameWorldUtils::CalcMapSegmentLength(node) != length)
                fault(at, "the template measures " +
                              std::to_string(GameWorldUtils::CalcMapSegmentLength(node)) +
                              ", the entry says " + std::to_string(length));
            std::vector<engine::Collider*> colliders;
            node->GetComponentsInChildren<engine::Collider>(colliders);
            // The flags gather over the segment's whole subtree, so the road, the wall and the
            // casters may sit on different children. One of each is enough.
            bool road = false, wall = false;
            for (engine::Collider* c : colliders) {
                road |= c->layer() == 10;
                wall |= c->layer() == 15;
            }
            std::vector<engine::MeshRenderer*> renderers;
            node->GetComponentsInChildren<engine::MeshRenderer>(renderers);
            bool casters = false;
            for (engine::MeshRenderer* r : renderers)
                casters |= r->node()->layer() == 21;
            if (!road || !wall || !casters)
                fault(at, "a segment needs road (10), walls (15) and shadow casters (21)");
        }
        // Start is z 0, so the first segment has to begin at -100 or lower.
        if (segments[0]["posZ"].get<int>() > -100)
            fault("MapSegments[0]", "less than 100 m of road behind the start");
        if (map->mapLength < 100.f) fault("MapSegments", "less than 100 m of road ahead of the start");

        // Elements: in ascending z; what each kind's template carries.
        std::map<MapElementType, int> kinds;
        // Rockets are counted apart from kinds because a rocket is a child node of a jumping
        // platform, not an element type of its own.
        int rockets = 0, hazards = 0;
        std::set<std::string> slowZones;
        // Plain pointers taken from the map's weak handles. They hold until the root is destroyed
        // at the end of this iteration.
        std::vector<MapElement*> elements;
        for (const auto& weak : map->mapElements())
            elements.push_back(weak.get());
        for (size_t i = 0; i < elements.size(); ++i) {
            const std::string at = "MapElements[" + std::to_string(i) + "]";
            MapElement* e = elements[i];
            const float z = e->transform().localPosition().z;
            // Equal z is accepted, so elements may stand side by side.
            if (i > 0 && z < elements[i - 1]->transform().localPosition().z)
                fault(at, "listed after a farther element");
            ++kinds[e->type()];
            if (e->ToJson()["path"] != entries[i]["path"])
                fault(at, "the template's root is not named like the template");
            const MapElementType t = e->type();
            // The whole condition is evaluated first and added as 0 or 1, so an element raises the
            // count by one at most.
            hazards += t == MapElementType::Vehicle || t == MapElementType::Walker ||
                       t == MapElementType::Obstacle || t == MapElementType::AirBlock;
            if (t == MapElementType::JumpingPlatform) {
                if (engine::Node* mount = e->node()->Find("weaponRocket")) {
                    ++rockets;
                    if (!mount->Find("warhead")) fault(at, "a rocket without \"warhead\"");
                }
            }
            // A set, so a wrong zone name used many times is reported once.
            if (t == MapElementType::SlowZone) slowZones.insert(e->node()->name());
            // The layer the element's root must be on; -1 means this kind has no such requirement
            // and the check below is skipped.
            const int want = t == MapElementType::Accelerator || t == MapElementType::JumpingPlatform ? 13
                             : t == MapElementType::SlowZone                                          ? 19
                             : t == MapElementType::Gem                                               ? 12
                             : t == MapElementType::AirBlock                                          ? 18
                                                                                                      : -1;
            // The collider must be on the root itself. One on a child node does not satisfy this
            // check.
            if (want >= 0 && (e->node()->layer() != want || !e->GetComponent<engine::Collider>()))
                fault(at, "needs a collider on layer " + std::to_string(want) + " on its root");
        }

        // Traffic keeps its lane: no gem or blocking volume ahead of a car within its brake box.
        for (size_t c = 0; c < elements.size(); ++c) {
            // Each car is tested against the gems and air blocks in front of it, at whatever
            // distance.
            if (elements[c]->type() != MapElementType::Vehicle) continue;
            const engine::Vec3 car = elements[c]->transform().position();
            engine::Vec3 heading = elements[c]->transform().forward();
            heading.y = 0;
            for (size_t i = 0; i < elements.size(); ++i) {
                const MapElementType t = elements[i]->type();
                if (t != MapElementType::Gem && t != MapElementType::AirBlock) continue;
                const engine::Vec3 d = elements[i]->transform().position() - car;
                // Splits the offset on the ground plane into distance along the heading and
                // distance to its side. With a car at the origin heading (1, 0, 0) and a gem at
                // (6, 0, 1), along is 6 and across is 1. The limit is 0.95 + 0.5 = 1.45, so the
                // gem is in the lane. An air block scaled to 3 in x would have a limit of 2.45.
                const float along = d.x * heading.x + d.z * heading.z;
                const float across = std::fabs(d.x * heading.z - d.z * heading.x);
                const float half =
                    t == MapElementType::Gem ? 0.5f : elements[i]->transform().localScale().x / 2.f;
                if (along > 0 && across < 0.95f + half)
                    fault("MapElements[" + std::to_string(i) + "]",
                          "in the lane of the car MapElements[" + std::to_string(c) + "]");
            }
        }

        // The rivals' grid stays free, triggers included.
        for (engine::Collider* c :
             physics.OverlapBox({0.f, 0.5f, 16.f}, {4.f, 0.45f, 14.f}, engine::Quat(1, 0, 0, 0),
                                engine::kDefaultQueryMask, engine::QueryTriggers::Include))
            fault("", "the start grid holds " + c->node()->name());

        // Finish and kind.
        const TrackRow& r = row->second;
        const bool boss = r.kind == "boss";
        if (boss) {
            if (kinds[MapElementType::Terminal]) fault("", "a boss track has no finish line");
            // The sum of the segment lengths is used here, which includes the road behind the
            // start.
            if (total < 600)
                fault("MapSegments", "a boss track needs 600 m of segments, has " + std::to_string(total));
        } else if (map->length != std::stof(r.finish) + 1.f) {
            // The loaded length is one more than the documented finish: a cell of 1200 expects
            // 1201. The comparison is exact.
            fault("", "the finish is at " + std::to_string(map->length) + ", RESOURCES.md says " + r.finish +
                          " + 1");
        }
        // Compared as text, so the cell must hold the bare number: "3" matches three rivals, "3
        // riders" does not.
        if (std::to_string(level->aiList.size()) != r.rivals)
            fault("", "RESOURCES.md gives " + r.rivals + " rivals, the level has " +
                          std::to_string(level->aiList.size()));

        // What the level's kind and urgent missions need.
        auto atLeast = [&](int have, int want, const std::string& what) {
            // Having exactly the wanted number passes.
            if (have < want)
                fault("", "needs at least " + std::to_string(want) + " " + what + ", has " +
                              std::to_string(have));
        };
        const std::string& needs = r.needs;
        std::smatch m;
        // Reads phrases such as "≥ 20 gems" into a number and a lower-case description, which runs
        // on over letters and spaces until another character, such as a comma, ends it.
        const std::regex count("≥ (\\d+) ([a-z ]+)");
        // One cell may hold several counts: "≥ 20 gems, ≥ 5 obstacles" gives two rounds.
        for (auto it = std::sregex_iterator(needs.begin(), needs.end(), count); it != std::sregex_iterator();
             ++it) {
            const int n = std::stoi((*it)[1]);
            const std::string what = (*it)[2];
            // Descriptions are matched by their beginning, so words after the known phrase do no
            // harm. An unknown one ends in the last branch as a fault, which keeps a new rule in
            // the table from being passed over silently.
            if (what.rfind("speed ribbons", 0) == 0)
                atLeast(kinds[MapElementType::Accelerator], n, what);
            else if (what.rfind("jumping platforms", 0) == 0)
                atLeast(kinds[MapElementType::JumpingPlatform], n, what);
            else if (what.rfind("rocket platforms", 0) == 0)
                atLeast(rockets, n, what);
            else if (what.rfind("obstacles", 0) == 0)
                atLeast(kinds[MapElementType::Obstacle], n, what);
            else if (what.rfind("gems", 0) == 0)
                atLeast(kinds[MapElementType::Gem], n, what);
            else if (what.rfind("m of segments", 0) == 0)
                atLeast(total, n, what);
            else
                fault("", "RESOURCES.md needs '" + what + "', which this test cannot check");
        }
        // Catches a count written without "≥", as in "2 rocket platforms", at the start of the
        // cell or after a comma. The "≥" form does not match here, so it is not checked twice.
        // More rockets than stated still pass.
        if (std::regex_search(needs, m, std::regex("(^|, )(\\d+) rocket platforms")))
            atLeast(rockets, std::stoi(m[2]), "rocket platforms");
        // The negative phrase has to be tested first, because it contains the word "traffic" and
        // would otherwise demand cars.
        if (needs.find("no traffic or walkers") != std::string::npos) {
            if (kinds[MapElementType::Vehicle] || kinds[MapElementType::Walker])
                fault("", "has traffic or walkers");
        } else if (needs.find("traffic") != std::string::npos) {
            atLeast(kinds[MapElementType::Vehicle], 1, "crossing cars");
        }
        // "no traffic or walkers" contains "walkers" too, hence the second condition.
        if (needs.find("walkers") != std::string::npos &&
            needs.find("no traffic or walkers") == std::string::npos)
            atLeast(kinds[MapElementType::Walker], 1, "walkers");
        // Finish lines and animated elements are accepted as well. The test on n matters because
        // looking up a missing kind above has inserted it with a count of 0.
        if (needs.find("ribbons and gems only") != std::string::npos)
            for (const auto& [t, n] : kinds)
                if (n && t != MapElementType::Accelerator && t != MapElementType::Gem &&
                    t != MapElementType::Terminal && t != MapElementType::Animated)
                    fault("", std::string("a tutorial track with ") + MapElementTypeName(t));
        if (needs.find("first jumping platforms") != std::string::npos)
            atLeast(kinds[MapElementType::JumpingPlatform], 1, "jumping platforms");
        if (needs.find("first rocket platform") != std::string::npos) atLeast(rockets, 1, "rocket platforms");
        if (needs.find("no rivals") != std::string::npos && !level->aiList.empty())
            fault("", "a gem run has rivals");
        // The name in brackets is the node name expected of the slow zones: "slow zones (sand)"
        // wants at least one zone and faults any zone not named sand.
        if (std::regex_search(needs, m, std::regex("slow zones \\(([a-z_]+)\\)"))) {
            atLeast(kinds[MapElementType::SlowZone], 1, "slow zones");
            for (const std::string& name : slowZones)
                if (name != m[1])
                    fault("", "slow zone " + name + " where RESOURCES.md says " + std::string(m[1]));
        }
        // Five hazards still pass, the sixth is a fault.
        if (needs.find("few hazards") != std::string::npos && hazards > 5)
            fault("", std::to_string(hazards) + " hazards on a boss track");
        // A mission's value is the number the player has to reach, so the track must offer at
        // least that many. Treasure counts rockets and beat counts rivals. Types without a case
        // ask nothing of the track here.
        for (const UrgentTaskTemplate* task : level->urgentTaskList) {
            const std::string what = "for urgent mission " + task->key;
            switch (task->type) {
                case UrgentTaskType::accelerate:
                    atLeast(kinds[MapElementType::Accelerator], task->value, "speed ribbons " + what);
                    break;
                case UrgentTaskType::gem:
                    atLeast(kinds[MapElementType::Gem], task->value, "gems " + what);
                    break;
                case UrgentTaskType::hitObstacle:
                    atLeast(kinds[MapElementType::Obstacle], task->value, "obstacles " + what);
                    break;
                case UrgentTaskType::jump:
                    atLeast(kinds[MapElementType::JumpingPlatform], task->value, "jumping platforms " + what);
                    break;
                case UrgentTaskType::treasure:
                    atLeast(rockets, task->value, "rocket platforms " + what);
                    break;
                case UrgentTaskType::beat:
                    atLeast(static_cast<int>(level->aiList.size()), task->value, "rivals " + what);
                    break;
                default:
                    break;
            }
        }

        // The wording and order of this line are what the golden file stores, so a change to
        // either changes the expected text for the levels.
        std::ostringstream line;
        line << file << ": level " << level->key << ", " << segments.size() << " segments, road "
             << segments[0]["posZ"].get<int>() << " to " << map->mapLength << ", finish ";
        if (map->length == GameWorldMap::kNoFinish)
            line << "none";
        else
            line << map->length;
        // The map iterates in the order of the enum, which keeps the text stable. Kinds with a
        // count of 0 are left out.
        for (const auto& [t, n] : kinds)
            if (n) line << ", " << MapElementTypeName(t) << " " << n;
        if (rockets) line << " (rocket " << rockets << ")";

        // The level's rivals on the start grid, in a lane order drawn from a generator seeded by the level.
        if (!level->aiList.empty()) {
            // The same level key gives the same seed, so the lanes repeat from run to run. The key
            // must be a number, since stoul throws on other text.
            engine::Random lanes(static_cast<uint64_t>(std::stoul(level->key)));
            // Borrowed for the placement below and cleared right after, because the generator dies
            // at the end of this block while the map lives on.
            map->random = &lanes;
            map->InitPlayers(level->aiList);
            map->random = nullptr;
            std::vector<MotorcycleAI*> rivals;
            // The cast keeps the AI riders and passes over any other racer.
            for (Motorcycle* racer : map->players())
                if (auto* rival = dynamic_cast<MotorcycleAI*>(racer)) rivals.push_back(rival);
            if (rivals.size() != level->aiList.size())
                fault("",
                      std::to_string(level->aiList.size() - rivals.size()) + " rivals found no free lane");
            line << ", rivals";
            char at[64];
            for (MotorcycleAI* rival : rivals) {
                const engine::Vec3 p = rival->transform().position();
                // Rounding x to two decimals and z to a whole number keeps tiny float differences
                // out of the golden text. A long key is cut to fit the buffer.
                std::snprintf(at, sizeof at, " %s (%.2f, %.0f)", rival->aiTemplate->key.c_str(), p.x, p.z);
                line << at;
            }
        }
        summary += line.str() + "\n";
        // Removed at once, so the next level's overlap query does not meet this track's colliders.
        engine.DestroyImmediate(root);
    }
    // An expectation, not an assertion, so the golden comparison below still runs when there are
    // faults. The list is put together only on failure.
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string all;
        for (const std::string& f : faults)
            all += "\n  " + f;
        return all;
    }();

    const std::string golden = std::string(MC_SOURCE_DIR) + "/tests/golden/tracks.txt";
    // The value must be exactly "1". Skipping leaves the test here, so a rewrite is not compared
    // with itself; faults found above still count. Binary mode keeps the line ends the same on
    // every platform.
    if (const char* update = std::getenv("MC_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary) << summary;
        GTEST_SKIP() << "rewrote " << golden;
    }
    // A missing golden file reads as empty text and so fails the comparison.
    std::ifstream in(golden, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(summary, expected.str()) << "the packaged tracks differ from " << golden
                                       << " (MC_UPDATE_GOLDEN=1 rewrites it after a deliberate change)";
}

}  // namespace
