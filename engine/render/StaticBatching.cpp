// Merging static meshes by material and cell.
#include "StaticBatching.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>

#include "MeshFilter.h"
#include "MeshRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace gh {

namespace {

// What makes two materials draw the same: everything but their names.
std::string LookOf(const Material& m, std::unordered_map<const Texture*, size_t>& pixelHashes)
{
    // Stays 0 for a material without a texture.
    size_t tex = 0;
    if (const Texture* t = m.texture.get()) {
        auto it = pixelHashes.find(t);
        if (it == pixelHashes.end()) {
            std::string_view bytes(reinterpret_cast<const char*>(t->pixels.data()), t->pixels.size());
            // Hashing the pixels lets separate texture objects with the same image share a batch.
            // Width and height are mixed in at different bit positions, so 64x32 and 32x64 images
            // with equal bytes get different values. The result is cached per texture because
            // hashing reads the whole image.
            size_t h = std::hash<std::string_view>{}(bytes) ^ (size_t(t->width) << 20) ^ size_t(t->height) ^ (t->repeat ? 1u : 0u);
            it = pixelHashes.emplace(t, h).first;
        }
        tex = it->second;
    }
    return Str(m.color.r, ',', m.color.g, ',', m.color.b, ',', m.color.a, '|', m.emission.r, ',', m.emission.g, ',', m.emission.b,
               '|', tex, '|', m.tiling.x, ',', m.tiling.y, ',', m.offset.x, ',', m.offset.y, '|', int(m.renderMode), m.lit,
               m.doubleSided);
}

// One submesh of one renderer, waiting to be copied into a batch. The mesh is borrowed, not owned.
struct Part {
    const Mesh* mesh;
    SubMesh range;
    Mat4 toRoot;
    Vec4 lightmapScaleOffset;
};

// Everything that ends up in one batch mesh. The material is the first one met with this look and
// stands for all the equal ones.
struct Group {
    const Material* material = nullptr;
    int lightmapIndex = -1; // the batch's lightmap: its parts' UVs are placed in it already
    std::vector<Part> parts;
};

} // namespace

// Works in three passes: sort the submeshes of suitable child renderers into groups by look, cell
// and lightmap, build one mesh and child object per group, then switch the merged renderers off.
// Vertices are baked into this object's space, so the children's placement at the time of Start is
// what gets drawn from then on.
void StaticBatching::Start()
{
    std::vector<MeshRenderer*> renderers;
    gameObject().GetComponentsInChildren<MeshRenderer>(renderers);
    const Mat4 worldToRoot = transform().worldToLocalMatrix();
    // The lower limit keeps the divisions by the cell size below away from zero.
    const float cell = std::max(cellSize, 0.5f);
    std::unordered_map<const Texture*, size_t> hashes;
    std::map<std::string, Group> groups; // ordered: the same scene makes the same batches
    std::vector<MeshRenderer*> merged;
    for (MeshRenderer* r : renderers) {
        const Mesh* mesh = r->drawnMesh();
        // Skinned, recoloured or see-through renderers keep drawing themselves.
        if (r->isSkinned() || r->hasInstance() || !mesh || mesh->indices.empty() || !mesh->skin.empty()) continue;
        const Mat4 world = r->transform().localToWorldMatrix();
        const Vec3 c = world.MultiplyPoint(mesh->boundsCenter());
        // The cell comes from the centre of the bounds, so a mesh is never split across cells.
        // floor keeps the cells around zero apart: with a cell of 8, x = -3 falls in cell -1 and x
        // = 3 in cell 0. The lightmap index is part of the key because a batch renderer holds only
        // one.
        const std::string where = Str('@', int(std::floor(c.x / cell)), ',', int(std::floor(c.z / cell)), '#', r->lightmapIndex);
        bool opaque = true;
        // A single submesh that isn't opaque keeps the whole renderer out, since renderers are
        // later disabled as a whole.
        for (int sm = 0; sm < mesh->subMeshCount(); ++sm) opaque = opaque && r->drawnMaterial(*mesh, sm).renderMode == RenderMode::Opaque;
        if (!opaque) continue;
        for (int sm = 0; sm < mesh->subMeshCount(); ++sm) {
            const Material& m = r->drawnMaterial(*mesh, sm);
            // Submeshes of one renderer can land in different groups when their materials look
            // different.
            Group& g = groups[LookOf(m, hashes) + where];
            if (!g.material) g.material = &m;
            g.lightmapIndex = r->lightmapIndex;
            g.parts.push_back({mesh, mesh->subMesh(sm), worldToRoot * world, r->lightmapScaleOffset});
        }
        merged.push_back(r);
    }
    Engine* engine = Engine::Current();
    if (!engine || merged.empty()) return;
    // The materials the batches draw with, kept alive by the batch renderers.
    std::unordered_map<const Material*, std::shared_ptr<Material>> owners;
    // The groups hold plain pointers, so this finds the shared pointer behind each drawn material.
    for (MeshRenderer* r : merged) {
        const Mesh* mesh = r->drawnMesh();
        for (int sm = 0; sm < mesh->subMeshCount(); ++sm) {
            const Material* m = &r->drawnMaterial(*mesh, sm);
            if (owners.count(m)) continue;
            // Submesh 0, or a mesh without materials, uses the renderer's own. Further submeshes
            // past the end of the list take its last entry: with two materials, submesh 3 gets
            // index 1.
            if (sm == 0 || mesh->materials.empty()) owners[m] = r->sharedMaterialPtr();
            else owners[m] = mesh->materials[size_t(std::min(sm, int(mesh->materials.size()) - 1))];
        }
    }
    int made = 0;
    for (auto& [key, g] : groups) {
        auto batch = std::make_shared<Mesh>();
        batch->name = Str(gameObject().name, " batch ", made);
        for (const Part& p : g.parts) {
            // The inverse transpose keeps normals perpendicular to their surface under uneven
            // scaling, where toRoot itself would tilt them.
            const Mat4 normal = p.toRoot.inverse().transposed();
            // Determinant of the upper 3x3 part; only its sign is used. A scale of (-1, 1, 1)
            // gives -1, a mirror image.
            const float det = p.toRoot.at(0, 0) * (p.toRoot.at(1, 1) * p.toRoot.at(2, 2) - p.toRoot.at(1, 2) * p.toRoot.at(2, 1)) -
                              p.toRoot.at(0, 1) * (p.toRoot.at(1, 0) * p.toRoot.at(2, 2) - p.toRoot.at(1, 2) * p.toRoot.at(2, 0)) +
                              p.toRoot.at(0, 2) * (p.toRoot.at(1, 0) * p.toRoot.at(2, 1) - p.toRoot.at(1, 1) * p.toRoot.at(2, 0));
            // Only the vertices this submesh uses, renumbered.
            std::unordered_map<uint32_t, uint32_t> remap;
            const uint32_t end = std::min<uint32_t>(p.range.firstIndex + p.range.indexCount, uint32_t(p.mesh->indices.size()));
            std::vector<uint32_t> tri;
            for (uint32_t i = p.range.firstIndex; i < end; ++i) {
                uint32_t v = p.mesh->indices[i];
                if (v >= p.mesh->vertices.size()) continue;
                // The first use of a vertex gives it the next free number: source vertex 57
                // becomes 10 if the batch holds 10 so far, and later uses find 10 again. The map
                // is per part, as the same source vertex lands elsewhere in another part.
                auto [it, fresh] = remap.emplace(v, uint32_t(batch->vertices.size()));
                if (fresh) {
                    Vertex out = p.mesh->vertices[v];
                    out.position = p.toRoot.MultiplyPoint(out.position);
                    out.normal = normal.MultiplyVector(out.normal).normalized();
                    const Vec4& st = p.lightmapScaleOffset;
                    // Places the part's UVs in the shared lightmap: u = 0.5 with scale 0.25 and
                    // offset 0.5 becomes 0.625.
                    out.uv2 = {out.uv2.x * st.x + st.z, out.uv2.y * st.y + st.w};
                    batch->vertices.push_back(out);
                }
                tri.push_back(it->second);
                if (tri.size() == 3) {
                    if (det < 0) std::swap(tri[1], tri[2]); // a mirroring scale turns the winding
                    batch->indices.insert(batch->indices.end(), tri.begin(), tri.end());
                    tri.clear();
                }
            }
        }
        batch->MarkChanged();
        GameObject* go = engine->CreateGameObject("Static Batch");
        // The vertices are already in this object's space, so the child must add no offset of its
        // own.
        go->transform().SetParent(&transform(), false);
        go->layer = gameObject().layer;
        go->AddComponent<MeshFilter>()->SetMesh(batch);
        MeshRenderer* batchRenderer = go->AddComponent<MeshRenderer>();
        batchRenderer->setSharedMaterial(owners[g.material]);
        batchRenderer->lightmapIndex = g.lightmapIndex;
        ++made;
    }
    // Done last, once the batches exist, so nothing is drawn twice. Only the renderers are
    // switched off; their objects stay in the scene.
    for (MeshRenderer* r : merged) r->setEnabled(false);
    m_batches = made;
    m_merged = int(merged.size());
    Log::Info(Str("Static batching on ", gameObject().name, ": ", m_merged, " renderers drawn as ", m_batches));
}

} // namespace gh
