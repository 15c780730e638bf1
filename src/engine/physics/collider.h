#pragma once
// Base of the shapes that collide. A collider on a node belongs to the nearest enabled Rigidbody on
// that node or an ancestor (all of a body's colliders move as one compound); without one it is
// static scenery. A trigger reports overlaps and pushes nothing. The collider's layer is its
// node's layer.
#include <memory>

#include "engine/core/component.h"
#include "engine/physics/bounds.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderSlot;
struct ShapeHolder;

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Offset of the shape in the node's local space.
    const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& center);
    const PhysicMaterial& material() const { return material_; }
    void SetMaterial(const PhysicMaterial& material) { material_ = material; }

    int layer() const;
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape, disabled or not.
    Bounds bounds() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Subclasses call it when their size changes.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend struct PhysicsImpl;

    // The shape at this world scale, centred on the collider's origin (center is applied by the
    // world); none when the settings give no usable shape. forDynamicBody asks for a shape that a
    // moving body can carry.
    virtual std::unique_ptr<ShapeHolder> BuildShape(const Vec3& scale, bool forDynamicBody) const = 0;
    // Box around the shape in the collider's frame at this scale, around the centre offset.
    virtual Bounds LocalBounds(const Vec3& scale) const = 0;
    // Weight of the collider when a body places its centre of mass by itself.
    virtual float Volume(const Vec3& scale) const = 0;

    PhysicsWorld* world_ = nullptr;
    ColliderSlot* slot_ = nullptr;
    bool isTrigger_ = false;
    Vec3 center_{0.f};
    PhysicMaterial material_;
};

}  // namespace engine
