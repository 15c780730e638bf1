/*
 * Fills physics components from prefab data by registering one reader function per component type.
 * Each reader pulls its keys from a FieldReader and passes what it finds to the component's
 * setters, so a key that is absent leaves the component's present value alone. The box, sphere,
 * capsule and mesh readers first run a shared step for the common collider keys, then read their
 * own shape. Problems found here are reported through the reader, and reading goes on with the
 * next field where it can.
 */
#include "engine/physics/physics_prefab.h"

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/node.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/prefab/component_registry.h"

namespace engine {

namespace {

// Calls the setter only when Read succeeds, so the zero in the fresh value never overwrites a
// component's default. T must be named by the caller, as it can't be deduced from the arguments.
// No range is checked here; the value reaches the setter as read.
template <class T, class Setter>
void ReadInto(FieldReader& r, std::string_view key, Setter set) {
    T value{};
    if (r.Read(key, value)) set(value);
}

// "material": a physics material resource path, or the material itself as an object.
void ReadMaterial(Collider& c, FieldReader& r) {
    // The raw JSON is needed because the key may hold either of two kinds of value.
    const nlohmann::json* raw = r.Raw("material");
    if (!raw) return;
    std::optional<PhysicMaterial> material;
    // A string is loaded through the physics world of the component's engine. An object is written
    // back to text because FromJson parses text, and the material then takes r.where() as its
    // name.
    if (raw->is_string())
        material = PhysicsWorld::Of(c.engine()).LoadMaterial(raw->get<std::string>());
    else if (raw->is_object())
        material = PhysicMaterial::FromJson(raw->dump(), r.where());
    // A bad field inside a material object still gives a material, so the error is for a path that
    // fails to load or a value of another kind, such as a number.
    if (material)
        c.SetMaterial(*material);
    else
        r.Error("material", "is neither a physics material path that loads nor a material object");
}

void ReadCollider(Collider& c, FieldReader& r) {
    ReadInto<bool>(r, "isTrigger", [&](bool v) { c.SetTrigger(v); });
    ReadInto<Vec3>(r, "center", [&](const Vec3& v) { c.SetCenter(v); });
    ReadMaterial(c, r);
}

// Clears ok for an unknown name and never sets it, so the caller must pass it in as true. The flag
// is needed because None is also the value returned on failure; "None" itself is not in the table
// and counts as unknown.
RigidbodyConstraints ConstraintByName(const std::string& name, bool& ok) {
    static const std::pair<const char*, RigidbodyConstraints> kNames[] = {
        {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
        {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
        {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
        {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
        {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
        {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
        {"FreezePosition", RigidbodyConstraints::FreezePosition},
        {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
        {"FreezeAll", RigidbodyConstraints::FreezeAll},
    };
    for (const auto& [n, c] : kNames)
        if (name == n) return c;
    ok = false;
    return RigidbodyConstraints::None;
}

void ReadRigidbody(Rigidbody& b, FieldReader& r) {
    ReadInto<float>(r, "mass", [&](float v) { b.SetMass(v); });
    ReadInto<float>(r, "drag", [&](float v) { b.SetDrag(v); });
    ReadInto<float>(r, "angularDrag", [&](float v) { b.SetAngularDrag(v); });
    ReadInto<bool>(r, "useGravity", [&](bool v) { b.SetUseGravity(v); });
    ReadInto<bool>(r, "isKinematic", [&](bool v) { b.SetKinematic(v); });
    ReadInto<Vec3>(r, "centerOfMass", [&](const Vec3& v) { b.SetCenterOfMass(v); });
    std::vector<std::string> freezes;
    // The list replaces the body's constraints as a whole: an empty one sets None. An unknown name
    // is reported and skipped, and the other names still apply.
    if (r.Read("constraints", freezes)) {
        RigidbodyConstraints all = RigidbodyConstraints::None;
        for (const std::string& f : freezes) {
            bool ok = true;
            RigidbodyConstraints c = ConstraintByName(f, ok);
            if (ok)
                all = all | c;
            else
                r.Error("constraints", "has no member '" + f + "'");
        }
        b.SetConstraints(all);
    }
    // Starts from the body's current setting, which is written back only if ReadEnum succeeds. The
    // detection mode below works the same way.
    RigidbodyInterpolation interpolation = b.interpolation();
    if (r.ReadEnum(
            "interpolation", interpolation,
            {{"None", RigidbodyInterpolation::None}, {"Interpolate", RigidbodyInterpolation::Interpolate}}))
        b.SetInterpolation(interpolation);
    CollisionDetectionMode detection = b.collisionDetectionMode();
    if (r.ReadEnum("collisionDetection", detection,
                   {{"Discrete", CollisionDetectionMode::Discrete},
                    {"Continuous", CollisionDetectionMode::Continuous}}))
        b.SetCollisionDetectionMode(detection);
}

// Applies the common keys and convex first, so these hold even when the mesh data is turned down
// further on. Each early return leaves the collider with the mesh it had.
void ReadMesh(MeshCollider& m, FieldReader& r) {
    ReadCollider(m, r);
    ReadInto<bool>(r, "convex", [&](bool v) { m.SetConvex(v); });
    std::vector<float> coords;
    std::vector<int> indices;
    // Both reads run before either result is tested; joined in one || expression, a found vertex
    // list would leave the indices unread.
    bool hasVertices = r.Read("vertices", coords);
    bool hasIndices = r.Read("indices", indices);
    if (!hasVertices && !hasIndices) return;
    // Ten numbers leave a remainder of 1 and are refused; nine make three vertices, taken at i =
    // 0, 3 and 6.
    if (coords.size() % 3 != 0) {
        r.Error("vertices", "must hold x, y, z for every vertex");
        return;
    }
    auto mesh = std::make_shared<PhysicsMesh>();
    for (size_t i = 0; i + 2 < coords.size(); i += 3)
        mesh->vertices.emplace_back(coords[i], coords[i + 1], coords[i + 2]);
    for (int i : indices) {
        // Tested before the cast, which would turn -1 into 4294967295. One negative index drops
        // the whole mesh, while indices past the vertices are left for SetMesh to judge.
        if (i < 0) {
            r.Error("indices", "holds a negative index");
            return;
        }
        mesh->indices.push_back(static_cast<uint32_t>(i));
    }
    // Handed over only once complete, since the collider holds the mesh as const and shared.
    m.SetMesh(std::move(mesh));
}

// Reads center itself because it does not go through ReadCollider; isTrigger and material are
// therefore not read for wheels.
void ReadWheel(WheelCollider& w, FieldReader& r) {
    ReadInto<float>(r, "radius", [&](float v) { w.SetRadius(v); });
    ReadInto<float>(r, "suspensionDistance", [&](float v) { w.SetSuspensionDistance(v); });
    ReadInto<float>(r, "spring", [&](float v) { w.SetSpring(v); });
    ReadInto<float>(r, "damper", [&](float v) { w.SetDamper(v); });
    ReadInto<float>(r, "forwardFriction", [&](float v) { w.SetForwardFriction(v); });
    ReadInto<float>(r, "sidewaysFriction", [&](float v) { w.SetSidewaysFriction(v); });
    ReadInto<float>(r, "mass", [&](float v) { w.SetMass(v); });
    ReadInto<Vec3>(r, "center", [&](const Vec3& v) { w.SetCenter(v); });
}

}  // namespace

// The strings are the type names handed to the registry, each with the reader for that type.
void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<Rigidbody>("Rigidbody", ReadRigidbody);
    registry.Register<BoxCollider>("BoxCollider", [](BoxCollider& c, FieldReader& r) {
        ReadCollider(c, r);
        ReadInto<Vec3>(r, "size", [&](const Vec3& v) { c.SetSize(v); });
    });
    registry.Register<SphereCollider>("SphereCollider", [](SphereCollider& c, FieldReader& r) {
        ReadCollider(c, r);
        ReadInto<float>(r, "radius", [&](float v) { c.SetRadius(v); });
    });
    registry.Register<CapsuleCollider>("CapsuleCollider", [](CapsuleCollider& c, FieldReader& r) {
        ReadCollider(c, r);
        ReadInto<float>(r, "radius", [&](float v) { c.SetRadius(v); });
        ReadInto<float>(r, "height", [&](float v) { c.SetHeight(v); });
        CapsuleCollider::Axis axis = c.direction();
        if (r.ReadEnum("direction", axis,
                       {{"X", CapsuleCollider::Axis::X},
                        {"Y", CapsuleCollider::Axis::Y},
                        {"Z", CapsuleCollider::Axis::Z}}))
            c.SetDirection(axis);
    });
    registry.Register<MeshCollider>("MeshCollider", ReadMesh);
    registry.Register<WheelCollider>("WheelCollider", ReadWheel);
}

}  // namespace engine
