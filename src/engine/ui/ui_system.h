#pragma once
// The UI service of an engine: lays out every canvas tree, keeps the draw order, hit-tests the pointer
// through it and runs the pointer event dispatch. It lays out at the start of the input phase (before
// pointer events) and before rendering; UpdateLayout may also be called at any time to read fresh rects.
// A pass runs only when something it depends on changed since the last one: the engine's count of layout
// changes (raised by the nodes the UI laid out, see Node::WatchLayout, and by every rect field), the
// screen size, and the canvases', scalers' and grids' plain fields, compared at each call.
//
// Draw order: root canvases (and nested canvases that override sorting) by sorting order, overlays
// above the others, ties in the order they were enabled; inside each, the tree depth-first, parents
// before children, a node's particle systems after its graphics. Hit tests go the other way, top first.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_layout.h"

namespace engine {

class Canvas;
class EventSystem;
class Graphic;
class GridLayoutGroup;
class Input;
class Node;
class ParticleSystem;
class RectTransform;

// A graphic, or a particle system on a node under a canvas, which draws with that canvas in its place
// in the tree (after the graphics of its node, before its children).
struct DrawItem {
    Weak<Graphic> graphic;
    Weak<ParticleSystem> particles;
    Weak<Canvas> canvas;  // the nearest canvas
    Weak<Canvas> root;
    int sortingOrder = 0;
};

class UiSystem : public Subsystem {
public:
    // Adds the engine's Input when it has none, and registers the UI's component types on the engine's
    // Resources when there is one (otherwise call RegisterUiComponents).
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;

    static UiSystem* Of(Engine& engine) { return engine.GetSubsystem<UiSystem>(); }

    Engine& engine() const { return engine_; }
    Input& input() const { return *input_; }
    EventSystem& eventSystem() const { return *events_; }

    void UpdateLayout();
    // Sets a laid-out UI node's local position, as a tween moving it does. A move places its own node and
    // nothing else (no rect, no draw order), so when nothing else changed since the last pass the next
    // one places the moved nodes alone instead of walking every canvas.
    void MoveRect(RectTransform* rect, const Vec3& localPosition);
    // Passes run so far: a frame with nothing changed runs none.
    uint64_t layoutPasses() const { return layoutPasses_; }
    // Bottom first, as of the last layout pass.
    const std::vector<DrawItem>& drawList() const { return drawList_; }
    // Every graphic under the screen point that catches the pointer, top first.
    std::vector<RaycastResult> RaycastAll(Vec2 screenPoint) const;
    RaycastResult Raycast(Vec2 screenPoint) const;

    // The screen point in the rect's own space (its pivot at 0); false when the point cannot be mapped
    // (a node scaled to 0, a world canvas without a camera).
    bool ScreenPointToLocal(const RectTransform* rect, Vec2 screenPoint, Vec2& local) const;
    bool RectangleContainsScreenPoint(const RectTransform* rect, Vec2 screenPoint) const;
    // Lower left, upper left, upper right, lower right; in world space (screen pixels for screen canvases).
    static void GetWorldCorners(const RectTransform* rect, Vec3 corners[4]);

    // Canvases announce themselves while enabled.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);

private:
    struct Group {
        Canvas* canvas;
        int rank;
        int sortingOrder;
        int sequence;
        std::vector<DrawItem> items;
    };
    struct ParticleHost {
        Node* node;
        size_t order;  // in the particle service's list: a node's systems draw in that order
        ParticleSystem* system;
    };
    // What a pass read besides the engine's change count, to tell at the next call whether it moved.
    struct LaidCanvas {
        Weak<Canvas> canvas;
        RenderMode renderMode;
        int sortingOrder;
        bool overrideSorting;
        bool screenRoot;  // laid out as a root on the screen: its pose and scale are the pass's
        float scaleFactor;
        float scalerFactor;  // what its enabled scaler asked for, else 0
        uint64_t transformVersion;
    };
    bool LayoutChanged();
    void Layout();
    void LayoutRoot(Canvas* canvas);
    void Visit(Node* node, const Rect& parentRect, size_t group, Canvas* nearest);
    void LayoutRect(RectTransform* rect, const Rect& parentRect);
    bool LayOutMoved();
    static RectLayoutResult Place(const RectTransform* rect, const Rect& parentRect, Vec2& anchored);
    void AddParticles(Node* node, size_t group, Canvas* nearest);
    size_t AddGroup(Canvas* canvas, int rank, int sortingOrder);
    bool RayFor(const Canvas* nearest, Vec2 screenPoint, Ray& ray, bool& ortho) const;

    Engine& engine_;
    Input* input_ = nullptr;
    std::unique_ptr<EventSystem> events_;
    std::vector<Weak<Canvas>> canvases_;
    // The first groupCount_ are this pass's; the others keep their item lists' room for the next.
    std::vector<Group> groups_;
    size_t groupCount_ = 0;
    std::vector<DrawItem> drawList_;
    Canvas* layoutRoot_ = nullptr;
    std::vector<Graphic*> scratch_;
    std::vector<ParticleHost> particleHosts_;
    EventToken inputToken_ = 0, renderToken_ = 0;
    mutable bool warnedNoCamera_ = false;
    bool laidOnce_ = false;
    uint64_t laidChanges_ = 0;
    uint64_t layoutPasses_ = 0;
    uint64_t passSerial_ = 0;  // stamped on the rects a pass lays out
    // Moved through MoveRect since the last pass, and the layout changes those moves raised.
    std::vector<Weak<RectTransform>> moved_;
    uint64_t movedChanges_ = 0;
    Vec2 laidScreen_{0.f};
    const void* laidParticles_ = nullptr;
    std::vector<LaidCanvas> laidCanvases_;
    std::vector<std::pair<Weak<GridLayoutGroup>, Rect>> laidGrids_;
};

}  // namespace engine
