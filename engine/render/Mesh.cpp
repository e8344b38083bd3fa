// Built-in meshes and the mesh asset loader.
#include "Mesh.h"

#include <atomic>

#include "engine/render/Model.h"
#include "engine/scene/Assets.h"

namespace gh {

namespace {

// Builds the primitive meshes in code and resolves a mesh name to one of them or to a model's
// mesh. The builders append vertices and indices without minding triangle order, then hand the
// mesh to Finish, which corrects the winding and computes the bounds. A newly constructed Mesh
// takes its serial from this shared counter, which is atomic so that two threads cannot draw the
// same number.
std::atomic<uint64_t> g_nextSerial{1};

// Makes every triangle wind clockwise seen from the side its vertex normals face.
void FixWinding(Mesh& m)
{
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vertex& a = m.vertices[m.indices[i]];
        const Vertex& b = m.vertices[m.indices[i + 1]];
        const Vertex& c = m.vertices[m.indices[i + 2]];
        Vec3 face = Cross(b.position - a.position, c.position - a.position);
        // The summed normals stand for the facing side. A triangle without area gives 0 and stays
        // as it is.
        if (Dot(face, a.normal + b.normal + c.normal) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

// Appends a grid of (subdiv + 1) squared vertices after those already there, so one mesh can hold
// several quads. The up vector must be of unit length and at right angles to the normal, or the
// derived right axis changes the size or shape. As a divisor, subdiv must be at least 1.
void AddQuad(Mesh& m, Vec3 center, Vec3 normal, Vec3 up, float halfW, float halfH, int subdiv = 1)
{
    Vec3 right = Cross(up, -normal);
    uint32_t base = uint32_t(m.vertices.size());
    for (int y = 0; y <= subdiv; ++y)
        for (int x = 0; x <= subdiv; ++x) {
            float u = float(x) / float(subdiv), v = float(y) / float(subdiv);
            Vec3 p = center + right * ((u * 2 - 1) * halfW) + up * ((v * 2 - 1) * halfH);
            m.vertices.push_back({p, normal, {u, v}});
        }
    for (int y = 0; y < subdiv; ++y)
        for (int x = 0; x < subdiv; ++x) {
            // With base 0 and subdiv 1 the corners are i0 = 0, i1 = 2, i2 = 3 and i3 = 1, giving
            // triangles 0,2,3 and 0,3,1.
            uint32_t i0 = base + uint32_t(y * (subdiv + 1) + x);
            uint32_t i1 = i0 + uint32_t(subdiv + 1), i2 = i1 + 1, i3 = i0 + 1;
            m.indices.insert(m.indices.end(), {i0, i1, i2, i0, i2, i3});
        }
}

// A latitude-longitude sphere of radius r; the upper half is raised by `stretch`, the lower lowered.
void AddSphere(Mesh& m, float r, int segments, int rings, float stretch, float vScale, float vOffset)
{
    uint32_t base = uint32_t(m.vertices.size());
    for (int j = 0; j <= rings; ++j) {
        float v = float(j) / float(rings);
        float phi = v * kPi; // 0 at the bottom
        float y = -std::cos(phi), ring = std::sin(phi);
        // With 17 bands, rows 0 to 8 move down and rows 9 to 17 up, so only the band between rows
        // 8 and 9 grows longer.
        float shift = stretch > 0 ? (j * 2 < rings ? -stretch : stretch) : 0;
        // The extra column repeats the first one's place with u = 1, so the texture does not run
        // backwards across the last segment.
        for (int i = 0; i <= segments; ++i) {
            float u = float(i) / float(segments);
            float th = u * 2 * kPi;
            Vec3 n{ring * std::cos(th), y, ring * std::sin(th)};
            Vec3 p = n * r + Vec3{0, shift, 0};
            // Here v follows height, not angle: with r and stretch both 0.5, p.y from -1 to 1 maps
            // to 0 to 1 before scale and offset.
            m.vertices.push_back({p, n, {u, vOffset + vScale * (p.y + r + stretch) / (2 * (r + stretch))}});
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            uint32_t a = base + uint32_t(j * (segments + 1) + i), b = a + uint32_t(segments + 1);
            m.indices.insert(m.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name)
{
    m->name = name;
    // Reads positions, normals and indices, so the geometry must be complete by now.
    FixWinding(*m);
    m->MarkChanged();
    return m;
}

} // namespace

Mesh::Mesh() : m_serial(g_nextSerial++) {}

// Call this after editing vertices: the bounds are stored, not computed on demand, and the version
// records the change even for an empty mesh.
void Mesh::MarkChanged()
{
    ++m_version;
    if (vertices.empty()) {
        m_min = m_max = m_center = {};
        m_radius = 0;
        return;
    }
    m_min = m_max = vertices[0].position;
    for (auto& v : vertices)
        for (int i = 0; i < 3; ++i) {
            m_min[i] = std::min(m_min[i], v.position[i]);
            m_max[i] = std::max(m_max[i], v.position[i]);
        }
    m_center = (m_min + m_max) * 0.5f;
    m_radius = 0;
    // Measuring to the farthest vertex can beat half the box diagonal: a ball of radius 0.5 gives
    // about 0.5, not 0.87.
    for (auto& v : vertices) m_radius = std::max(m_radius, (v.position - m_center).length());
}

std::shared_ptr<Mesh> Mesh::Cube()
{
    auto m = std::make_shared<Mesh>();
    const Vec3 up = Vec3::up();
    AddQuad(*m, {0, 0, -0.5f}, Vec3::back(), up, 0.5f, 0.5f);
    AddQuad(*m, {0, 0, 0.5f}, Vec3::forward(), up, 0.5f, 0.5f);
    AddQuad(*m, {-0.5f, 0, 0}, Vec3::left(), up, 0.5f, 0.5f);
    AddQuad(*m, {0.5f, 0, 0}, Vec3::right(), up, 0.5f, 0.5f);
    AddQuad(*m, {0, 0.5f, 0}, Vec3::up(), Vec3::forward(), 0.5f, 0.5f);
    AddQuad(*m, {0, -0.5f, 0}, Vec3::down(), Vec3::back(), 0.5f, 0.5f);
    // Each face its own cell of the lightmap: tools/lightbake lays the faces out the same way.
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        // AddQuad made 4 vertices per face, so i / 4 follows the order of the calls above, and
        // reordering them would move faces to other cells. The cells form 3 columns and 2 rows:
        // vertex 13 is on face 3, column 1, row 1, where u runs from (1 + inset) / 3 to (2 -
        // inset) / 3.
        const int face = int(i / 4), col = face / 2, row = face % 2;
        const Vec2 uv = m->vertices[i].uv;
        const float w = 1.0f / 3.0f, h = 0.5f;
        m->vertices[i].uv2 = {(float(col) + kCubeLightmapInset + uv.x * (1 - 2 * kCubeLightmapInset)) * w,
                              (float(row) + kCubeLightmapInset + uv.y * (1 - 2 * kCubeLightmapInset)) * h};
    }
    return Finish(m, "Cube");
}

std::shared_ptr<Mesh> Mesh::Plane()
{
    auto m = std::make_shared<Mesh>();
    AddQuad(*m, {}, Vec3::up(), Vec3::forward(), 5, 5, 10);
    return Finish(m, "Plane");
}

std::shared_ptr<Mesh> Mesh::Quad()
{
    auto m = std::make_shared<Mesh>();
    AddQuad(*m, {}, Vec3::back(), Vec3::up(), 0.5f, 0.5f);
    return Finish(m, "Quad");
}

std::shared_ptr<Mesh> Mesh::Sphere(int segments, int rings)
{
    auto m = std::make_shared<Mesh>();
    AddSphere(*m, 0.5f, std::max(segments, 3), std::max(rings, 2), 0, 1, 0);
    return Finish(m, "Sphere");
}

std::shared_ptr<Mesh> Mesh::Capsule(int segments, int rings)
{
    auto m = std::make_shared<Mesh>();
    rings = std::max(rings, 2);
    // An even count plus 1 gives an odd number of bands, which keeps both halves alike: 7 becomes
    // 8, then 9 bands, split between rows 4 and 5.
    if (rings % 2) ++rings;
    // The equator ring is doubled by the shift, which makes the straight middle part.
    AddSphere(*m, 0.5f, std::max(segments, 3), rings + 1, 0.5f, 1, 0);
    return Finish(m, "Capsule");
}

std::shared_ptr<Mesh> Mesh::Cylinder(int segments)
{
    auto m = std::make_shared<Mesh>();
    segments = std::max(segments, 3);
    const float r = 0.5f, h = 1.0f;
    uint32_t base = 0;
    for (int i = 0; i <= segments; ++i) {
        float u = float(i) / float(segments), th = u * 2 * kPi;
        Vec3 n{std::cos(th), 0, std::sin(th)};
        m->vertices.push_back({n * r + Vec3{0, -h, 0}, n, {u, 0}});
        m->vertices.push_back({n * r + Vec3{0, h, 0}, n, {u, 1}});
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a = base + uint32_t(i * 2);
        m->indices.insert(m->indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
    for (int side = 0; side < 2; ++side) {
        float y = side ? h : -h;
        Vec3 n = side ? Vec3::up() : Vec3::down();
        // Each cap needs its own rim vertices, since its normals point along the axis and the
        // wall's point outwards.
        uint32_t c = uint32_t(m->vertices.size());
        m->vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
        for (int i = 0; i <= segments; ++i) {
            float th = float(i) / float(segments) * 2 * kPi;
            m->vertices.push_back({{std::cos(th) * r, y, std::sin(th) * r}, n, {0.5f + std::cos(th) * 0.5f, 0.5f + std::sin(th) * 0.5f}});
        }
        // Both caps use the same fan order, so one winds the wrong way until Finish flips it.
        for (int i = 0; i < segments; ++i) m->indices.insert(m->indices.end(), {c, c + 1 + uint32_t(i), c + 2 + uint32_t(i)});
    }
    return Finish(m, "Cylinder");
}

std::shared_ptr<Mesh> Mesh::BuiltIn(const std::string& name)
{
    // Names must match exactly, including case, and each match builds a new mesh.
    if (name == "Cube") return Cube();
    if (name == "Plane") return Plane();
    if (name == "Quad") return Quad();
    if (name == "Sphere") return Sphere();
    if (name == "Cylinder") return Cylinder();
    if (name == "Capsule") return Capsule();
    return nullptr;
}

void RegisterMeshLoader()
{
    Assets::RegisterLoader<Mesh>([](const std::string& name) -> Result<std::shared_ptr<Mesh>> {
        // Built-in names are tried first, so a model called "Cube" cannot be reached through this
        // loader.
        if (auto m = Mesh::BuiltIn(name)) return m;
        // Anything else is a model's mesh; a model that does not load gives its placeholder.
        auto model = Assets::Load<Model>(name);
        if (!model) return Result<std::shared_ptr<Mesh>>::Fail(model.error());
        return model.value()->mesh;
    });
}

} // namespace gh
