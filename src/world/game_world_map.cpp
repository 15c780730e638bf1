/*
 * Builds a level from its track document and runs it while the racers ride. Both Serialize
 * overloads end in Load, which creates the nodes first and replaces the map's members only when
 * nothing can be refused any more. During play LateUpdate measures progress by the host racer's z
 * and uses it to destroy passed elements, wake coming ones, raise the finish and move road
 * segments ahead. AddPlayer and RemovePlayer keep the racer list that ranking, Play and Stop walk.
 * Waking follows file order, which is why ToJson writes elements sorted by z.
 */
#include "world/game_world_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/resources_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/resources/json_values.h"
#include "engine/resources/resources.h"
#include "engine/resources/text_asset.h"
#include "engine/resources/texture.h"
#include "ui/zp_utils.h"
#include "world/game_world_utils.h"
#include "world/json_line_index.h"
#include "world/map_element.h"
#include "world/motorcycle.h"
#include "world/motorcycle_ai.h"
#include "world/track_file_format.h"

namespace {

using Json = nlohmann::json;

// Truncates toward zero without the undefined behaviour of a float past int's range.
int TruncateToInt(float value) {
    // NaN has to be caught here, since clamp would let it through to the cast.
    if (!std::isfinite(value)) return 0;
    double t = std::trunc(static_cast<double>(value));
    // The limits are compared as doubles because a float cannot hold 2147483647: it rounds up to
    // 2147483648, which is already past int's range.
    t = std::clamp(t, static_cast<double>(std::numeric_limits<int>::min()),
                   static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(t);
}

}  // namespace

bool GameWorldMap::Serialize(const std::string& levelResPath, bool needShadowMap) {
    std::shared_ptr<engine::TextAsset> text = ResourcesManager::Load<engine::TextAsset>(levelResPath);
    if (!text) {
        LOG_ERROR("world") << "track file '" << levelResPath << "' is not packaged; nothing was built";
        return false;
    }
    const std::string& source = text->text();
    Json document;
    std::string error;
    if (!engine::json::Parse(source, document, error) && error.find("number overflow") != std::string::npos) {
        // A number past a double (1e999): the entry it stands for says more than its column.
        const JsonLineIndex index(source);
        // strtod returns infinity for such a number, so the first entry that is not finite
        // supplies the line and path. If none is found, the parser's own message stays.
        for (const auto& [path, entry] : index.entries())
            if (!entry.number.empty() && !std::isfinite(std::strtod(entry.number.c_str(), nullptr))) {
                error = "line " + std::to_string(entry.line) + ": " + path +
                        ": a finite number is required, found " + entry.number;
                break;
            }
    }
    if (!error.empty()) {
        LOG_ERROR("world") << "track file '" << levelResPath << "': " << error << "; nothing was built";
        return false;
    }
    JsonLineIndex lines(source);
    return Load(document, &lines, levelResPath, needShadowMap);
}

// Without source text there is no line index, so faults are reported by path alone.
bool GameWorldMap::Serialize(const Json& jsonData, bool needShadowMap) {
    return Load(jsonData, nullptr, "(document)", needShadowMap);
}

bool GameWorldMap::Load(const Json& document, const JsonLineIndex* lines, std::string_view file,
                        bool needShadowMap) {
    engine::Resources* resources = engine::Resources::Of(engine());
    if (!resources) {
        LOG_ERROR("world") << "track file '" << file << "': no packaged resources to build it from";
        return false;
    }

    // Holds the nodes made by this call, so that a refusal removes those and leaves earlier
    // content alone. The two flags below do the same for the container nodes, which go only if
    // this call created them.
    std::vector<engine::Node*> built;
    const bool hadSegmentsNode = node()->Find(kSegmentsNodeName) != nullptr;
    const bool hadElementsNode = node()->Find(kElementsNodeName) != nullptr;
    // Undoes the partial build, newest node first, and returns false so that callers can write
    // return refuse(...). The log prefix grows with what is known: line and path, path only, or
    // neither.
    auto refuse = [&](const track::Fault& fault) {
        for (auto it = built.rbegin(); it != built.rend(); ++it)
            engine().DestroyImmediate(*it);
        if (!hadSegmentsNode)
            if (engine::Node* n = node()->Find(kSegmentsNodeName)) engine().DestroyImmediate(n);
        if (!hadElementsNode)
            if (engine::Node* n = node()->Find(kElementsNodeName)) engine().DestroyImmediate(n);
        std::string where;
        if (int line = lines ? lines->LineOf(fault.path) : 0) where += "line " + std::to_string(line) + ": ";
        if (!fault.path.empty()) where += fault.path + ": ";
        LOG_ERROR("world") << "track file '" << file << "': " << where << fault.what << "; nothing was built";
        return false;
    };
    // A path that names nothing is refused before it is instantiated, so the refusal is the only line.
    auto instantiate = [&](const std::string& path, engine::Node* parent, const std::string& entry,
                           track::Fault& fault) -> engine::Node* {
        engine::Node* made = resources->Resolve(path, engine::AssetKind::Prefab)
                                 ? resources->Instantiate(path, parent)
                                 : nullptr;
        if (!made)
            fault = {entry + ".path", "'" + path + "' names no template"};
        else
            built.push_back(made);
        return made;
    };

    track::Fault fault;
    // The reads below lean on this check: operator[] on a const document is undefined for a
    // missing key, and back() further down needs at least one segment.
    if (!track::CheckDocument(document, lines, fault)) return refuse(fault);

    std::vector<MapSegmentObject> segments;
    const Json& segmentEntries = document["MapSegments"];
    engine::Node* segmentsNode = mapSegmentsNode();
    for (size_t i = 0; i < segmentEntries.size(); ++i) {
        const Json& entry = segmentEntries[i];
        const std::string at = "MapSegments[" + std::to_string(i) + "]";
        engine::Node* segment = instantiate(entry["path"].get<std::string>(), segmentsNode, at, fault);
        if (!segment) return refuse(fault);
        segment->transform().SetLocalPosition({0.f, 0.f, static_cast<float>(track::Integer(entry, "posZ"))});
        segments.push_back({static_cast<float>(track::Integer(entry, "length")), segment});
    }

    std::vector<engine::Weak<MapElement>> elements;
    float finish = kNoFinish;
    const Json& elementEntries = document["MapElements"];
    // A track without elements gets no container node; the null parent is never used because the
    // loop does not run.
    engine::Node* elementsNode = elementEntries.empty() ? nullptr : mapElementsNode();
    for (size_t i = 0; i < elementEntries.size(); ++i) {
        const Json& entry = elementEntries[i];
        const std::string at = "MapElements[" + std::to_string(i) + "]";
        const std::string path = entry["path"].get<std::string>();
        engine::Node* instance = instantiate(path, elementsNode, at, fault);
        if (!instance) return refuse(fault);
        MapElement* element = instance->GetComponent<MapElement>();
        if (!element) return refuse({at + ".path", "the template '" + path + "' carries no track element"});
        if (std::string lack = element->TemplateFault(); !lack.empty())
            return refuse({at + ".path", "the template '" + path + "': " + lack});
        // Which keys an entry needs depends on the element type, and that is known only once the
        // template has been instantiated. The check must still come before Serialize reads the
        // entry.
        for (const track::Key& key : track::ElementKeys(element->type()))
            if (!track::CheckKey(entry, at, key, lines, fault)) return refuse(fault);
        element->Serialize(entry);
        // The nearest terminal wins: with terminals at z 900 and 1200 the finish is 901. Without
        // one it stays at kNoFinish.
        if (element->type() == MapElementType::Terminal)
            finish = std::min(finish, instance->transform().position().z + 1.f);
        elements.push_back(element);
    }

    // Built: the file is taken.
    const Json& last = segmentEntries.back();
    // From here on nothing is refused, so the members can change together. The indices return to 0
    // along with the lists they point into.
    mMapSegmentBuffer = std::move(segments);
    mMapSegmentBufferIndex = 0;
    // The end of the last segment in the file: posZ 400 and length 100 give 500. The same value is
    // where the first recycled segment will be placed, so the last entry has to be the farthest
    // one.
    mapLength =
        static_cast<float>(track::Integer(last, "posZ")) + static_cast<float>(track::Integer(last, "length"));
    mCycleMapFillLength = mapLength;
    mMapElements = std::move(elements);
    mMapElementLength = static_cast<int>(mMapElements.size());
    mMapElementIndex = 0;
    mActivateds.clear();
    length = finish;
    gameProgress = 0.f;

    auto shadow = document.find("ShadowMap");
    if (needShadowMap && shadow != document.end()) {
        const std::string path = (*shadow)["path"].get<std::string>();
        std::shared_ptr<engine::Texture> texture = ResourcesManager::Load<engine::Texture>(path);
        if (!texture)
            LOG_WARN("world") << "track file '" << file << "': the shadow map '" << path
                              << "' is not packaged";
        // Also reached when the texture failed to load: the warning does not fail the build, and a
        // null texture is passed on.
        GameWorldUtils::SetShadowMap(std::move(texture), track::Real(*shadow, "width"),
                                     track::Real(*shadow, "height"), track::Real(*shadow, "offset"));
    }
    return true;
}

engine::Node* GameWorldMap::ChildNode(const char* name) {
    // Reuses an existing child, so repeated calls share one container under the same name.
    if (engine::Node* child = node()->Find(name)) return child;
    return node()->CreateChild(name);
}

engine::Node* GameWorldMap::mapSegmentsNode() {
    return ChildNode(kSegmentsNodeName);
}

engine::Node* GameWorldMap::mapElementsNode() {
    return ChildNode(kElementsNodeName);
}

float GameWorldMap::PlayerZ() const {
    engine::Node* host = mHostTrans.get();
    // Measured in the map's own space, so it compares directly with the local z of elements and
    // segments. Without a host it is 0.
    return host ? transform().InverseTransformPoint(host->transform().position()).z : 0.f;
}

void GameWorldMap::ClearRoadAt(const engine::Vec3& place) {
    // Behind: a wreck the racer ran into lies partly under it; ahead: far enough that what it meets
    // next is the track's own, with room to steer round it.
    constexpr float kBehind = 2.f, kAhead = 12.f, kHalfWidth = 10.f, kHalfHeight = 3.f;
    const auto mask = static_cast<engine::LayerMask>(ZPUtils::NameToLayer({"Vehicle", "Walker", "Obstacle"}));
    // For a place at z 100 the centre is 105 and the half depth 7, so the box covers 98 to 112. In
    // height it runs from 0.5 below the place to 5.5 above it.
    const engine::Vec3 center(place.x, place.y + kHalfHeight - 0.5f, place.z + (kAhead - kBehind) / 2.f);
    const engine::Vec3 half(kHalfWidth, kHalfHeight, (kAhead + kBehind) / 2.f);
    std::vector<engine::Node*> doomed;
    for (engine::Collider* collider : engine::PhysicsWorld::Of(engine()).OverlapBox(
             center, half, engine::Quat(1, 0, 0, 0), mask, engine::QueryTriggers::Include)) {
        engine::Node* owner = nullptr;
        if (auto* element = collider->node()->GetComponentInParent<MapElement>())
            owner = element->node();
        else if (engine::Rigidbody* body = collider->attachedRigidbody())
            owner = body->node();  // a piece broken off a car
        // One object can own several colliders, so each owner is listed once. Colliders with
        // neither a track element nor a rigidbody have no owner and stay.
        if (owner && !owner->isBeingDestroyed() &&
            std::find(doomed.begin(), doomed.end(), owner) == doomed.end())
            doomed.push_back(owner);
    }
    // Destruction waits until the query results have been walked, as owners are looked up through
    // the colliders' nodes.
    for (engine::Node* n : doomed) {
        LOG_INFO("world") << "GameWorldMap: '" << n->name() << "' cleared off the road at z " << place.z;
        engine().Destroy(n);
    }
}

void GameWorldMap::LateUpdate() {
    // Without a host there is no progress to measure, so waking, removal, ranking and recycling
    // all pause.
    if (!mIsPlaying || !mHost || !mHostTrans) return;
    const float p = PlayerZ();

    // Removal: one element a frame at most, from the front of the woken list.
    for (auto it = mActivateds.begin(); it != mActivateds.end(); ++it) {
        MapElement* element = it->get();
        // An element already gone takes up this frame's removal too. Leaving the loop right after
        // erase matters, since erase invalidates the iterator.
        if (!element || element->isBeingDestroyed() || element->node()->isBeingDestroyed()) {
            mActivateds.erase(it);
            break;
        }
        if (p - element->refz() > DestroyRange) {
            engine().Destroy(element->node());
            mActivateds.erase(it);
            break;
        }
    }

    // Waking: the next element of the file, never one past it; one a frame at most.
    while (mMapElementIndex < mMapElementLength) {
        MapElement* next = mMapElements[static_cast<size_t>(mMapElementIndex)].get();
        // An element destroyed before its turn is passed over without using up the frame's one
        // waking.
        if (!next) {
            ++mMapElementIndex;
            continue;
        }
        // The first element out of range ends the search, so the list must be ordered by z: an
        // entry at 300 placed before one at 100 would hold the nearer one back.
        if (next->transform().localPosition().z - p < ActivateRange) {
            next->Enter();
            mActivateds.push_back(next);
            ++mMapElementIndex;
        }
        break;
    }

    // Ranks are settled before the finish is raised, so its listeners see this frame's order.
    SortPlayerRank();

    gameProgress = p / length;
    // Raised on each frame past the finish for as long as the map plays and has listeners.
    // Progress is held at 1 only in that case; with no listener it may go above 1.
    if (gameProgress > 1.f && !onGameCompleted.empty()) {
        gameProgress = 1.f;
        onGameCompleted.Raise();
    }

    // Recycling: the segments of the file come round again, in file order.
    if (mMapSegmentBuffer.empty()) return;
    // With the road filled to 500, a view distance of 200 and the host at 310, the need is 510:
    // the next segment moves to 500, and a length of 100 extends the fill to 600. Several segments
    // may move in one frame after a jump.
    while (mCycleMapFillLength < p + cycleMapViewDistance) {
        MapSegmentObject& segment = mMapSegmentBuffer[mMapSegmentBufferIndex % mMapSegmentBuffer.size()];
        // A segment whose node is gone still advances the fill by its length, so the ones after it
        // keep their spacing.
        if (engine::Node* n = segment.segmentObject.get())
            n->transform().SetLocalPosition({0.f, 0.f, mCycleMapFillLength});
        const float before = mCycleMapFillLength;
        mCycleMapFillLength += segment.length;
        ++mMapSegmentBufferIndex;
        // So far out that a segment's length no longer moves the end: stop rather than spin.
        if (mCycleMapFillLength == before) break;
    }
}

void GameWorldMap::SortPlayerRank() {
    // The racer farthest along comes first, so rank 0 is the leader.
    std::sort(mPlayers.begin(), mPlayers.end(), [](Motorcycle* a, Motorcycle* b) {
        return a->transform().position().z > b->transform().position().z;
    });
    for (size_t i = 0; i < mPlayers.size(); ++i)
        mPlayers[i]->rank = static_cast<int>(i);
}

void GameWorldMap::AddPlayer(Motorcycle* player) {
    if (!player) return;
    // A second registration would also subscribe the attack handler twice and relay each attack
    // twice.
    if (std::find(mPlayers.begin(), mPlayers.end(), player) != mPlayers.end()) {
        LOG_WARN("world") << "racer " << player->name() << " registered twice; kept once";
        return;
    }
    // Racers may register in either order: a rival added first takes whatever host there is,
    // possibly null, and the branch below hands it the host once that one arrives.
    if (auto* rival = dynamic_cast<MotorcycleAI*>(player)) {
        rival->host = mHost.get();
        rival->onBeAttacked.Subscribe([this](Motorcycle* sender, Motorcycle* aggressor,
                                             int combo) { OnAIBeAttacked(sender, aggressor, combo); },
                                      this);
    } else {
        mHost = player;
        mHostTrans = player->node();
        for (Motorcycle* other : mPlayers)
            if (auto* rival = dynamic_cast<MotorcycleAI*>(other)) rival->host = player;
    }
    mPlayers.push_back(player);
}

void GameWorldMap::RemovePlayer(Motorcycle* player) {
    if (!player) return;
    if (mHost.Is(player)) {
        mHost.reset();
        mHostTrans.reset();
    }
    // The handler captured this map, so the subscription ends when the racer leaves the list.
    if (auto* rival = dynamic_cast<MotorcycleAI*>(player)) rival->onBeAttacked.UnsubscribeOwner(this);
    mPlayers.erase(std::remove(mPlayers.begin(), mPlayers.end(), player), mPlayers.end());
}

void GameWorldMap::OnAIBeAttacked(Motorcycle* sender, Motorcycle* aggressor, int combo) {
    if (!onAIBeAttacked.empty()) onAIBeAttacked.Raise(sender, aggressor, combo);
}

void GameWorldMap::Play() {
    mIsPlaying = true;
    // A racer's Play may register or unregister others; walk a copy.
    std::vector<Motorcycle*> racers = mPlayers;
    // Looks each racer up again before the call, so one unregistered by an earlier racer's Play is
    // skipped. One registered meanwhile is not started by this loop.
    for (Motorcycle* racer : racers)
        if (std::find(mPlayers.begin(), mPlayers.end(), racer) != mPlayers.end()) racer->Play();
}

void GameWorldMap::Stop() {
    // Cleared before the racers stop, so LateUpdate already treats the map as halted.
    mIsPlaying = false;
    std::vector<Motorcycle*> racers = mPlayers;
    for (Motorcycle* racer : racers)
        if (std::find(mPlayers.begin(), mPlayers.end(), racer) != mPlayers.end()) racer->Stop();
}

// Places one rival per template, each in its own row, trying the lanes in random order until a
// free one turns up.
void GameWorldMap::InitPlayers(const std::vector<AITemplate*>& aiList) {
    const int lanes = std::max(1, aiGenerateWidthSegments);
    const float w = aiGenerateWidth / static_cast<float>(lanes);
    const engine::Vec3 half(w / 2.f, 0.45f, aiGenerateGridHeight / 2.f);
    engine::Random& rng = random ? *random : engine::GlobalRandom();
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(engine());
    float rowZ = aiGenerateOffsetZ;
    for (AITemplate* row : aiList) {
        std::vector<int> order;
        // Shuffles by inserting each lane at a random place among those before it. At step i the
        // list holds i entries, so i is the last valid position and Range must exclude its upper
        // bound.
        for (int i = 0; i < lanes; ++i)
            order.insert(order.begin() + rng.Range(0, i + 1), i);
        for (int k : order) {
            // Centres the lanes on x 0: a width of 9 in 3 lanes gives w 3 and places at -3, 0 and
            // 3.
            const float x = (w - aiGenerateWidth) / 2.f + w * static_cast<float>(k);
            // With a half height of 0.45 the test box spans 0.05 to 0.95 above the map's ground,
            // so a road surface at 0 does not count as an obstacle.
            const engine::Vec3 centre = transform().TransformPoint({x, 0.5f, rowZ});
            if (!physics
                     .OverlapBox(centre, half, engine::Quat(1, 0, 0, 0), engine::kDefaultQueryMask,
                                 engine::QueryTriggers::Default, 1)
                     .empty())
                continue;
            if (MotorcycleAI* rival = MotorcycleAI::Create(this, row))
                rival->transform().SetPosition(transform().TransformPoint({x, 0.f, rowZ}));
            break;
        }
        // The row advances even when its lanes were all taken or no rival could be created, so
        // later templates keep their distance.
        rowZ += aiGenerateGridHeight;
    }
}

// Writes the live scene back in the form Load reads. An ordered document keeps the keys in the
// order they are added, and a missing container leaves its array empty.
nlohmann::ordered_json GameWorldMap::ToJson() {
    nlohmann::ordered_json out;
    out["MapSegments"] = nlohmann::ordered_json::array();
    out["MapElements"] = nlohmann::ordered_json::array();
    if (engine::Node* segments = node()->Find(kSegmentsNodeName))
        for (size_t i = 0; i < segments->childCount(); ++i) {
            engine::Node* segment = segments->child(i);
            nlohmann::ordered_json entry;
            entry["path"] = segment->name();
            entry["posZ"] = TruncateToInt(segment->transform().localPosition().z);
            entry["length"] = GameWorldUtils::CalcMapSegmentLength(segment);
            out["MapSegments"].push_back(std::move(entry));
        }
    if (engine::Node* elementsNode = node()->Find(kElementsNodeName)) {
        std::vector<MapElement*> elements;
        elementsNode->GetComponentsInChildren<MapElement>(elements);
        // Sorting by z gives the order that waking depends on. Ties go by x, then y, and a stable
        // sort keeps full ties in the order they were found, so repeated exports of an unchanged
        // scene agree.
        std::stable_sort(elements.begin(), elements.end(), [](MapElement* a, MapElement* b) {
            const engine::Vec3& pa = a->transform().localPosition();
            const engine::Vec3& pb = b->transform().localPosition();
            if (pa.z != pb.z) return pa.z < pb.z;
            if (pa.x != pb.x) return pa.x < pb.x;
            return pa.y < pb.y;
        });
        // Disabled elements are left out of the document.
        for (MapElement* element : elements)
            if (element->enabled()) out["MapElements"].push_back(element->ToJson());
    }
    return out;
}

void GameWorldMap::OnDestroy() {
    // The subscriptions hold a plain pointer to this map, so they must be gone before it is, as
    // racers may outlive it.
    for (Motorcycle* racer : mPlayers)
        racer->onBeAttacked.UnsubscribeOwner(this);
}
