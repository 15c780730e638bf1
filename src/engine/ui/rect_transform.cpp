/*
 * Passes a layout change on to the engine, if the component has a node.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/engine.h"

namespace engine {

void RectTransform::Changed() {
    if (Node* n = node()) n->engine().NoteLayoutChange();
}

}  // namespace engine
