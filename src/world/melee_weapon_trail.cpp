/*
 * A ribbon is drawn behind a moving blade given by a base and a tip node. Start creates a separate
 * node with the mesh, and LateUpdate passes the clock to Step. Step samples the blade into
 * _points, drops what is older than _lifeTime and rebuilds the mesh from _smoothedPoints, the
 * finer list that SmoothNewest fills with curve samples. Positions are kept in the space of root
 * when there is one, so every position goes through CalcPosition before it is stored.
 */
#include "world/melee_weapon_trail.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "world/interpolate.h"

namespace {

// Two neighbouring entries and the share t between them.
struct GradientStep {
    size_t lo = 0, hi = 0;
    float t = 0.f;
};

// Where age a in 0..1 falls in a gradient of `count` entries. hi is clamped value-first to 1..count-1
// before the list's bounds, which is what makes a one-entry gradient read its only entry.
GradientStep Lookup(size_t count, float a) {
    // The count must be at least 1, so callers test for an empty list first. With 3 entries and a
    // = 0.75, ct is 1.5, which gives entries 1 and 2 with t = 0.5.
    const int last = int(count) - 1;
    const float ct = a * float(last);
    const int lo = engine::math::Clamp(int(std::floor(ct)), 0, last);
    const int hi = engine::math::Clamp(engine::math::Clamp(int(std::ceil(ct)), 1, last), 0, last);
    // At a = 1 lo and hi are both the last entry, and t is set to 0 because there is no span to
    // divide by.
    return {size_t(lo), size_t(hi), lo == hi ? 0.f : engine::math::InverseLerp(float(lo), float(hi), ct)};
}

engine::Color GradientColor(const std::vector<engine::Color>& colors, float a) {
    const GradientStep g = Lookup(colors.size(), a);
    const engine::Color& x = colors[g.lo];
    const engine::Color& y = colors[g.hi];
    return engine::Color(x.r + (y.r - x.r) * g.t, x.g + (y.g - x.g) * g.t, x.b + (y.b - x.b) * g.t,
                         x.a + (y.a - x.a) * g.t);
}

float GradientSize(const std::vector<float>& sizes, float a) {
    const GradientStep g = Lookup(sizes.size(), a);
    return sizes[g.lo] + (sizes[g.hi] - sizes[g.lo]) * g.t;
}

}  // namespace

void MeleeWeaponTrail::Awake() {
    // An empty name leaves the field as it was, while a name that is not found sets it to null.
    // Without both nodes no points are added.
    for (auto [name, field] : {std::pair{&baseName, &_base}, std::pair{&tipName, &_tip}}) {
        if (name->empty()) continue;
        engine::Node* found = node()->FindDeep(*name);
        if (!found)
            LOG_ERROR("world") << "trail '" << node()->name() << "': no node '" << *name << "' below it";
        *field = found;
    }
    // Squared once here, so Step can compare squared distances without taking a root.
    _minVertexDistanceSqr = _minVertexDistance * _minVertexDistance;
    _maxVertexDistanceSqr = _maxVertexDistance * _maxVertexDistance;
}

void MeleeWeaponTrail::Start() {
    // The rider sets root after the model is built, so the ribbon's node waits for the first frame.
    _lastPosition = CalcPosition(transform().position());
    // Under root with an identity transform, the mesh shares the space in which CalcPosition gives
    // the points. Without root both are in world space.
    engine::Node* trail = root ? root->CreateChild("Trail") : engine().CreateNode("Trail");
    trail->transform().SetLocalPosition(engine::Vec3(0.f));
    trail->transform().SetLocalRotation(engine::math::Identity());
    trail->transform().SetLocalScale(engine::Vec3(1.f));
    auto* filter = trail->AddComponent<engine::MeshFilter>();
    auto* renderer = trail->AddComponent<engine::MeshRenderer>();
    if (_material) renderer->SetSharedMaterial(_material);
    // Off while there is no ribbon: an empty mesh is not worth a draw (nor the renderer's complaint).
    renderer->SetEnabled(false);
    // This points into the filter on the trail's node, so it is valid only as long as that node
    // lives; OnDestroy clears it.
    _trailMesh = &filter->mesh();
    _trailMesh->SetName(node()->name() + "TrailMesh");
    _trailObject = trail;
}

void MeleeWeaponTrail::OnDestroy() {
    // The ribbon's node hangs under root or stands alone, not under this node, so it has to be
    // destroyed explicitly.
    if (engine::Node* trail = _trailObject.get()) engine().Destroy(trail);
    _trailMesh = nullptr;
}

engine::Vec3 MeleeWeaponTrail::CalcPosition(const engine::Vec3& p) const {
    return root ? root->transform().InverseTransformPoint(p) : p;
}

void MeleeWeaponTrail::LateUpdate() {
    const engine::Time& time = engine().time();
    Step(float(time.time()), time.deltaTime());
}

void MeleeWeaponTrail::Step(float now, float dt) {
    if (!_use) return;
    bool add = _emit;
    // An _emitTime of 0 means emitting without a time limit; any other value counts down.
    if (_emit && _emitTime != 0.f) {
        _emitTime -= dt;
        // A countdown that lands exactly on 0 would read as no limit, so it is moved to -1. With
        // 0.02 left and dt 0.02 the result is 0, then -1, and emission ends.
        if (_emitTime == 0.f) _emitTime = -1.f;
        if (_emitTime <= 0.f) {
            _emit = false;
            add = false;
        }
    }
    if (add) {
        const engine::Vec3 p = CalcPosition(transform().position());
        // Measured from where the last point was added, not from the previous frame, so slow
        // motion adds up until it passes the minimum.
        const engine::Vec3 delta = _lastPosition - p;
        const float d2 = glm::dot(delta, delta);
        if (d2 > _minVertexDistanceSqr) {
            // The bend below needs two segments, hence three points; until then every move past
            // the minimum adds one.
            bool make = _points.size() < 3;
            if (!make) {
                const size_t n = _points.size();
                const engine::Vec3 l1 = _points[n - 2].tipPosition - _points[n - 3].tipPosition;
                const engine::Vec3 l2 = _points[n - 1].tipPosition - _points[n - 2].tipPosition;
                const float lengths = glm::length(l1) * glm::length(l2);
                float angle = 0.f;
                // Segments of no length have no direction and count as straight. The clamp keeps
                // rounding from pushing the cosine outside the range acos accepts.
                if (lengths >= 1e-15f)
                    angle =
                        glm::degrees(std::acos(engine::math::Clamp(glm::dot(l1, l2) / lengths, -1.f, 1.f)));
                // A new point is worth it where the tip's path bends sharply or the gap has grown
                // too long; otherwise the newest point is just moved along.
                make = angle > _maxAngle || d2 > _maxVertexDistanceSqr;
            }
            if (make)
                AddPoint(now, p);
            else
                UpdateLast();
        } else if (!_points.empty()) {
            UpdateLast();
        }
    }

    // Both lists expire by their own time stamps, and this runs even when emission is off, so a
    // finished trail shrinks away.
    std::erase_if(_points, [&](const Point& pt) { return now - pt.timeCreated > _lifeTime; });
    std::erase_if(_smoothedPoints, [&](const Point& pt) { return now - pt.timeCreated > _lifeTime; });
    if ((_points.empty() || _smoothedPoints.empty()) && _trailMesh) _trailMesh->Clear();
    // One pair of vertices makes no surface; RebuildMesh relies on at least two points.
    if (_smoothedPoints.size() >= 2) RebuildMesh(now);
    if (engine::Node* trail = _trailObject.get())
        if (auto* renderer = trail->GetComponent<engine::MeshRenderer>())
            renderer->SetEnabled(_trailMesh && !_trailMesh->vertices().empty());
}

void MeleeWeaponTrail::UpdateLast() {
    engine::Node* base = _base.get();
    engine::Node* tip = _tip.get();
    if (!base || !tip || _points.empty()) return;
    const engine::Vec3 b = CalcPosition(base->transform().position());
    const engine::Vec3 t = CalcPosition(tip->transform().position());
    // The newest end stays on the blade between samples. Its time stamp is left alone, so it ages
    // from when it was added.
    _points.back().basePosition = b;
    _points.back().tipPosition = t;
    if (!_smoothedPoints.empty()) {
        _smoothedPoints.back().basePosition = b;
        _smoothedPoints.back().tipPosition = t;
    }
}

void MeleeWeaponTrail::AddPoint(float now, const engine::Vec3& p) {
    engine::Node* base = _base.get();
    engine::Node* tip = _tip.get();
    if (!base || !tip) return;
    Point point;
    point.basePosition = CalcPosition(base->transform().position());
    point.tipPosition = CalcPosition(tip->transform().position());
    point.timeCreated = now;
    _points.push_back(point);
    _lastPosition = p;
    // Reserves room for the finer curve: with 4 subdivisions the first point adds 1 entry and each
    // later one 5. The copies hold the newest position until SmoothNewest overwrites them.
    const int copies = _smoothedPoints.empty() ? 1 : 1 + subdivisions;
    for (int i = 0; i < copies; ++i)
        _smoothedPoints.push_back(point);
    // The curve is drawn through the newest four points, so it cannot start earlier.
    if (_points.size() >= 4) SmoothNewest();
}

void MeleeWeaponTrail::SmoothNewest() {
    const size_t n = _points.size();
    std::vector<engine::Vec3> tips, bases;
    for (size_t i = n - 4; i < n; ++i) {
        tips.push_back(_points[i].tipPosition);
        bases.push_back(_points[i].basePosition);
    }
    const std::vector<engine::Vec3> tipSamples = Interpolate::NewCatmullRom(tips, subdivisions, false);
    const std::vector<engine::Vec3> baseSamples = Interpolate::NewCatmullRom(bases, subdivisions, false);
    const int c = int(tipSamples.size());
    const float first = _points[n - 4].timeCreated, last = _points[n - 1].timeCreated;
    const int smoothed = int(_smoothedPoints.size());
    for (int k = 0; k < c; ++k) {
        // Samples are lined up with the end of the list: with 16 smoothed points and 13 samples,
        // sample 0 goes to index 3 and sample 12 to index 15.
        const int index = smoothed - (c - k);
        // Old entries may have expired, leaving fewer than there are samples; the earliest samples
        // are then skipped.
        if (index < 0 || index >= smoothed) continue;
        Point& s = _smoothedPoints[size_t(index)];
        s.basePosition = baseSamples[size_t(k)];
        s.tipPosition = tipSamples[size_t(k)];
        // Time stamps are spread evenly between the first and last of the four points, so that
        // fading and expiry run gradually along the ribbon.
        s.timeCreated = first + (last - first) * engine::math::Clamp01(float(k) / float(c));
    }
}

void MeleeWeaponTrail::RebuildMesh(float now) {
    if (!_trailMesh) return;
    const size_t count = _smoothedPoints.size();
    std::vector<engine::Vec3> vertices(count * 2);
    std::vector<engine::Color> colors(count * 2);
    std::vector<engine::Vec2> uv(count * 2);
    std::vector<uint32_t> triangles;
    // Needs a count of at least 1, since 0 would wrap round in the unsigned subtraction; Step
    // calls with 2 or more.
    triangles.reserve((count - 1) * 6);
    for (size_t n = 0; n < count; ++n) {
        const Point& p = _smoothedPoints[n];
        // Age as a share of the lifetime: 0 when new, 1 when about to expire.
        const float a = (now - p.timeCreated) / _lifeTime;
        const float fade = 1.f - engine::math::Clamp01(a);
        engine::Color color =
            _colors.empty() ? engine::Color(fade, fade, fade, fade) : GradientColor(_colors, a);
        const float w = _sizes.empty() ? 0.f : GradientSize(_sizes, a);
        const engine::Vec3 blade = p.tipPosition - p.basePosition;
        // w widens the ribbon by half its share at each end. A blade from 0 to 2 with w = 0.5 is
        // drawn from -0.5 to 2.5, and w = 0 keeps its true length.
        vertices[2 * n] = p.basePosition - blade * (w * 0.5f);
        vertices[2 * n + 1] = p.tipPosition + blade * (w * 0.5f);
        colors[2 * n] = colors[2 * n + 1] = color;
        // Runs from the oldest point to the newest and stops short of 1: four points get 0, 0.25,
        // 0.5 and 0.75.
        const float u = float(n) / float(count);
        uv[2 * n] = engine::Vec2(u, 0.f);
        uv[2 * n + 1] = engine::Vec2(u, 1.f);
        if (n > 0) {
            const uint32_t i = uint32_t(n);
            // Two triangles join this pair of vertices to the previous one. For n = 1 they are 0,
            // 1, 2 and 3, 2, 1, which keeps the same winding for both.
            triangles.insert(triangles.end(), {2 * i - 2, 2 * i - 1, 2 * i, 2 * i + 1, 2 * i, 2 * i - 1});
        }
    }
    // Emptied first, so indices from a longer ribbon never meet a shorter vertex list.
    _trailMesh->Clear();
    _trailMesh->SetVertices(std::move(vertices));
    _trailMesh->SetColors(std::move(colors));
    _trailMesh->SetUVs(std::move(uv));
    _trailMesh->SetTriangles(std::move(triangles));
}
