/*
 * Finds a canvas's place among nested canvases by walking up the node tree on each call. Nothing
 * is cached, so reparenting or disabling an ancestor shows at the next query. Enabling and
 * disabling add and remove the canvas at the UI system.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
// Inactive or disabled canvases are skipped, so a canvas with only such ancestors counts as a
// root.
Canvas* ParentCanvas(const Canvas& c) {
    for (Node* n = c.node()->parent(); n; n = n->parent())
        if (auto* p = n->GetComponent<Canvas>(); p && p->isActiveAndEnabled()) return p;
    return nullptr;
}
}  // namespace

void Canvas::SetScaleFactor(float factor) {
    if (!std::isfinite(factor) || factor <= 0.f) {
        LOG_WARN("ui") << "canvas '" << name() << "': scale factor " << factor << " refused; keeping "
                       << scaleFactor_;
        return;
    }
    scaleFactor_ = factor;
}

bool Canvas::isRootCanvas() const {
    return ParentCanvas(*this) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = ParentCanvas(*c))
        c = p;
    return const_cast<Canvas*>(c);
}

int Canvas::effectiveSortingOrder() const {
    const Canvas* c = this;
    // Without overrideSorting, order 5 under a root of order 2 gives 2; with it, 5.
    while (!c->overrideSorting) {
        Canvas* p = ParentCanvas(*c);
        if (!p) break;
        c = p;
    }
    return c->sortingOrder;
}

void Canvas::Awake() {
    // A canvas is always a rect, whatever the layout file said.
    if (!GetComponent<RectTransform>()) node()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    if (auto* ui = UiSystem::Of(engine())) ui->AddCanvas(this);
}

void Canvas::OnDisable() {
    if (auto* ui = UiSystem::Of(engine())) ui->RemoveCanvas(this);
}

}  // namespace engine
