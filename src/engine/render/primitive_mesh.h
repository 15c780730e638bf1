#pragma once
// The built-in shapes that model prefabs name: a unit cube, a sphere of diameter 1, a cylinder and a
// capsule 2 high and 1 across (along y), a 10 x 10 plane facing up and a 1 x 1 quad facing -z (towards
// a camera that looks along +z). Shared and made once; copy one to change it.
#include <memory>
#include <optional>
#include <string_view>

namespace engine {

class Mesh;

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

std::shared_ptr<const Mesh> PrimitiveMesh(PrimitiveType type);
// "Cube", "Sphere", ...; none for another name.
std::optional<PrimitiveType> PrimitiveByName(std::string_view name);
const char* PrimitiveName(PrimitiveType type);

}  // namespace engine
