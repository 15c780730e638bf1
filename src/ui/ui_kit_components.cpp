/*
 * Ties the names that layouts write to component types in the registry it is given. A type with
 * authored fields also passes a reader that copies them from the prefab into the component; the
 * others are registered by name alone.
 */
#include "ui/ui_kit_components.h"

#include <functional>

#include "engine/prefab/component_registry.h"
#include "engine/prefab/field_reader.h"
#include "ui/custom_button.h"
#include "ui/scroll_rect_drag.h"
#include "ui/tween_loop.h"
#include "ui/widget_event.h"
#include "ui/widget_under_line.h"

void RegisterUiKitComponents(engine::ComponentRegistry& registry) {
    registry.Register<CustomButton>("CustomButton", std::function<void(CustomButton&, engine::FieldReader&)>(
                                                        [](CustomButton& b, engine::FieldReader& r) {
                                                            r.Read("NeedClickUpSound", b.NeedClickUpSound);
                                                        }));
    registry.Register<WidgetEvent>("WidgetEvent");
    registry.Register<ScrollRectDrag>("ScrollRectDrag",
                                      std::function<void(ScrollRectDrag&, engine::FieldReader&)>(
                                          [](ScrollRectDrag& d, engine::FieldReader& r) {
                                              // Key and member differ here: layouts write
                                              // "canvasGroup", the component keeps it as
                                              // canvasGroupPath.
                                              r.Read("canvasGroup", d.canvasGroupPath);
                                              r.Read("SoundKey", d.SoundKey);
                                          }));
    registry.Register<WidgetUnderLine>("WidgetUnderLine");
    // TweenLoop parses a whole list, so its own static ReadFields serves as the reader.
    registry.Register<TweenLoop>(
        "TweenLoop", std::function<void(TweenLoop&, engine::FieldReader&)>(&TweenLoop::ReadFields));
}
