/*
 * Fills render components from the fields of prefab data. RegisterRenderComponents gives the
 * registry one reader function for each component type, and the helpers above it handle the values
 * that take more than one form: materials, curves, and the particle system with its modules.
 * Readers write straight into the component, so what is already there serves as the default for a
 * key that is left out. Values these readers reject are reported through the FieldReader, and
 * reading goes on with the next field.
 */
#include "engine/render/render_components.h"

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/node.h"
#include "engine/prefab/component_registry.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/vignette.h"
#include "engine/resources/json_values.h"
#include "engine/resources/material.h"
#include "engine/resources/resources.h"

namespace engine {

namespace {

// "material": a material resource path, or a material written out in place.
void ReadMaterial(Renderer& r, FieldReader& f, const char* key = "material") {
    // A missing key is no error: the renderer keeps the material it has.
    const nlohmann::json* raw = f.Raw(key);
    if (!raw) return;
    std::shared_ptr<Material> m;
    if (raw->is_string()) {
        // With no Resources service m stays empty, and the path is reported just like one that
        // fails to load.
        if (Resources* res = Resources::Of(r.engine())) m = res->Load<Material>(raw->get<std::string>());
        if (!m) {
            f.Error(key, "names no material '" + raw->get<std::string>() + "'; the default one draws");
            return;
        }
    } else if (raw->is_object()) {
        m = Material::FromJson(*raw, f.where());
        // Nothing is set when the object gives no material, so the renderer keeps its current one.
        if (!m) return;
    } else {
        f.Error(key, "should be a material path or a material object");
        return;
    }
    r.SetSharedMaterial(std::move(m));
}

// The particle system is handled apart because its material is a plain public field, set here
// directly and not through SetSharedMaterial. An empty result is a valid state for it and means
// the default dots.
void ReadMaterial(ParticleSystem& p, FieldReader& f) {
    const nlohmann::json* raw = f.Raw("material");
    if (!raw) return;
    if (raw->is_string()) {
        if (Resources* res = Resources::Of(p.engine()))
            p.material = res->Load<Material>(raw->get<std::string>());
        if (!p.material)
            f.Error("material", "names no material '" + raw->get<std::string>() + "'; default dots");
    } else if (raw->is_object()) {
        p.material = Material::FromJson(*raw, f.where());
    } else {
        f.Error("material", "should be a material path or a material object");
    }
}

// A number, or [min, max] for a random value between them.
void ReadCurve(FieldReader& f, const char* key, MinMaxCurve& out) {
    const nlohmann::json* raw = f.Raw(key);
    if (!raw) return;
    // Parsed into locals first, so a pair whose second value is bad leaves out untouched. A plain
    // 3 becomes min = max = 3, which Evaluate returns without drawing a random number; [2, 5]
    // draws one between the two.
    float a = 0.f, b = 0.f;
    if (json::ToFloat(*raw, a)) {
        out = MinMaxCurve(a);
    } else if (raw->is_array() && raw->size() == 2 && json::ToFloat((*raw)[0], a) &&
               json::ToFloat((*raw)[1], b)) {
        out = MinMaxCurve(a, b);
    } else {
        f.Error(key, "should be a number or [min, max]; default kept");
    }
}

// A match from Find wins; FindDeep is asked only when there is none. Null when both fail.
Node* FindNode(Node* from, const std::string& path) {
    if (Node* n = from->Find(path)) return n;
    return from->FindDeep(path);
}

// The keys lie flat in one object although the component splits them into modules: "emission" is
// just the on/off flag, and "rateOverTime" and "bursts" stand beside it.
void ReadParticles(ParticleSystem& p, FieldReader& f) {
    auto& m = p.main;
    f.Read("duration", m.duration);
    f.Read("looping", m.loop);
    f.Read("startDelay", m.startDelay);
    ReadCurve(f, "startLifetime", m.startLifetime);
    ReadCurve(f, "startSpeed", m.startSpeed);
    ReadCurve(f, "startSize", m.startSize);
    ReadCurve(f, "startRotation", m.startRotation);
    f.Read("startColor", m.startColor);
    f.Read("gravityModifier", m.gravityModifier);
    f.ReadEnum("simulationSpace", m.simulationSpace,
               {{"Local", ParticleSystemSimulationSpace::Local},
                {"World", ParticleSystemSimulationSpace::World},
                {"Custom", ParticleSystemSimulationSpace::Custom}});
    std::string custom;
    // The node is looked up now, by name, so it must already exist when this reader runs. Naming
    // one does not switch the space: simulationSpace has to be "Custom" as well.
    if (f.Read("customSimulationSpace", custom)) {
        if (Node* n = FindNode(p.node(), custom))
            m.customSimulationSpace = Weak<Node>(n);
        else
            f.Error("customSimulationSpace", "names no node '" + custom + "' below it; the world is used");
    }
    f.Read("playOnAwake", m.playOnAwake);
    f.Read("maxParticles", m.maxParticles);
    f.Read("useUnscaledTime", m.useUnscaledTime);
    f.Read("simulationSpeed", m.simulationSpeed);
    f.Read("emission", p.emission.enabled);
    ReadCurve(f, "rateOverTime", p.emission.rateOverTime);
    if (const nlohmann::json* bursts = f.Raw("bursts")) {
        bool ok = bursts->is_array();
        // Entries are added as they are read, and the first bad one ends the walk, so the bursts
        // before it stay. The count may be written as a fraction and is cut: [0.5, 10.7] gives 10
        // particles at 0.5 seconds.
        for (size_t i = 0; ok && i < bursts->size(); ++i) {
            const auto& b = (*bursts)[i];
            float t = 0.f, n = 0.f;
            ok =
                b.is_array() && b.size() == 2 && json::ToFloat(b[0], t) && json::ToFloat(b[1], n) && n >= 0.f;
            if (ok) p.emission.bursts.push_back({t, int(n)});
        }
        if (!ok) f.Error("bursts", "should be a list of [time, count]; the rest left out");
    }
    if (const nlohmann::json* shape = f.Raw("shape")) {
        if (shape->is_string() && shape->get<std::string>() == "None") {
            p.shape.enabled = false;
        } else if (shape->is_object()) {
            // An object without a type counts as a cone. Missing radius, angle or boxSize keep the
            // values the module already has.
            std::string type = shape->value("type", std::string("Cone"));
            static const std::pair<const char*, ParticleSystemShapeType> kTypes[] = {
                {"Sphere", ParticleSystemShapeType::Sphere},
                {"Hemisphere", ParticleSystemShapeType::Hemisphere},
                {"Cone", ParticleSystemShapeType::Cone},
                {"Box", ParticleSystemShapeType::Box},
                {"Circle", ParticleSystemShapeType::Circle},
                {"Mesh", ParticleSystemShapeType::Mesh}};
            bool known = false;
            for (const auto& [n, t] : kTypes)
                if (type == n) {
                    p.shape.shapeType = t;
                    known = true;
                }
            // Nothing is assigned for an unknown type; the cone comes from the default of
            // shapeType.
            if (!known) f.Error("shape", "has no type '" + type + "'; a cone is used");
            if (auto it = shape->find("radius"); it != shape->end()) json::ToFloat(*it, p.shape.radius);
            if (auto it = shape->find("angle"); it != shape->end()) json::ToFloat(*it, p.shape.angle);
            if (auto it = shape->find("boxSize"); it != shape->end()) json::ToVec3(*it, p.shape.boxSize);
            // A built-in shape by name; game code sets any other mesh.
            if (auto it = shape->find("mesh"); it != shape->end()) {
                // Read whatever the shape type is, so a mesh may be given with a type other than
                // Mesh. A value that is not a string takes the same path as an unknown name.
                auto prim = it->is_string() ? PrimitiveByName(it->get<std::string>()) : std::nullopt;
                if (prim)
                    p.shape.mesh = PrimitiveMesh(*prim);
                else
                    f.Error("shape", "mesh should name a built-in mesh (Cube, Sphere, ...); none used");
            }
        } else {
            f.Error("shape", "should be \"None\" or an object with a type");
        }
    }
    if (const nlohmann::json* col = f.Raw("colorOverLifetime")) {
        // Built aside and moved in only when every entry is good, so unlike the bursts one bad key
        // drops the whole gradient. An empty list is refused too.
        Gradient g;
        bool ok = col->is_array() && !col->empty();
        for (size_t i = 0; ok && i < col->size(); ++i) {
            const auto& k = (*col)[i];
            GradientKey key;
            // The order of the tests matters: k must be known to hold two values before they are
            // indexed.
            ok = k.is_array() && k.size() == 2 && json::ToFloat(k[0], key.time) &&
                 json::ToColor(k[1], key.color);
            if (ok) g.keys.push_back(key);
        }
        if (ok) {
            // The gradient expects its keys by time, while the data may list them in any order. A
            // stable sort keeps keys of equal time in the order written.
            std::stable_sort(g.keys.begin(), g.keys.end(),
                             [](const GradientKey& a, const GradientKey& b) { return a.time < b.time; });
            p.colorOverLifetime.enabled = true;
            p.colorOverLifetime.color = std::move(g);
        } else {
            f.Error("colorOverLifetime", "should be a list of [time, colour]; left off");
        }
    }
    std::vector<float> size;
    // Giving the key is what switches the module on; there is no separate flag. [1, 0] sets start
    // to 1 and end to 0.
    if (f.Read("sizeOverLifetime", size)) {
        if (size.size() == 2) {
            p.sizeOverLifetime.enabled = true;
            p.sizeOverLifetime.start = size[0];
            p.sizeOverLifetime.end = size[1];
        } else {
            f.Error("sizeOverLifetime", "should be [start, end]; left off");
        }
    }
    int seed = 0;
    // Read as a signed number and wrapped: -1 becomes 4294967295, a fixed seed like any other. 0
    // still means a seed of the system's own.
    if (f.Read("randomSeed", seed)) p.randomSeed = uint32_t(seed);
    ReadMaterial(p, f);
}

}  // namespace

void RegisterRenderComponents(ComponentRegistry& reg) {
    reg.Register<Camera>("Camera", [](Camera& c, FieldReader& f) {
        f.Read("orthographic", c.orthographic);
        f.Read("fieldOfView", c.fieldOfView);
        f.Read("orthographicSize", c.orthographicSize);
        f.Read("nearClipPlane", c.nearClipPlane);
        f.Read("farClipPlane", c.farClipPlane);
        f.Read("depth", c.depth);
        f.ReadEnum("clearFlags", c.clearFlags,
                   {{"Skybox", CameraClearFlags::Skybox},
                    {"SolidColor", CameraClearFlags::SolidColor},
                    {"Depth", CameraClearFlags::Depth},
                    {"Nothing", CameraClearFlags::Nothing}});
        f.Read("backgroundColor", c.backgroundColor);
        std::vector<int> layers;
        if (f.Read("cullingMask", layers)) {
            // Cleared only when the key is given, so the list replaces the default mask instead of
            // adding to it. [0, 5] gives 1 + 32 = 33, and an empty list leaves no layer. The shift
            // is on 1u because layer 31 needs the top bit.
            c.cullingMask = 0;
            for (int l : layers) {
                if (l >= 0 && l < 32)
                    c.cullingMask |= 1u << l;
                else
                    f.Error("cullingMask", "has layer " + std::to_string(l) + ", outside 0..31; left out");
            }
        }
        Vec4 r;
        // Four numbers, passed to Rect in the order written; the camera's rect is untouched when
        // the read fails.
        if (f.Read("rect", r)) c.rect = Rect(r.x, r.y, r.z, r.w);
    });
    reg.Register<Light>("Light", [](Light& l, FieldReader& f) {
        f.ReadEnum("type", l.type, {{"Directional", LightType::Directional}});
        f.Read("color", l.color);
        f.Read("intensity", l.intensity);
    });
    reg.Register<MeshFilter>("MeshFilter", [](MeshFilter& m, FieldReader& f) {
        std::string name;
        // Without the key the filter is left as it is, with nothing reported. The name must match
        // a built-in one exactly, capitals included, and the mesh set is the shared one.
        if (!f.Read("mesh", name)) return;
        if (auto type = PrimitiveByName(name))
            m.SetSharedMesh(PrimitiveMesh(*type));
        else
            f.Error("mesh", "names no mesh '" + name +
                                "' (Cube, Sphere, Capsule, Cylinder, Plane, Quad); none drawn");
    });
    reg.Register<MeshRenderer>("MeshRenderer", [](MeshRenderer& r, FieldReader& f) {
        // Line and trail renderers go through this same overload, which takes any Renderer.
        ReadMaterial(r, f);
        f.Read("sortingOrder", r.sortingOrder);
    });
    reg.Register<LineRenderer>("LineRenderer", [](LineRenderer& l, FieldReader& f) {
        std::vector<float> flat;
        if (f.Read("positions", flat)) {
            if (flat.size() % 3 != 0) f.Error("positions", "should be x, y, z triples; the last one is cut");
            std::vector<Vec3> pts;
            // Only whole triples become points, even after the error above: seven numbers give two
            // points and the seventh is dropped. An empty list sets an empty line.
            for (size_t i = 0; i + 2 < flat.size(); i += 3)
                pts.emplace_back(flat[i], flat[i + 1], flat[i + 2]);
            l.SetPositions(std::move(pts));
        }
        f.Read("useWorldSpace", l.useWorldSpace);
        f.Read("loop", l.loop);
        f.Read("startWidth", l.startWidth);
        f.Read("endWidth", l.endWidth);
        f.Read("widthMultiplier", l.widthMultiplier);
        f.Read("startColor", l.startColor);
        f.Read("endColor", l.endColor);
        f.Read("sortingOrder", l.sortingOrder);
        ReadMaterial(l, f);
    });
    reg.Register<TrailRenderer>("TrailRenderer", [](TrailRenderer& t, FieldReader& f) {
        f.Read("time", t.time);
        f.Read("minVertexDistance", t.minVertexDistance);
        f.Read("startWidth", t.startWidth);
        f.Read("endWidth", t.endWidth);
        f.Read("widthMultiplier", t.widthMultiplier);
        f.Read("startColor", t.startColor);
        f.Read("endColor", t.endColor);
        f.Read("emitting", t.emitting);
        f.Read("autodestruct", t.autodestruct);
        f.Read("sortingOrder", t.sortingOrder);
        ReadMaterial(t, f);
    });
    // The only reader with a function of its own here, passed directly since it already takes the
    // component and the FieldReader.
    reg.Register<ParticleSystem>("ParticleSystem", ReadParticles);
    reg.Register<Vignette>("Vignette", [](Vignette& v, FieldReader& f) {
        f.Read("intensity", v.intensity);
        f.Read("blur", v.blur);
        f.Read("blurSpread", v.blurSpread);
        f.Read("chromaticAberration", v.chromaticAberration);
        f.Read("color", v.color);
    });
}

}  // namespace engine
