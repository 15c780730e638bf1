#pragma once
// Geometry for the renderer: vertex positions with optional normals, colours and texture coordinates,
// and triangles as index triples. Meshes built by code (ribbons, trails, particles) change every frame;
// the version tells the renderer when to upload again.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/mathx.h"
#include "engine/physics/bounds.h"

namespace engine {

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : name_(std::move(name)) {}
    // A copy is a mesh of its own to the GPU side: a new id, so the two never share buffers.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }

    // Setting the vertices keeps the other attributes; they must match the vertex count (or be empty)
    // by the time the mesh is drawn.
    void SetVertices(std::vector<Vec3> v);
    void SetNormals(std::vector<Vec3> n);
    void SetColors(std::vector<Color> c);
    void SetUVs(std::vector<Vec2> uv);
    void SetTriangles(std::vector<uint32_t> t);
    void Clear();

    // Face normals averaged per vertex, for meshes built without them.
    void RecalculateNormals();
    void RecalculateBounds();
    // In the mesh's own space, as of the last RecalculateBounds (the setters recalculate it).
    const Bounds& bounds() const { return bounds_; }

    // Empty when the mesh can be drawn; otherwise what is wrong with it, for one log line.
    std::string Validate() const;
    uint64_t version() const { return version_; }
    // Stays the same for the mesh's whole life, so caches can tell meshes apart.
    uint64_t id() const { return id_; }

private:
    void Touch() { ++version_; }

    std::string name_;
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Color> colors_;
    std::vector<Vec2> uv_;
    std::vector<uint32_t> triangles_;
    Bounds bounds_;
    uint64_t version_ = 1;
    uint64_t id_ = NextId();

    static uint64_t NextId();
};

}  // namespace engine
