#include "world/world_components.h"

#include <functional>

#include "engine/prefab/component_registry.h"
#include "engine/prefab/field_reader.h"
#include "world/particle_system_target.h"

void RegisterWorldComponents(engine::ComponentRegistry& registry) {
    registry.Register<ParticleSystemTarget>("ParticleSystemTarget",
                                            std::function<void(ParticleSystemTarget&, engine::FieldReader&)>(
                                                [](ParticleSystemTarget& t, engine::FieldReader& r) {
                                                    r.Read("Speed", t.Speed);
                                                    r.Read("SpeedSmoothness", t.SpeedSmoothness);
                                                }));
}
