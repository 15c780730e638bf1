#pragma once
// The ribbon behind a swinging melee weapon. Its points are kept in the space of `root` (the rider), so
// the ribbon travels with the rider instead of smearing along the road; each new point is smoothed
// into a few Catmull-Rom slices and the mesh is rebuilt every frame with fading colour and width.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"

namespace engine {
class Material;
class Mesh;
class Node;
}  // namespace engine

class MeleeWeaponTrail : public engine::Component {
public:
    struct Point {
        float timeCreated = 0.f;
        engine::Vec3 basePosition{0.f};
        engine::Vec3 tipPosition{0.f};
    };

    void Emit(bool emit) { _emit = emit; }
    void Use(bool use) { _use = use; }
    // Seconds of emission from now; 0 emits without limit.
    void emitTime(float seconds) { _emitTime = seconds; }

    // p in root's local space (p itself without a root).
    engine::Vec3 CalcPosition(const engine::Vec3& p) const;
    // One frame of the trail at game time `now`, `dt` seconds after the last.
    void Step(float now, float dt);

    bool _emit = true;
    bool _use = true;
    float _emitTime = 0.f;
    std::shared_ptr<engine::Material> _material;
    float _lifeTime = 1.f;
    std::vector<engine::Color> _colors;
    std::vector<float> _sizes;
    float _minVertexDistance = 0.1f;
    float _maxVertexDistance = 10.f;
    float _minVertexDistanceSqr = 0.f;
    float _maxVertexDistanceSqr = 0.f;
    float _maxAngle = 3.f;
    int subdivisions = 4;
    engine::Weak<engine::Node> _base;
    engine::Weak<engine::Node> _tip;
    std::vector<Point> _points;
    std::vector<Point> _smoothedPoints;
    engine::Weak<engine::Node> _trailObject;
    engine::Mesh* _trailMesh = nullptr;
    engine::Vec3 _lastPosition{0.f};
    // The node whose local space holds the ribbon; the rider sets it to itself.
    engine::Node* root = nullptr;
    // Names of the base and tip nodes below the trail, as the model gives them; found once it is built.
    std::string baseName;
    std::string tipName;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void AddPoint(float now, const engine::Vec3& p);
    void SmoothNewest();
    void RebuildMesh(float now);
    void UpdateLast();
};
