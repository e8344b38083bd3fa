// Meshes as the renderer draws them: triangles with normals and texture
// coordinates, kept on the CPU (headless runs need nothing else); the GL
// back end uploads each mesh once and again whenever its version changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace gh {

struct Vertex {
    constexpr Vertex() = default;
    constexpr Vertex(Vec3 p, Vec3 n, Vec2 t, Vec2 t2 = {}) : position(p), normal(n), uv(t), uv2(t2) {}
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Vec2 uv2; // where the vertex lies in a lightmap, 0..1 over the mesh (before the renderer's scale and offset)
};

// Up to four bones move a vertex of a skinned mesh; the weights sum to 1.
struct SkinWeights {
    uint8_t joints[4] = {};
    float weights[4] = {1, 0, 0, 0};
};

// A run of indices drawn with one material.
struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct Material;

// Of a cell of the cube's lightmap layout, the gap left on each side of its face.
constexpr float kCubeLightmapInset = 0.04f;

class Mesh {
public:
    Mesh();
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices; // triangles, clockwise seen from the front (left-handed)
    std::vector<SkinWeights> skin; // empty, or one per vertex (skinned meshes)
    // Empty: all indices are one submesh. Models give each submesh its material
    // (materials[i]); a renderer without a material of its own draws with those.
    std::vector<SubMesh> submeshes;
    std::vector<std::shared_ptr<Material>> materials;
    int subMeshCount() const { return submeshes.empty() ? 1 : int(submeshes.size()); }
    SubMesh subMesh(int i) const { return submeshes.empty() ? SubMesh{0, uint32_t(indices.size())} : submeshes[size_t(i)]; }

    // Call after changing vertices or indices: recomputes bounds, asks for a new upload.
    void MarkChanged();
    Vec3 boundsCenter() const { return m_center; }
    float boundsRadius() const { return m_radius; } // of a sphere around all vertices
    Vec3 boundsMin() const { return m_min; }
    Vec3 boundsMax() const { return m_max; }
    uint64_t serial() const { return m_serial; }   // unique per mesh for the process
    uint32_t version() const { return m_version; }

    // Built-in shapes, all centred on the origin, unit sized like the usual primitives:
    // Cube 1x1x1 (its lightmap UVs: a 3 x 2 grid of cells, columns -Z/+Z, -X/+X, +Y/-Y,
    // the first of each pair in the lower row, each face inset by kCubeLightmapInset of its cell), Plane 10x10 facing up (Y), Quad 1x1 facing -Z (towards a camera looking +Z),
    // Sphere diameter 1, Cylinder height 2 diameter 1, Capsule height 2 diameter 1.
    static std::shared_ptr<Mesh> Cube();
    static std::shared_ptr<Mesh> Plane();
    static std::shared_ptr<Mesh> Quad();
    static std::shared_ptr<Mesh> Sphere(int segments = 24, int rings = 16);
    static std::shared_ptr<Mesh> Cylinder(int segments = 24);
    static std::shared_ptr<Mesh> Capsule(int segments = 24, int rings = 8);
    // A built-in shape by name ("Cube", "Plane", "Quad", "Sphere", "Cylinder", "Capsule"), or null.
    static std::shared_ptr<Mesh> BuiltIn(const std::string& name);

private:
    uint64_t m_serial;
    uint32_t m_version = 1;
    Vec3 m_center, m_min, m_max;
    float m_radius = 0;
};

// Registers the asset loader: built-in names first, then models/<name>.glb (see Model.h).
void RegisterMeshLoader();

} // namespace gh
