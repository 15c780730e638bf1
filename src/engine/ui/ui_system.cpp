/*
 * Keeps the UI's canvases laid out, in draw order and open to hit tests. Layout is brought up to
 * date in the input phase, ahead of the pointer events, and again in the render phase;
 * UpdateLayout then does nothing, places only the rects moved through MoveRect, or runs a full
 * pass. It decides by comparing the engine's layout change counter and a snapshot of canvas
 * settings with the last pass. A full pass walks the active root canvases, places parents before
 * children and collects draw items into groups, which are sorted into the draw list. Ray casts
 * read that list and the stored rects.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/render/particle_system.h"
#include "engine/render/particles.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_components.h"

namespace engine {

namespace {

// Where the ray meets the plane of the node's rect, in the node's own 2D space; false when the node is
// flat on an axis (scaled to 0) or seen edge-on.
bool PlanePoint(const Node* node, const Ray& ray, bool ortho, Vec2& local, Vec3& world) {
    // The plane point o + ux*x + uy*y must equal origin + direction*t, so the matrix with columns
    // ux, uy and -direction turns (x, y, t) into origin - o, and its inverse gives all three. A
    // node at (100, 50) scaled by 2 and a ray from (110, 60, 0) along z give x 5, y 5, t 0.
    const Mat4& m = node->transform().localToWorldMatrix();
    Vec3 o(m[3]), ux(m[0]), uy(m[1]);
    glm::mat3 a(ux, uy, -ray.direction);
    float det = glm::determinant(a);
    float scale = glm::length(ux) * glm::length(uy) * glm::length(ray.direction);
    // The determinant is measured against the lengths of the three vectors, so the edge-on limit
    // does not depend on the node's scale. The comparison is negated so that a NaN determinant
    // also returns false.
    if (!(std::fabs(det) > 1e-6f * scale) || scale <= 0.f) return false;
    Vec3 s = glm::inverse(a) * (ray.origin - o);
    // The ray of a screen canvas starts at z 0, so a node at negative z has a negative t and must
    // still be hit.
    if (!ortho && s.z < 0.f) return false;  // behind the camera
    local = Vec2(s.x, s.y);
    world = o + ux * s.x + uy * s.y;
    return std::isfinite(local.x) && std::isfinite(local.y);
}

// The rect a node's children are laid out in: a node without a rect gives an empty one at its origin.
Rect ParentRect(const RectTransform* rect) {
    const Node* parent = rect->node()->parent();
    const auto* prt = parent ? parent->GetComponent<RectTransform>() : nullptr;
    return prt ? prt->rect() : Rect();
}

// Compares bytes, so 0 and -0 count as different. That errs on the cautious side, as a difference
// can only send LayOutMoved to a full pass.
bool SameBits(const Rect& a, const Rect& b) {
    return std::memcmp(&a, &b, sizeof(Rect)) == 0;
}

// The first sort key of the groups: overlay canvases come after the others in the draw list,
// whatever the sorting orders. A world-space canvas with order 10 still precedes an overlay with
// order 0.
int Rank(RenderMode mode) {
    return mode == RenderMode::ScreenSpaceOverlay ? 1 : 0;
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    input_ = Input::Of(engine);
    if (!input_) input_ = &engine.AddSubsystem<Input>(engine);
    events_ = std::make_unique<EventSystem>(*this);
    if (auto* res = Resources::Of(engine)) RegisterUiComponents(res->components());
    // Canvases enabled before the service came announced themselves to nobody.
    std::vector<Canvas*> existing;
    auto& scenes = engine.scenes();
    // One turn more than there are scenes: with two scenes, 0 and 1 are those and 2 is the kept
    // scene. A null scene is skipped by the inner loop's condition.
    for (size_t i = 0; i <= scenes.sceneCount(); ++i) {
        Scene* scene = i < scenes.sceneCount() ? scenes.GetSceneAt(i) : scenes.keptScene();
        for (size_t r = 0; scene && r < scene->rootCount(); ++r)
            scene->root(r)->GetComponentsInChildren<Canvas>(existing);
    }
    for (Canvas* c : existing)
        if (c->isActiveAndEnabled()) AddCanvas(c);
    inputToken_ = engine_.AddPhaseHandler(
        Phase::Input,
        [this] {
            // Pointer events are tested against the draw list and the stored rects, so these must
            // match the current tree first.
            UpdateLayout();
            events_->Process(input_->pointerSamples());
        },
        PhaseOrder::kUiInput);
    renderToken_ = engine_.AddPhaseHandler(
        Phase::Render, [this] { UpdateLayout(); }, PhaseOrder::kUiLayout);
}

UiSystem::~UiSystem() {
    // Both handlers capture this, so they must not outlive the object.
    engine_.RemovePhaseHandler(inputToken_);
    engine_.RemovePhaseHandler(renderToken_);
}

void UiSystem::AddCanvas(Canvas* canvas) {
    engine_.NoteLayoutChange();
    for (auto& c : canvases_)
        if (c.get() == canvas) return;
    canvases_.emplace_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas) {
    engine_.NoteLayoutChange();
    std::erase_if(canvases_, [canvas](const Weak<Canvas>& c) { return !c || c.get() == canvas; });
}

// ---------------------------------------------------------------------------------------------
// Layout

void UiSystem::UpdateLayout() {
    // The order matters: LayOutMoved may run only after LayoutChanged has returned false, which
    // means the recorded moves account for all counted changes. If it returns false itself, the
    // full pass takes over.
    if (LayoutChanged() || !LayOutMoved()) Layout();
}

void UiSystem::MoveRect(RectTransform* rect, const Vec3& localPosition) {
    Node* node = rect->node();
    const uint64_t before = engine_.layoutChanges();
    node->transform().SetLocalPosition(localPosition);
    // Only a node the last pass laid out, and not a grid's cell (its grid places it), can be placed alone.
    Node* parent = node->parent();
    const auto* grid = parent ? parent->GetComponent<GridLayoutGroup>() : nullptr;
    // Returning here leaves any change counted by the engine but not in movedChanges_, so the
    // totals no longer match and the next UpdateLayout runs a full pass. laidPass_ differs from
    // passSerial_ for a node the last pass skipped, such as an inactive one.
    if (rect->laidPass_ != passSerial_ || !parent || (grid && grid->enabled())) return;
    // Books the changes this move alone caused. If the last pass ended at 40 and the move raised
    // the counter to 41, LayoutChanged finds 41 = 40 + 1 and asks for no full pass.
    movedChanges_ += engine_.layoutChanges() - before;
    moved_.emplace_back(rect);
}

// Reached only when the moves since the last pass are all that changed: a pass would then place the
// moved nodes and leave the rest as it was, as long as the moved rects, which their children and grids
// are laid out in, come out bit for bit the same.
bool UiSystem::LayOutMoved() {
    if (moved_.empty()) return true;
    // A trial run over the moved rects before any is written, so a false return leaves none of
    // them half updated. A leaf without a grid may change its rect, since nothing is laid out
    // inside it.
    for (const Weak<RectTransform>& w : moved_) {
        const RectTransform* rt = w.get();
        if (!rt) return false;
        Vec2 anchored;
        const Rect local = Place(rt, ParentRect(rt), anchored).local;
        if (!SameBits(local, rt->rect_) &&
            (rt->node()->childCount() > 0 || rt->GetComponent<GridLayoutGroup>()))
            return false;
    }
    for (const Weak<RectTransform>& w : moved_)
        LayoutRect(w.get(), ParentRect(w.get()));
    moved_.clear();
    movedChanges_ = 0;
    laidChanges_ = engine_.layoutChanges();
    return true;
}

// Finds changes since the last pass, including those to plain fields that raise no counter. It is
// not a pure query: arranging the grids may write cell fields, so that step has to precede the
// counter comparison.
bool UiSystem::LayoutChanged() {
    // A grid's settings are plain fields: arranged again on the rect of the last pass, it sets its
    // cells' rect fields only where the settings moved them, and that counts as a change below.
    for (auto& [grid, rect] : laidGrids_)
        if (GridLayoutGroup* g = grid.get(); g && g->isActiveAndEnabled()) g->Arrange(rect);
    if (!laidOnce_ || engine_.layoutChanges() != laidChanges_ + movedChanges_ ||
        input_->screenSize() != laidScreen_ || engine_.GetSubsystem<Particles>() != laidParticles_)
        return true;
    for (const LaidCanvas& laid : laidCanvases_) {
        const Canvas* c = laid.canvas.get();
        if (!c || c->renderMode != laid.renderMode || c->sortingOrder != laid.sortingOrder ||
            c->overrideSorting != laid.overrideSorting || c->scaleFactor() != laid.scaleFactor)
            return true;
        if (!laid.screenRoot) continue;
        // Its pose is the pass's own: anyone else moving it (or its parent scaling it) is undone by a pass.
        if (c->transform().version() != laid.transformVersion) return true;
        auto* scaler = c->GetComponent<CanvasScaler>();
        // Uses the screen size of the last pass, just found equal to the current one, so an exact
        // comparison shows a changed scaler setting. 0 stands for no enabled scaler, as in the
        // snapshot Layout takes.
        float asked = scaler && scaler->enabled() ? scaler->ComputeScaleFactor(laidScreen_) : 0.f;
        if (asked != laid.scalerFactor) return true;
    }
    return false;
}

void UiSystem::Layout() {
    ++passSerial_;
    moved_.clear();
    movedChanges_ = 0;
    std::erase_if(canvases_, [](const Weak<Canvas>& c) { return !c; });
    laidGrids_.clear();
    groupCount_ = 0;
    drawList_.clear();
    // Few nodes carry particle systems; knowing them up front keeps the walk from asking every node.
    particleHosts_.clear();
    // Buffers kept from the last pass (taken out while in use, as a layout may ask for another),
    // so a pass allocates nothing.
    static thread_local std::vector<ParticleSystem*> systemsBuffer;
    static thread_local std::vector<Weak<Canvas>> canvasBuffer;
    if (auto* particles = engine_.GetSubsystem<Particles>()) {
        std::vector<ParticleSystem*> systems = std::move(systemsBuffer);
        particles->CollectSystems(systems);
        for (ParticleSystem* ps : systems)
            particleHosts_.push_back(ParticleHost{ps->node(), particleHosts_.size(), ps});
        systemsBuffer = std::move(systems);
    }
    // Sorts on keys that never tie: the order of a stable sort, without the buffer one allocates.
    std::sort(particleHosts_.begin(), particleHosts_.end(), [](const ParticleHost& a, const ParticleHost& b) {
        // Sorting by node address lets AddParticles find a node's systems by binary search; order
        // keeps several systems on one node as they were collected.
        return a.node != b.node ? a.node < b.node : a.order < b.order;
    });
    // The walk runs over a copy, so a canvas added or removed while laying out cannot invalidate
    // the loop.
    std::vector<Weak<Canvas>> canvases = std::move(canvasBuffer);
    canvases.assign(canvases_.begin(), canvases_.end());
    for (auto& w : canvases) {
        Canvas* c = w.get();
        // Nested canvases are left to Visit, which reaches them from their root; starting here too
        // would add their graphics twice.
        if (c && c->isActiveAndEnabled() && c->isRootCanvas()) LayoutRoot(c);
    }
    canvases.clear();
    canvasBuffer = std::move(canvases);
    // groups_ keeps slots from larger earlier passes for reuse, so only the first groupCount_
    // entries belong to this one.
    const auto used = groups_.begin() + static_cast<std::ptrdiff_t>(groupCount_);
    std::sort(groups_.begin(), used, [](const Group& a, const Group& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.sequence < b.sequence;
    });
    for (auto g = groups_.begin(); g != used; ++g)
        for (DrawItem& item : g->items) {
            if (Graphic* gr = item.graphic.get()) gr->drawIndex_ = static_cast<int>(drawList_.size());
            drawList_.push_back(std::move(item));
        }
    // What the pass itself moved (the nodes it placed) is part of the pass, not a change after it.
    laidOnce_ = true;
    laidChanges_ = engine_.layoutChanges();
    laidScreen_ = input_->screenSize();
    laidParticles_ = engine_.GetSubsystem<Particles>();
    laidCanvases_.clear();
    for (auto& w : canvases_) {
        Canvas* c = w.get();
        if (!c) continue;
        bool screenRoot =
            c->renderMode != RenderMode::WorldSpace && c->isActiveAndEnabled() && c->isRootCanvas();
        auto* scaler = screenRoot ? c->GetComponent<CanvasScaler>() : nullptr;
        laidCanvases_.push_back(
            LaidCanvas{w, c->renderMode, c->sortingOrder, c->overrideSorting, screenRoot, c->scaleFactor(),
                       scaler && scaler->enabled() ? scaler->ComputeScaleFactor(laidScreen_) : 0.f,
                       c->transform().version()});
    }
    ++layoutPasses_;
}

void UiSystem::LayoutRoot(Canvas* canvas) {
    Node* node = canvas->node();
    auto* rt = node->GetComponent<RectTransform>();
    if (!rt) rt = node->AddComponent<RectTransform>();
    if (canvas->renderMode != RenderMode::WorldSpace) {
        if (auto* scaler = node->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
            canvas->SetScaleFactor(scaler->ComputeScaleFactor(input_->screenSize()));
        // The rect is in canvas units and the transform scales it back to pixels. A 1920 by 1080
        // screen with scale factor 2 gives a size of 960 by 540, the rect (-480, -270, 960, 540)
        // around the pivot, and a world position of (960, 540).
        float s = canvas->scaleFactor();
        Vec2 screen = input_->screenSize();
        Vec2 size = screen / s;
        rt->SetAnchorMin(Vec2(0.f));
        rt->SetAnchorMax(Vec2(0.f));
        rt->SetPivot(Vec2(0.5f));
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(screen * 0.5f);
        rt->rect_ = Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
        // A screen canvas's world space is the screen's pixels, wherever the node hangs.
        Transform& t = node->transform();
        t.SetPosition(Vec3(screen * 0.5f, 0.f));
        t.SetRotation(math::Identity());
        // The parent's scale is divided out so the canvas ends up with world scale s: with s 2
        // under a parent scaled 0.5 the local scale is 4. For a parent axis of 0 the division is
        // skipped.
        Vec3 parentScale = node->parent() ? node->parent()->transform().lossyScale() : Vec3(1.f);
        auto div = [](float a, float b) { return b != 0.f ? a / b : a; };
        t.SetLocalScale(Vec3(div(s, parentScale.x), div(s, parentScale.y), div(1.f, parentScale.z)));
    } else {
        rt->rect_ = ComputeRect(Rect(), rt->anchorMin(), rt->anchorMax(), rt->pivot(), rt->anchoredPosition(),
                                rt->sizeDelta())
                        .local;
    }
    // Set before the calls below, as Visit and AddParticles store it as the root of their draw
    // items.
    layoutRoot_ = canvas;
    rt->laidOut_ = true;
    rt->laidLocal_ = Vec2(node->transform().localPosition());
    rt->laidVersion_ = rt->version_;
    size_t group = AddGroup(canvas, Rank(canvas->renderMode), canvas->sortingOrder);
    std::vector<Graphic*>& graphics = scratch_;
    graphics.clear();
    node->GetComponents<Graphic>(graphics);
    for (Graphic* g : graphics)
        if (g->enabled())
            groups_[group].items.push_back(DrawItem{
                Weak<Graphic>(g), {}, Weak<Canvas>(canvas), Weak<Canvas>(canvas), canvas->sortingOrder});
    AddParticles(node, group, canvas);
    node->WatchLayout();
    // Arranging comes before Visit because the grid sets its cells' rect fields, which the walk
    // then turns into positions. The pair is kept so LayoutChanged can arrange it again.
    if (auto* grid = node->GetComponent<GridLayoutGroup>(); grid && grid->enabled()) {
        grid->Arrange(rt->rect_);
        laidGrids_.emplace_back(grid, rt->rect_);
    }
    Visit(node, rt->rect_, group, canvas);
}

// Where a pass puts a rect, without touching it: the anchored position it leaves there, and the layout.
RectLayoutResult UiSystem::Place(const RectTransform* rt, const Rect& parentRect, Vec2& anchored) {
    Vec2 lp(rt->node()->transform().localPosition());
    anchored = rt->anchoredPosition();
    // Moved through its transform (a tween of the local position) since the last pass: the anchored
    // position follows; otherwise the anchored position places it.
    if (lp != rt->laidLocal_ && rt->version_ == rt->laidVersion_) {
        // Solves for the anchored position that gives the local position found: at (130, 50) with
        // the anchor reference at (100, 50) it is (30, 0). If the rect's version has changed as
        // well, this is skipped and the rect's own fields win.
        Vec2 follow = lp - AnchorReference(parentRect, rt->anchorMin(), rt->anchorMax(), rt->pivot());
        if (follow != anchored) anchored = follow;  // as RectTransform::Set, which keeps an equal value
    }
    return ComputeRect(parentRect, rt->anchorMin(), rt->anchorMax(), rt->pivot(), anchored, rt->sizeDelta());
}

void UiSystem::LayoutRect(RectTransform* rt, const Rect& parentRect) {
    Transform& t = rt->node()->transform();
    Vec3 lp = t.localPosition();
    Vec2 anchored;
    RectLayoutResult r = Place(rt, parentRect, anchored);
    rt->SetAnchoredPosition(anchored);
    if (Vec2(lp) != r.pivotPosition) t.SetLocalPosition(Vec3(r.pivotPosition, lp.z));
    rt->rect_ = r.local;
    // These record what the pass itself left behind, which Place compares with next time to spot a
    // move from outside. The version is read after SetAnchoredPosition, or the pass's own write
    // could look like a later edit.
    rt->laidLocal_ = r.pivotPosition;
    rt->laidVersion_ = rt->version_;
    rt->laidPass_ = passSerial_;
    rt->laidOut_ = true;
}

// Walks depth first, as each child is placed in its parent's finished rect. Items are added in the
// same order, so within a group children and later siblings draw over what came before. Inactive
// subtrees are skipped.
void UiSystem::Visit(Node* node, const Rect& parentRect, size_t group, Canvas* nearest) {
    for (size_t i = 0; i < node->childCount(); ++i) {
        Node* child = node->child(i);
        if (!child->activeInHierarchy()) continue;
        child->WatchLayout();
        Rect rect;  // a node without a rect gives its children an empty one at its origin
        auto* rt = child->GetComponent<RectTransform>();
        if (rt) {
            LayoutRect(rt, parentRect);
            rect = rt->rect_;
        }
        // Groups are handed on by index because AddGroup may grow groups_, which would invalidate
        // a reference held across the recursion.
        size_t g = group;
        Canvas* near = nearest;
        if (auto* c = child->GetComponent<Canvas>(); c && c->enabled()) {
            near = c;
            // An overriding canvas opens a group that its subtree joins, yet keeps the rank of the
            // group around it: below an overlay it is sorted among overlays only. Without the
            // override only the nearest canvas changes.
            if (c->overrideSorting) g = AddGroup(c, groups_[group].rank, c->sortingOrder);
        }
        std::vector<Graphic*>& graphics = scratch_;
        graphics.clear();
        child->GetComponents<Graphic>(graphics);
        for (Graphic* gr : graphics)
            if (gr->enabled())
                groups_[g].items.push_back(DrawItem{Weak<Graphic>(gr),
                                                    {},
                                                    Weak<Canvas>(near),
                                                    Weak<Canvas>(layoutRoot_),
                                                    groups_[g].sortingOrder});
        if (!particleHosts_.empty()) AddParticles(child, g, near);
        if (auto* grid = child->GetComponent<GridLayoutGroup>(); grid && grid->enabled() && rt) {
            grid->Arrange(rect);
            laidGrids_.emplace_back(grid, rect);
        }
        Visit(child, rect, g, near);
    }
}

// Reuses a slot from an earlier pass if there is one, with the memory its items already hold. The
// returned index is good only until Layout sorts the groups.
size_t UiSystem::AddGroup(Canvas* canvas, int rank, int sortingOrder) {
    const int sequence = static_cast<int>(groupCount_);
    if (groupCount_ == groups_.size()) groups_.emplace_back();
    Group& g = groups_[groupCount_];
    g.canvas = canvas;
    g.rank = rank;
    g.sortingOrder = sortingOrder;
    g.sequence = sequence;
    g.items.clear();
    return groupCount_++;
}

// Called after the node's graphics are added, so its particles draw over them and under its
// children's items in the same group.
void UiSystem::AddParticles(Node* node, size_t group, Canvas* nearest) {
    auto it = std::lower_bound(particleHosts_.begin(), particleHosts_.end(), node,
                               [](const ParticleHost& host, const Node* n) { return host.node < n; });
    for (; it != particleHosts_.end() && it->node == node; ++it)
        groups_[group].items.push_back(DrawItem{{},
                                                Weak<ParticleSystem>(it->system),
                                                Weak<Canvas>(nearest),
                                                Weak<Canvas>(layoutRoot_),
                                                groups_[group].sortingOrder});
}

// ---------------------------------------------------------------------------------------------
// Hit testing

bool UiSystem::RayFor(const Canvas* nearest, Vec2 screenPoint, Ray& ray, bool& ortho) const {
    const Canvas* root = nearest->rootCanvas();
    if (root->renderMode != RenderMode::WorldSpace) {
        ray.origin = Vec3(screenPoint, 0.f);
        ray.direction = Vec3(0.f, 0.f, 1.f);
        ortho = true;
        return true;
    }
    ortho = false;
    // The nearest canvas is asked before the root. The first one with a screenToRay function
    // decides, even when that returns false.
    for (const Canvas* c : {nearest, root}) {
        auto* rc = c->GetComponent<GraphicRaycaster>();
        if (rc && rc->screenToRay) return rc->screenToRay(screenPoint, ray);
    }
    if (!warnedNoCamera_) {
        warnedNoCamera_ = true;
        LOG_WARN("ui") << "world-space canvas '" << root->name() << "' has no camera to hit-test through";
    }
    return false;
}

std::vector<RaycastResult> UiSystem::RaycastAll(Vec2 screenPoint) const {
    std::vector<RaycastResult> hits;
    // Runs from last drawn to first, so the hits come out topmost first.
    for (size_t i = drawList_.size(); i-- > 0;) {
        const DrawItem& item = drawList_[i];
        // Particle items carry no graphic and drop out here, as do graphics destroyed since the
        // last pass.
        Graphic* g = item.graphic.get();
        if (!g || !g->raycastTarget || !g->isActiveAndEnabled() || g->isBeingDestroyed()) continue;
        auto* rt = g->rectTransform();
        if (!rt) continue;
        // The cheap test first: most graphics are nowhere near the pointer.
        Ray ray;
        bool ortho = true;
        Canvas* root = item.root.get();
        if (root && root->renderMode != RenderMode::WorldSpace) {
            ray.origin = Vec3(screenPoint, 0.f);
        } else {
            Canvas* near = g->canvas();
            if (!near || !RayFor(near, screenPoint, ray, ortho)) continue;
        }
        Vec2 local;
        Vec3 world;
        if (!PlanePoint(g->node(), ray, ortho, local, world) || !rt->rect().Contains(local)) continue;
        Canvas* canvas = g->canvas();
        if (!canvas) continue;
        auto* raycaster = canvas->GetComponent<GraphicRaycaster>();
        if (!raycaster || !raycaster->isActiveAndEnabled()) continue;
        if (!CanvasGroup::AllowsRaycasts(g->node())) continue;
        bool clipped = false;
        // Starts at the graphic's own node, so a mask there clips it as well. The point must lie
        // inside every enabled mask up the tree; a mask the ray does not meet, being edge-on or
        // scaled to 0, also clips.
        for (Node* n = g->node(); n && !clipped; n = n->parent()) {
            auto* mask = n->GetComponent<RectMask>();
            auto* mrt = n->GetComponent<RectTransform>();
            if (!mask || !mask->enabled() || !mrt) continue;
            Vec2 ml;
            Vec3 mw;
            clipped = !PlanePoint(n, ray, ortho, ml, mw) || !mrt->rect().Contains(ml);
        }
        if (clipped) continue;
        RaycastResult r;
        r.node = Weak<Node>(g->node());
        r.graphic = g;
        r.screenPosition = screenPoint;
        r.worldPosition = world;
        r.localPosition = local;
        r.drawIndex = static_cast<int>(i);
        hits.push_back(r);
    }
    return hits;
}

RaycastResult UiSystem::Raycast(Vec2 screenPoint) const {
    auto hits = RaycastAll(screenPoint);
    return hits.empty() ? RaycastResult{} : hits.front();
}

bool UiSystem::ScreenPointToLocal(const RectTransform* rect, Vec2 screenPoint, Vec2& local) const {
    if (!rect || !rect->node()) return false;
    const Canvas* nearest = nullptr;
    // Takes the nearest canvas that is active and enabled, starting at the node itself. Without
    // one, the screen point is used directly as world x and y, as for a screen-space canvas.
    for (Node* n = rect->node(); n && !nearest; n = n->parent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) nearest = c;
    Ray ray;
    bool ortho = true;
    if (nearest) {
        if (!RayFor(nearest, screenPoint, ray, ortho)) return false;
    } else {
        ray.origin = Vec3(screenPoint, 0.f);
    }
    Vec3 world;
    return PlanePoint(rect->node(), ray, ortho, local, world);
}

bool UiSystem::RectangleContainsScreenPoint(const RectTransform* rect, Vec2 screenPoint) const {
    Vec2 local;
    return ScreenPointToLocal(rect, screenPoint, local) && rect->rect().Contains(local);
}

void UiSystem::GetWorldCorners(const RectTransform* rect, Vec3 corners[4]) {
    // Uses the rect stored by the last layout. The corners go round the rect: Rect(-50, -20, 100,
    // 40) gives (-50, -20), (-50, 20), (50, 20), (50, -20) before the transform is applied.
    const Rect& r = rect->rect();
    const Transform& t = rect->node()->transform();
    corners[0] = t.TransformPoint(Vec3(r.x, r.y, 0.f));
    corners[1] = t.TransformPoint(Vec3(r.x, r.yMax(), 0.f));
    corners[2] = t.TransformPoint(Vec3(r.xMax(), r.yMax(), 0.f));
    corners[3] = t.TransformPoint(Vec3(r.xMax(), r.y, 0.f));
}

}  // namespace engine
