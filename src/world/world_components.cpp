/*
 * Ties the component names found in prefab data to their classes and, where a component has
 * settings, to a function that copies them from the data into the component. Plain values go
 * straight into the fields, while references to other nodes, such as the ends of a trail or the
 * bones of a spring skeleton, are kept as names. A bad value is reported through the reader, and
 * reading goes on with what is left.
 */
#include "world/world_components.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/prefab/component_registry.h"
#include "engine/resources/material.h"
#include "engine/resources/resources.h"
#include "world/animator_state_watcher.h"
#include "world/curved_map_controller.h"
#include "world/follow_camera.h"
#include "world/game_world_map.h"
#include "world/map_element_kinds.h"
#include "world/melee_weapon_trail.h"
#include "world/particle_system_target.h"
#include "world/path_animation.h"
#include "world/rocket.h"
#include "world/spring_collider.h"
#include "world/spring_skeleton.h"
#include "world/stamp_map_renderer.h"

// The quoted names are what the data is matched by. A member can be renamed freely, but changing
// its string cuts it off from existing prefabs.
void RegisterWorldComponents(engine::Resources& resources) {
    engine::ComponentRegistry& registry = resources.components();
    registry.Register<GameWorldMap>("GameWorldMap", [](GameWorldMap& m, engine::FieldReader& r) {
        r.Read("ActivateRange", m.ActivateRange);
        r.Read("DestroyRange", m.DestroyRange);
        r.Read("aiGenerateWidthSegments", m.aiGenerateWidthSegments);
        r.Read("aiGenerateWidth", m.aiGenerateWidth);
        r.Read("aiGenerateGridHeight", m.aiGenerateGridHeight);
        r.Read("aiGenerateOffsetZ", m.aiGenerateOffsetZ);
        r.Read("cycleMapViewDistance", m.cycleMapViewDistance);
    });
    RegisterMapElementKinds(registry);
    registry.Register<PathAnimation>("PathAnimation", [](PathAnimation& p, engine::FieldReader& r) {
        using E = engine::Ease;
        r.Read("waypoints", p.waypoints);
        r.Read("duration", p.duration);
        r.Read("delay", p.delay);
        // Only the names listed here can be used in data; another easing of the engine, such as
        // OutBack, needs its own entry first. The same goes for loopType, which leaves out
        // Incremental.
        r.ReadEnum("ease", p.ease,
                   {{"Linear", E::Linear},
                    {"InSine", E::InSine},
                    {"OutSine", E::OutSine},
                    {"InOutSine", E::InOutSine},
                    {"InQuad", E::InQuad},
                    {"OutQuad", E::OutQuad},
                    {"InOutQuad", E::InOutQuad}});
        r.Read("loops", p.loops);
        r.ReadEnum("loopType", p.loopType,
                   {{"Restart", engine::LoopType::Restart}, {"Yoyo", engine::LoopType::Yoyo}});
        r.Read("orientToPath", p.orientToPath);
    });
    // The function is stored and runs later, so it holds resources by reference and may only be
    // called while that object lives.
    registry.Register<MeleeWeaponTrail>("MeleeWeaponTrail", [&resources](MeleeWeaponTrail& t,
                                                                         engine::FieldReader& r) {
        r.Read("_emit", t._emit);
        r.Read("_use", t._use);
        r.Read("_emitTime", t._emitTime);
        r.Read("_lifeTime", t._lifeTime);
        r.Read("_minVertexDistance", t._minVertexDistance);
        r.Read("_maxVertexDistance", t._maxVertexDistance);
        r.Read("_maxAngle", t._maxAngle);
        r.Read("subdivisions", t.subdivisions);
        r.Read("_sizes", t._sizes);
        r.Read("_base", t.baseName);
        r.Read("_tip", t.tipName);
        std::string material;
        // A trail without the key is no error. Only a name that loads nothing is reported, and the
        // trail is kept with a null material.
        if (r.Read("_material", material)) {
            t._material = resources.Load<engine::Material>(material);
            if (!t._material)
                r.Error("_material", "names no material '" + material + "'; the default one draws");
        }
        if (const nlohmann::json* colors = r.Raw("_colors")) {
            for (const nlohmann::json& c : *colors) {
                // Type and length are tested before the elements are read, because indexing a
                // constant array past its end is undefined. A single number in place of the list
                // is iterated as one element and ends in the same error.
                if (!c.is_array() || c.size() != 4 ||
                    !std::all_of(c.begin(), c.end(), [](const nlohmann::json& x) { return x.is_number(); })) {
                    r.Error("_colors", "should be a list of [r, g, b, a]");
                    // One bad colour discards the whole list: [[1, 1, 1, 1], [1, 0, 0]] leaves
                    // _colors empty instead of holding its first entry alone.
                    t._colors.clear();
                    break;
                }
                t._colors.emplace_back(c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                                       c[3].get<float>());
            }
        }
    });
    registry.Register<ZP::SpringCollider>(
        "ZP.SpringCollider",
        [](ZP::SpringCollider& c, engine::FieldReader& r) { r.Read("Radius", c.Radius); });
    registry.Register<ZP::SpringSkeleton>(
        "ZP.SpringSkeleton", [](ZP::SpringSkeleton& s, engine::FieldReader& r) {
            r.Read("Gravity", s.Gravity);
            r.Read("RandomGravity", s.RandomGravity);
            r.Read("RandomGravitySpeed", s.RandomGravitySpeed);
            r.Read("StiffnessScale", s.StiffnessScale);
            r.Read("DynamicRatio", s.DynamicRatio);
            r.Read("DragScale", s.DragScale);
            // The data's "Colliders" and "Bones" fill colliderNames and boneNames. The skeleton's
            // members Colliders and Bones are not touched here.
            r.Read("Colliders", s.colliderNames);
            if (const nlohmann::json* bones = r.Raw("Bones")) {
                for (const nlohmann::json& b : *bones) {
                    // is_object comes first because value() throws on anything else. The null
                    // default lets one test catch both a missing name and one that is not a
                    // string.
                    if (!b.is_object() || !b.value("node", nlohmann::json()).is_string() ||
                        !b.value("FixNode", nlohmann::json()).is_string()) {
                        r.Error("Bones", "each bone needs the names \"node\" and \"FixNode\"");
                        // Only the faulty bone is dropped and the others still load, unlike the
                        // colours of a trail.
                        continue;
                    }
                    // Added only after the checks, so each entry has both of its names. The
                    // reference is used only within this pass, as the next emplace_back may move
                    // the entries.
                    ZP::SpringSkeleton::BoneNames& n = s.boneNames.emplace_back();
                    n.bone = b["node"].get<std::string>();
                    n.tip = b["FixNode"].get<std::string>();
                    // Pairs each optional key with the field it sets. A missing key, or one that
                    // is reported for not being a number, leaves the default: a bone that gives
                    // only Radius 0.1 keeps Stiffness, Drag and DynamicRatio at 1.
                    for (auto [key, field] :
                         {std::pair{"Stiffness", &n.Stiffness}, std::pair{"Radius", &n.Radius},
                          std::pair{"Drag", &n.Drag}, std::pair{"DynamicRatio", &n.DynamicRatio}}) {
                        auto v = b.find(key);
                        if (v == b.end()) continue;
                        if (v->is_number())
                            *field = v->get<float>();
                        else
                            r.Error("Bones", std::string("a bone's \"") + key + "\" should be a number");
                    }
                }
            }
        });
    // Registered without a reading function, as is Rocket below, so no settings are taken from the
    // data here.
    registry.Register<AnimatorStateWatcher>("AnimatorStateWatcher");
    registry.Register<FollowCamera>("FollowCamera", [](FollowCamera& c, engine::FieldReader& r) {
        r.Read("horizontalFactor", c.horizontalFactor);
        r.Read("smoothness", c.smoothness);
    });
    registry.Register<Rocket>("Rocket");
    registry.Register<ParticleSystemTarget>("ParticleSystemTarget",
                                            [](ParticleSystemTarget& t, engine::FieldReader& r) {
                                                r.Read("Speed", t.Speed);
                                                r.Read("SpeedSmoothness", t.SpeedSmoothness);
                                            });
}
