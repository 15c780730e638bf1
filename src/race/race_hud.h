#pragma once
// What the race's HUD bars share: a fill from two whole numbers, the punch that first finishes the
// one still running, a world point carried into the UI, and where a toast goes clear of them all.
#include <optional>
#include <span>

#include "engine/core/mathx.h"

namespace engine {
class Camera;
class Node;
class RectTransform;
}  // namespace engine

namespace RaceHud {

// value / max clamped to 0..1; 0 for a max below 1 (a broken row), never a division by zero.
float Fraction(int value, int max);
// A punch of the node's position on unscaled time; a punch still running is finished first, so the
// node always swings about its layout place and never drifts.
void PunchAgain(engine::Node* node, engine::Vec3 punch);
// The camera of the root canvas; none for a screen overlay canvas.
engine::Camera* CanvasCamera();
// The world point through the world camera to the screen, then into the canvas at depth. A screen
// overlay canvas's world units are the screen's pixels, so without a canvas camera the screen point is
// the answer. Without a world camera the point is returned as it is.
engine::Vec3 WorldToCanvas(const engine::Camera* worldCamera, const engine::Camera* canvasCamera,
                           const engine::Vec3& world, float depth);
// The toast's place on its parent canvas: the highest in `area` (the safe area) where the toast at x 0,
// `gap` clear all round, meets no shown picture or text of the canvas but its own and those as large as
// half the canvas (the touch surface). The local y of its pivot; none when no row is free. The pieces
// under `coming` count however faint they are now: they are fading in. Those under a `landing` piece
// count where it is going: it is sliding in.
struct Landing {
    const engine::Node* piece = nullptr;
    engine::Vec3 move{0.f};  // the way still to go, in world units
};
std::optional<float> ClearToastY(const engine::RectTransform& toast, const engine::Node* area, float gap,
                                 std::span<const engine::Node* const> coming = {},
                                 std::span<const Landing> landing = {});

}  // namespace RaceHud
