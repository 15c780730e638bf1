#include "support/race_driver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "race/game_scene.h"
#include "world/game_world_map.h"
#include "world/grenade.h"
#include "world/map_element.h"
#include "world/map_element_vehicle.h"
#include "world/motorcycle_host.h"
#include "world/world_layers.h"

namespace testsupport {

namespace {

// A grenade passing nearer the racer than kGrenadeHit bursts on it; beyond kGrenadeSafe it is
// clear. A rocket pick-up pulls the finger from kRocketReach away, outweighing a row of gems: only
// rockets bring the boss down. Grenades are judged up to kDodgeAhead seconds before they arrive.
constexpr float kGrenadeHit = 1.2f;
constexpr float kGrenadeSafe = 1.9f;
constexpr float kGrenadeWorth = 100.f;
constexpr float kRocketReach = 2.f;
constexpr float kRocketWorth = 40.f;
constexpr float kDodgeAhead = 2.5f;
// The racer's x stays this near the middle: the road's edges stop it.
constexpr float kRideHalf = 2.6f;
constexpr int kLanes = 13;
constexpr float kRoadHalf = 3.f;
constexpr float kAhead = 40.f;

float LaneX(int i) {
    return -kRoadHalf + 2.f * kRoadHalf * float(i) / float(kLanes - 1);
}
int LaneOf(float x) {
    const int i = int(std::lround((x + kRoadHalf) / (2.f * kRoadHalf) * float(kLanes - 1)));
    return std::clamp(i, 0, kLanes - 1);
}
bool IsRocket(engine::Node* n) {
    if (n->layer() == WorldLayers::kRocket) return true;
    for (size_t i = 0; i < n->childCount(); ++i)
        if (n->child(i)->layer() == WorldLayers::kRocket) return true;
    return false;
}
engine::Node* OpenPopup() {
    GameScene* scene = GameScene::instance.get();
    engine::Node* layer = scene ? scene->FindNode("PopupLayer") : nullptr;
    for (size_t i = 0; layer && i < layer->childCount(); ++i)
        if (engine::Node* n = layer->child(i); n->activeSelf() && !n->isBeingDestroyed()) return n;
    return nullptr;
}
engine::Node* Named(engine::Node* root, std::string_view name) {
    if (root->name() == name && root->activeInHierarchy() && root->GetComponent<engine::RectTransform>())
        return root;
    for (size_t i = 0; i < root->childCount(); ++i)
        if (engine::Node* found = Named(root->child(i), name)) return found;
    return nullptr;
}
engine::Node* WayOut(engine::Node* popup) {
    for (const char* name : {"close", "nothanks", "closeBtn", "back"})
        if (engine::Node* n = Named(popup, name)) return n;
    return nullptr;
}
// The upper middle of the screen: no button of the race or the home page is there.
engine::Vec2 FreeArea(const engine::Input& input) {
    return engine::Vec2(float(input.screenWidth()) * 0.5f, float(input.screenHeight()) * 0.73f);
}

// A grenade on its way back down the road bursts on the racer it meets, a moment from now and
// where it will have rolled to by then. The racer's sideways speed is its forward speed times its
// steering (the distance to the finger's target times the sensitivity), so from where it is it
// closes in on a lane exponentially: each lane is judged by where that puts the racer when the
// grenade arrives, and the grenade a moment away counts the most.
void Dodge(float* score, const MotorcycleHost& host, float speed, engine::Node& grenade) {
    const auto* body = grenade.GetComponent<engine::Rigidbody>();
    const engine::Vec3 racer = host.transform().position();
    const engine::Vec3 g = grenade.transform().position();
    const engine::Vec3 v = body ? body->velocity() : engine::Vec3(0.f);
    const float closing = speed - v.z;
    if (closing < 1.f) return;
    const float t = std::max(0.f, g.z - racer.z) / closing;
    if (t > kDodgeAhead) return;
    const float meets = g.x + v.x * t;
    const float settled = 1.f - std::exp(-t * speed * host.mcf_horizontal_sensitivity);
    const float urgency = 1.f / (t + 0.1f);
    for (int i = 0; i < kLanes; ++i) {
        const float x = std::clamp(racer.x + (LaneX(i) - racer.x) * settled, -kRideHalf, kRideHalf);
        const float miss = std::fabs(x - meets);
        if (miss < kGrenadeSafe)
            score[i] -=
                kGrenadeWorth * urgency * std::min(1.f, (kGrenadeSafe - miss) / (kGrenadeSafe - kGrenadeHit));
    }
}
// A rocket pick-up waits on the road: the lanes that bring the racer over it by the time it gets
// there are worth taking.
void Take(float* score, const MotorcycleHost& host, float speed, const engine::Vec3& rocket) {
    const engine::Vec3 racer = host.transform().position();
    const float t = std::max(0.f, rocket.z - racer.z) / speed;
    const float settled = 1.f - std::exp(-t * speed * host.mcf_horizontal_sensitivity);
    for (int i = 0; i < kLanes; ++i) {
        const float x = std::clamp(racer.x + (LaneX(i) - racer.x) * settled, -kRideHalf, kRideHalf);
        score[i] += kRocketWorth * std::max(0.f, 1.f - std::fabs(x - rocket.x) / kRocketReach);
    }
}

}  // namespace

void RaceDriver::Press() {
    auto* input = engine::Input::Of(engine_);
    at_ = FreeArea(*input);
    input->InjectMouseMove(at_);
    input->InjectMouseButton(engine::PointerButton::Left, true, at_);
    down_ = true;
    heldSince_ = engine_.time().unscaledTime();
}

void RaceDriver::Release() {
    auto* input = engine::Input::Of(engine_);
    input->InjectMouseButton(engine::PointerButton::Left, false, at_);
    down_ = false;
    liftedSince_ = engine_.time().unscaledTime();
}

void RaceDriver::Ride() {
    Frame();
    const double before = engine_.time().fixedTime();
    const bool fullSpeed = engine_.time().timeScale() == 1.f;
    engine_.Step(clock.Next(engine_.time()));
    const long steps = std::lround((engine_.time().fixedTime() - before) / engine_.time().fixedDeltaTime());
    if (fullSpeed && steps == 0) ++framesOfNoStep;
    if (fullSpeed && steps >= 2) ++framesOfTwoSteps;
}

bool RaceDriver::CloseHomePopups(double frame, double seconds) {
    const double end = engine_.time().unscaledTime() + seconds;
    double clearSince = engine_.time().unscaledTime();
    while (engine_.time().unscaledTime() < end) {
        engine::Node* popup = OpenPopup();
        const double now = engine_.time().unscaledTime();
        if (!popup) {
            // A popup may open a moment after the page; half a second with none is none.
            if (now - clearSince >= 0.5) return true;
        } else {
            clearSince = now;
            // Its buttons come in with its entrance.
            if (engine::Node* out = WayOut(popup); out && now - openedAt_ >= 1.5 && popup == lastPopup_) {
                TapAt(UiCenter(out), frame);
                openedAt_ = engine_.time().unscaledTime();
                continue;
            }
            if (popup != lastPopup_) {
                lastPopup_ = popup;
                openedAt_ = now;
            }
        }
        engine_.Step(frame);
    }
    return false;
}

void RaceDriver::Frame() {
    GameScene* scene = GameScene::instance.get();
    MotorcycleHost* host = scene ? scene->mHost : nullptr;
    // Before the race the press that starts it is still on its way; at the end the finger lifts.
    if (scene && host && !scene->mIsGamePlaying && scene->raceOver() == RaceOver::none) return;
    if (!scene || !host || scene->raceOver() != RaceOver::none) {
        if (down_) Release();
        return;
    }
    const double now = engine_.time().unscaledTime();
    // In bullet time a tap throws the rocket, once the treasure is in its place: a tap every half
    // second of real time until it is over.
    if (scene->bulletTime()->isBulletTiming()) {
        if (hangSince_ < 0.0) hangSince_ = now;
        if (down_) {
            Release();
        } else if (now - hangSince_ >= 0.5 * double(hangTaps_ + 1)) {
            Press();
            ++hangTaps_;
        }
        return;
    }
    hangSince_ = -1.0;
    hangTaps_ = 0;
    if (!down_) {
        if (now - liftedSince_ >= liftFor) Press();
        return;
    }
    // A lift and a new press would stop a dodge halfway: the press re-centres the steering.
    if (now - heldSince_ >= holdFor && !GrenadeComing(host->transform().position())) {
        Release();
        return;
    }
    auto* input = engine::Input::Of(engine_);
    const float width = float(std::max(1, input->screenWidth()));
    lane_ = Choose(*scene, *host);
    // A drag of one screen width moves the steering 16 m; a finger covers at most a tenth of the
    // screen a frame.
    const float want = (lane_ - host->targetX) * width / 16.f;
    const float step = std::clamp(want, -width * 0.1f, width * 0.1f);
    if (std::fabs(step) < 0.5f) return;
    const float x = at_.x + step;
    if (x < width * 0.05f || x > width * 0.95f) {
        // Out of room at the edge of the screen: lift and press again in the middle.
        Release();
        liftedSince_ = now - liftFor;
        return;
    }
    at_.x = x;
    input->InjectMouseMove(at_);
}

float RaceDriver::Choose(GameScene& scene, MotorcycleHost& host) const {
    const engine::Vec3 p = host.transform().position();
    const float speed = std::max(5.f, host.mainRigidbody ? host.mainRigidbody->velocity().z : 0.f);
    float score[kLanes] = {};
    float deathX = 0.f, deathDz = kAhead;
    auto add = [&](float x, float dz, float halfWidth, float worth) {
        const float nearness = 1.f + 3.f * (1.f - dz / kAhead);
        for (int i = 0; i < kLanes; ++i)
            if (std::fabs(LaneX(i) - x) < halfWidth) score[i] += worth * nearness;
    };
    if (GameWorldMap* map = scene.map()) {
        for (const auto& weak : map->activateds()) {
            MapElement* element = weak.get();
            if (!element || element->isBeingDestroyed()) continue;
            engine::Vec3 e = element->transform().position();
            const float dz = e.z - p.z;
            if (dz < -1.f || dz > kAhead) continue;
            switch (element->type()) {
                case MapElementType::Vehicle: {
                    // Where the crossing car will be when the racer gets there.
                    auto* car = static_cast<MapElementVehicle*>(element);
                    const engine::Vec3 v =
                        car->mRigidbody ? car->mRigidbody->velocity() : car->mCurrentVelocity;
                    e.x += v.x * std::max(0.f, dz) / speed;
                    if (dz > 4.f && dz < deathDz && std::fabs(e.x) < kRoadHalf + 1.f) {
                        deathDz = dz;
                        deathX = e.x;
                    }
                    add(e.x, dz, 2.2f, -10.f);
                    break;
                }
                case MapElementType::Walker:
                    add(e.x, dz, 1.4f, -8.f);
                    break;
                case MapElementType::Obstacle:
                case MapElementType::AirBlock:
                    add(e.x, dz, 1.8f, -10.f);
                    break;
                case MapElementType::Gem:
                case MapElementType::Accelerator:
                case MapElementType::JumpingPlatform:
                    add(e.x, dz, 0.9f, 2.f);
                    break;
                default:
                    break;
            }
        }
    }
    // Rivals alongside fight the racer: it keeps its distance from them.
    if (GameWorldMap* map = scene.map())
        for (Motorcycle* rival : map->players()) {
            if (!rival || rival == &host || rival->HP <= 0) continue;
            const engine::Vec3 r = rival->transform().position();
            const float dz = r.z - p.z;
            if (dz > -4.f && dz < 8.f) add(r.x, 0.f, 1.6f, -1.5f);
        }
    // The boss's rocket pick-ups and grenades are roots of the scene: the one taken, the other
    // rolling back down the road to be dodged.
    if (engine::Scene* active = engine_.scenes().activeScene())
        for (size_t i = 0; i < active->rootCount(); ++i) {
            engine::Node* root = active->root(i);
            if (!root || root->isBeingDestroyed()) continue;
            const engine::Vec3 r = root->transform().position();
            const float dz = r.z - p.z;
            if (dz < -1.f || dz > kAhead) continue;
            if (IsRocket(root)) {
                Take(score, host, speed, r);
            } else if (auto* grenade = root->GetComponent<Grenade>(); grenade && !grenade->exploded()) {
                Dodge(score, host, speed, *root);
            }
        }
    if (seekDeath && deathDz < kAhead) return std::clamp(deathX, -kRoadHalf, kRoadHalf);
    int best = 0;
    for (int i = 1; i < kLanes; ++i) {
        const float a = score[i] - 0.05f * std::fabs(LaneX(i) - p.x);
        const float b = score[best] - 0.05f * std::fabs(LaneX(best) - p.x);
        if (a > b) best = i;
    }
    // Keep the lane held unless another is clearly better, so the finger does not dither.
    const int held = LaneOf(lane_);
    if (score[best] - score[held] < 1.f) best = held;
    return LaneX(best);
}

bool RaceDriver::GrenadeComing(const engine::Vec3& racer) const {
    engine::Scene* active = engine_.scenes().activeScene();
    for (size_t i = 0; active && i < active->rootCount(); ++i) {
        engine::Node* root = active->root(i);
        if (!root || root->isBeingDestroyed()) continue;
        const float dz = root->transform().position().z - racer.z;
        if (auto* grenade = root->GetComponent<Grenade>();
            grenade && !grenade->exploded() && dz > -1.f && dz < kAhead)
            return true;
    }
    return false;
}

engine::Vec2 RaceDriver::UiCenter(engine::Node* n) {
    if (auto* ui = engine::UiSystem::Of(engine_)) ui->UpdateLayout();
    engine::Vec3 c[4];
    engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
    return engine::Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
}

void RaceDriver::TapAt(engine::Vec2 at, double frame) {
    auto* input = engine::Input::Of(engine_);
    input->InjectMouseMove(at);
    input->InjectMouseButton(engine::PointerButton::Left, true, at);
    engine_.Step(frame);
    input->InjectMouseButton(engine::PointerButton::Left, false, at);
    engine_.Step(frame);
}

}  // namespace testsupport
