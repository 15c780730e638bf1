/*
 * Fills the registry that turns a component name in a scene or layout file into a typed object.
 * Two types also pass a reader, which copies named fields from the file into the component; the
 * others are registered by name alone. The whole set goes in engine first, then UI kit, world and
 * application frame, and main does this before it loads the start scene.
 */
#include "main/app_components.h"

#include <functional>

#include "app/canvas_scaler_adjust.h"
#include "app/editor_scene.h"
#include "app/loading_blank_scene.h"
#include "app/loading_scene_fade.h"
#include "app/screen_adapter.h"
#include "app/splash_node.h"
#include "app/world_preview_scene.h"
#include "engine/engine_components.h"
#include "engine/prefab/component_registry.h"
#include "engine/prefab/field_reader.h"
#include "engine/resources/resources.h"
#include "garage/motorcycle_scene.h"
#include "garage/weapon_scene.h"
#include "race/game_scene.h"
#include "race/game_scene_national_day_button.h"
#include "race/game_scene_signin_button.h"
#include "ui/ui_kit_components.h"
#include "world/world_components.h"

void RegisterAppComponents(engine::ComponentRegistry& registry) {
    registry.Register<LoadingSceneFade>(
        "LoadingSceneFade",
        std::function<void(LoadingSceneFade&, engine::FieldReader&)>(
            [](LoadingSceneFade& f, engine::FieldReader& r) { r.Read("image", f.imagePath); }));
    // The strings are the keys the data files spell, so renaming the class or a member is free,
    // while changing a string cuts off the files that use it.
    registry.Register<CanvasScalerAdjust>("CanvasScalerAdjust",
                                          std::function<void(CanvasScalerAdjust&, engine::FieldReader&)>(
                                              [](CanvasScalerAdjust& c, engine::FieldReader& r) {
                                                  r.Read("Scale", c.Scale);
                                                  r.Read("MinWidth", c.MinWidth);
                                                  r.Read("MinHeight", c.MinHeight);
                                                  // The key and the member differ here: "camera" fills
                                                  // cameraPath.
                                                  r.Read("camera", c.cameraPath);
                                              }));
    registry.Register<ScreenAdapter>("ScreenAdapter");
    registry.Register<LoadingBlankScene>("LoadingBlankScene");
    registry.Register<GameScene>("GameScene");
    registry.Register<MotorcycleScene>("MotorcycleScene");
    registry.Register<WeaponScene>("WeaponScene");
    registry.Register<GameSceneSigninButton>("GameSceneSigninButton");
    registry.Register<GameSceneNationalDayButton>("GameSceneNationalDayButton");
    // The level to build is not read here; main puts it in the static levelKey before the scene
    // loads.
    registry.Register<WorldPreviewScene>("WorldPreviewScene");
    registry.Register<EditorScene>("EditorScene");
    registry.Register<SplashNode>("SplashNode");
}

void RegisterGameComponents(engine::Resources& resources) {
    engine::RegisterEngineComponents(resources);
    RegisterUiKitComponents(resources.components());
    RegisterWorldComponents(resources);
    RegisterAppComponents(resources.components());
}
