#pragma once
// The track and race referee on the race scene's node "MapRoot". It builds a level from its track file,
// keeps an endless road by moving the segments that fell behind to the front, wakes track elements one
// at a time as the player's racer comes near and removes them behind it, ranks the racers, measures the
// player's progress to the finish and reports the finish.
//
// A track file with any fault is refused whole: one error naming the file, the line and the entry, and
// nothing of it left under the map root.
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"

namespace engine {
class Node;
class Random;
}  // namespace engine
struct AITemplate;
class JsonLineIndex;
class MapElement;
class Motorcycle;

class GameWorldMap : public engine::Component {
public:
    static constexpr const char* kSegmentsNodeName = "MapSegments";
    static constexpr const char* kElementsNodeName = "MapElements";
    // The finish of a level without a finish line.
    static constexpr float kNoFinish = std::numeric_limits<float>::max();

    struct MapSegmentObject {
        float length = 0.f;
        engine::Weak<engine::Node> segmentObject;
    };

    // --- Settings ---
    float ActivateRange = 50.f;
    float DestroyRange = 25.f;
    int aiGenerateWidthSegments = 7;
    float aiGenerateWidth = 8.f;
    float aiGenerateGridHeight = 4.f;
    float aiGenerateOffsetZ = 4.f;
    float cycleMapViewDistance = 100.f;
    // The start grid's lane order is drawn from this; the game's generator when none.
    engine::Random* random = nullptr;

    // --- Events ---
    engine::Event<> onGameCompleted;
    engine::Event<Motorcycle*, Motorcycle*, int> onAIBeAttacked;

    // --- Outputs ---
    // The z where the last segment of the file ends.
    float mapLength = 0.f;
    // The player's z over the finish z; 1 at the finish.
    float gameProgress = 0.f;
    // The finish z.
    float length = kNoFinish;
    // The player's racer and the rivals, in rank order after each sort.
    const std::vector<Motorcycle*>& players() const { return mPlayers; }

    // Loads the text resource at the path and builds it; false (logged) when it is missing or refused.
    bool Serialize(const std::string& levelResPath, bool needShadowMap);
    bool Serialize(const char* levelResPath, bool needShadowMap) {
        return Serialize(std::string(levelResPath), needShadowMap);
    }
    // Builds a document; false (logged) when it is refused. Without its text, faults carry no line.
    bool Serialize(const nlohmann::json& jsonData, bool needShadowMap);

    // The level's rivals on the start grid, one row each; a row with no free lane skips its rival.
    void InitPlayers(const std::vector<AITemplate*>& aiList);
    // Racers register when they are set up and leave when they are destroyed.
    void AddPlayer(Motorcycle* player);
    void RemovePlayer(Motorcycle* player);
    void SortPlayerRank();
    void Play();
    void Stop();
    // The segments and elements now in the scene, as a track file (no shadow map).
    nlohmann::ordered_json ToJson();
    void OnAIBeAttacked(Motorcycle* sender, Motorcycle* aggressor, int combo);
    // Takes off the road what would pin a racer put down at the place: cars, obstacles and walkers
    // (woken or not) and the loose pieces of smashed cars, from a little behind it to well ahead, across
    // the road. A revive stands the new racer where the old one died, which is right behind the wreck.
    void ClearRoadAt(const engine::Vec3& place);

    // The child nodes the road and the elements go under, made on first use.
    engine::Node* mapSegmentsNode();
    engine::Node* mapElementsNode();

    bool isPlaying() const { return mIsPlaying; }
    Motorcycle* host() const { return mHost.get(); }
    const std::vector<engine::Weak<MapElement>>& mapElements() const { return mMapElements; }
    const std::vector<engine::Weak<MapElement>>& activateds() const { return mActivateds; }
    const std::vector<MapSegmentObject>& mapSegmentBuffer() const { return mMapSegmentBuffer; }
    float cycleMapFillLength() const { return mCycleMapFillLength; }

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    bool Load(const nlohmann::json& document, const JsonLineIndex* lines, std::string_view file,
              bool needShadowMap);
    // The player's z relative to the map root.
    float PlayerZ() const;
    engine::Node* ChildNode(const char* name);

    bool mIsPlaying = false;
    std::vector<engine::Weak<MapElement>> mMapElements;
    int mMapElementLength = 0;
    int mMapElementIndex = 0;
    std::vector<engine::Weak<MapElement>> mActivateds;
    std::vector<Motorcycle*> mPlayers;
    engine::Weak<Motorcycle> mHost;
    engine::Weak<engine::Node> mHostTrans;
    std::vector<MapSegmentObject> mMapSegmentBuffer;
    size_t mMapSegmentBufferIndex = 0;
    float mCycleMapFillLength = 0.f;
};
