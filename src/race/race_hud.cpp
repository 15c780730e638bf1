/*
 * Helpers for placing and moving pieces of the race's UI, with no state of their own. Most of the
 * code is the search for a free toast row: ClearToastY turns the canvas, the allowed area and each
 * graphic that counts into boxes in the canvas's local space, then tries rows from the top down.
 * The others compute a bar's fill, restart a punch, and carry a world point through the world
 * camera's screen into canvas space.
 */
#include "race/race_hud.h"

#include <algorithm>
#include <vector>

#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"
#include "ui/zp_utils.h"

namespace RaceHud {
namespace {

// A rect's corners, moved by `move` (world units), in the space of `in`, as a box.
engine::Rect BoxIn(const engine::RectTransform* rect, const engine::Node& in, engine::Vec3 move = {}) {
    engine::Vec3 c[4];
    engine::UiSystem::GetWorldCorners(rect, c);
    // The bounds start inside out, so the first corner replaces both of them.
    engine::Vec2 lo(1e30f), hi(-1e30f);
    for (const engine::Vec3& corner : c) {
        // The move is added before the change of space because it is in world units, while the box
        // is in the local units of `in`. Taking the minimum and maximum over all four corners
        // gives the enclosing box of a rotated rect too.
        const engine::Vec2 p(in.transform().InverseTransformPoint(corner + move));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return engine::Rect::MinMax(lo, hi);
}

bool Meet(const engine::Rect& a, const engine::Rect& b) {
    // The comparisons are strict, so boxes that only share an edge do not meet. ClearToastY relies
    // on this: it tries bands whose upper edge lies on the lower edge of a piece.
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

bool Under(const engine::Node* n, const engine::Node* above) {
    // The walk starts at n itself, so a node counts as under itself. A null `above` matches
    // nothing.
    for (; n; n = n->parent())
        if (n == above) return true;
    return false;
}

}  // namespace

float Fraction(int value, int max) {
    if (max < 1) return 0.f;
    return std::clamp(static_cast<float>(value) / static_cast<float>(max), 0.f, 1.f);
}

void PunchAgain(engine::Node* node, engine::Vec3 punch) {
    if (!node) return;
    // This comes before the layout check and the new punch, which both have to work from the
    // settled position and not from the middle of a swing.
    engine::Tweens::Of(node->engine()).Complete(node);
    // A bar shown this frame is not laid out yet: the punch would swing it about where it stood before
    // and leave it there, since the layout runs again only after a change (the boss bar ended on its
    // title).
    auto* rect = node->GetComponent<engine::RectTransform>();
    if (rect && rect->layoutStale())
        if (engine::UiSystem* ui = engine::UiSystem::Of(node->engine())) ui->UpdateLayout();
    if (rect)
        engine::tween::PunchPosition(rect, punch, 1.f, 10, 1.f).SetUnscaled();
    else
        engine::tween::PunchPosition(node, punch, 1.f, 10, 1.f).SetUnscaled();
}

engine::Camera* CanvasCamera() {
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    if (!canvas || canvas->renderMode == engine::RenderMode::ScreenSpaceOverlay) return nullptr;
    return canvas->node()->GetComponent<engine::Camera>();
}

engine::Vec3 WorldToCanvas(const engine::Camera* worldCamera, const engine::Camera* canvasCamera,
                           const engine::Vec3& world, float depth) {
    if (!worldCamera) return world;
    engine::Vec3 screen = worldCamera->WorldToScreenPoint(world);
    // The z from the world camera is replaced, since the canvas camera needs its own distance to
    // the plane the point should land on.
    screen.z = depth;
    if (canvasCamera) return canvasCamera->ScreenToWorldPoint(screen);
    return engine::Vec3(screen.x, screen.y, 0.f);
}

std::optional<float> ClearToastY(const engine::RectTransform& toast, const engine::Node* area, float gap,
                                 std::span<const engine::Node* const> coming,
                                 std::span<const Landing> landing) {
    engine::Node* canvas = toast.node()->parent();
    auto* canvasRect = canvas ? canvas->GetComponent<engine::RectTransform>() : nullptr;
    if (!canvasRect) return std::nullopt;
    auto* areaRect = area ? area->GetComponent<engine::RectTransform>() : nullptr;
    // Without an area, or with one that has no rect, the whole canvas is the room.
    const engine::Rect room = BoxIn(areaRect ? areaRect : canvasRect, *canvas);
    const engine::Rect whole = BoxIn(canvasRect, *canvas);
    std::vector<engine::Graphic*> graphics;
    canvas->GetComponentsInChildren<engine::Graphic>(graphics, false);
    std::vector<engine::Rect> taken;
    for (const engine::Graphic* g : graphics) {
        // The toast's own graphics are left out, or it would block every row it is already
        // standing in.
        if (!g->enabled() || Under(g->node(), toast.node())) continue;
        // A graphic too faint to see takes no room, unless it belongs to a piece that is about to
        // fade in.
        if (g->effectiveAlpha() <= 0.01f &&
            std::none_of(coming.begin(), coming.end(),
                         [g](const engine::Node* c) { return Under(g->node(), c); }))
            continue;
        if (auto* text = dynamic_cast<const engine::Text*>(g); text && text->text().empty()) continue;
        auto* rect = g->node()->GetComponent<engine::RectTransform>();
        if (!rect) continue;
        const auto lands = std::find_if(landing.begin(), landing.end(),
                                        [g](const Landing& l) { return Under(g->node(), l.piece); });
        const engine::Rect box =
            BoxIn(rect, *canvas, lands == landing.end() ? engine::Vec3(0.f) : lands->move);
        // On a canvas of 1000 by 2000, a box of 1000 by 1000 reaches the half and is ignored;
        // counted, such a backdrop could leave no free row.
        if (box.width <= 0.f || box.height <= 0.f ||
            box.width * box.height >= 0.5f * whole.width * whole.height)
            continue;
        taken.push_back(box);
    }
    // The toast's top edge goes down from the top of the room, stopping under each piece in turn.
    const engine::Rect own = toast.rect();
    // Starting one gap below the room's top puts the band's upper edge exactly on that top.
    std::vector<float> tops{room.yMax() - gap};
    // A piece lying wholly above the room gives no row to try, as the toast below it would stick
    // out of the room.
    for (const engine::Rect& box : taken)
        if (box.y < room.yMax()) tops.push_back(box.y - gap);
    // Highest first, so the first free row found is the answer.
    std::sort(tops.begin(), tops.end(), [](float a, float b) { return a > b; });
    for (float top : tops) {
        // The rows only get lower from here, so once one does not fit above the room's bottom,
        // none of the rest can.
        if (top - own.height - gap < room.y) break;
        // Example: room 0 to 1000, gap 10, toast 100 high with own.y -50, one piece at 900 to 1000
        // in its way. Row 990 gives the band 880 to 1000, which meets the piece. Row 890 gives 780
        // to 900, which only touches it, so the result is 890 - 100 + 50 = 840 and the toast
        // covers 790 to 890.
        const engine::Rect band(own.x - gap, top - own.height - gap, own.width + 2.f * gap,
                                own.height + 2.f * gap);
        if (std::none_of(taken.begin(), taken.end(),
                         [&](const engine::Rect& box) { return Meet(band, box); }))
            return top - own.height - own.y;
    }
    return std::nullopt;
}

}  // namespace RaceHud
