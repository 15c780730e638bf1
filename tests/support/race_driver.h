#pragma once
// A finger for whole races: it presses on the free area of the race scene, drags toward the lane it
// picks from what lies ahead and lifts now and then, all through the engine's injected pointer input.
// It reads the world only to choose (the racer's x, the woken track elements, the rivals alongside,
// the boss's rocket pick-ups and grenades) and never writes into a racer. In bullet time it taps to
// throw the rocket. With seekDeath it steers into the next crossing vehicle.
//
// Shared by the whole-race tests and the headless whole-race benchmark; it is no game option.
#include "engine/core/mathx.h"
#include "support/frame_pattern.h"

class GameScene;
class MotorcycleHost;

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace testsupport {

class RaceDriver {
public:
    explicit RaceDriver(engine::Engine& e) : engine_(e) {}

    // Steer into the next crossing vehicle instead of around it.
    bool seekDeath = false;
    // Seconds of race between two lifts of the finger, and how long one lasts.
    double holdFor = 6.0;
    double liftFor = 0.3;
    // The frames Ride steps the race with.
    FrameClock clock;

    // The press on the free area that starts the race (and re-centres the steering).
    void Press();
    void Release();
    bool pressed() const { return down_; }
    // One frame of the race: the finger, then the engine for the clock's next frame.
    void Ride();
    // The frames Ride stepped at full speed that ran no fixed step, and two or more: what a window's clock
    // makes and one step a frame never does (slow motion runs frames of no step on any clock).
    int framesOfNoStep = 0;
    int framesOfTwoSteps = 0;
    // The lane the driver last chose.
    float lane() const { return lane_; }

    // Closes what the home page opens over itself (the task list on a first visit, an offer), as a
    // player does before the race: a tap on the popup's close or no-thanks button, frame by frame of
    // `frame` seconds. True once no popup is left; false when one would not close in `seconds`.
    bool CloseHomePopups(double frame, double seconds = 30.0);

    // Before each engine step while the race runs: picks the lane and moves the finger toward it.
    void Frame();

    // The lane to take: the free one with the most worth taking ahead, the nearest of equals.
    float Choose(GameScene& scene, MotorcycleHost& host) const;

private:
    // Whether a grenade is on its way at the racer: no lift of the finger then.
    bool GrenadeComing(const engine::Vec3& racer) const;
    engine::Vec2 UiCenter(engine::Node* n);
    void TapAt(engine::Vec2 at, double frame);

    engine::Engine& engine_;
    engine::Vec2 at_{0.f};
    bool down_ = false;
    double heldSince_ = 0.0;
    double liftedSince_ = -1e9;
    float lane_ = 0.f;
    double hangSince_ = -1.0;
    int hangTaps_ = 0;
    engine::Node* lastPopup_ = nullptr;
    double openedAt_ = 0.0;
};

}  // namespace testsupport
