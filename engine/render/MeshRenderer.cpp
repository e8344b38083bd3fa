// Mesh renderers and their material instances.
#include "MeshRenderer.h"

#include "MeshFilter.h"
#include "RenderWorld.h"
#include "SkinnedMeshRenderer.h"
#include "engine/core/GameObject.h"

namespace gh {

Material* MeshRenderer::material()
{
    // Copied from whatever sharedMaterialPtr() resolves to at the first call; later calls hand
    // back the same copy until setSharedMaterial drops it.
    if (!m_instance) m_instance = sharedMaterialPtr()->Instantiate();
    return m_instance.get();
}

std::shared_ptr<Material> MeshRenderer::sharedMaterialPtr() const
{
    // A material set on the renderer wins over the mesh's own, and the default comes last; callers
    // dereference the result without a null test.
    if (sharedMaterialRef.asset) return sharedMaterialRef.asset;
    // A model's mesh brings its own materials: the first is this renderer's.
    if (const Mesh* mesh = drawnMesh(); mesh && !mesh->materials.empty() && mesh->materials[0]) return mesh->materials[0];
    return Material::Default();
}

const Mesh* MeshRenderer::drawnMesh() const
{
    // The cast is unchecked, so m_skinned may be true only in a SkinnedMeshRenderer.
    if (m_skinned) return static_cast<const SkinnedMeshRenderer*>(this)->mesh();
    const MeshFilter* mf = gameObject().GetComponent<MeshFilter>();
    return mf ? mf->mesh.get() : nullptr;
}

const Material& MeshRenderer::drawnMaterial(const Mesh& mesh, int submesh) const
{
    if (submesh == 0 || mesh.materials.empty()) return drawnMaterial();
    // Clamped to the last material: submesh 5 of a mesh with three draws with materials[2].
    const auto& m = mesh.materials[size_t(std::min(submesh, int(mesh.materials.size()) - 1))];
    return m ? *m : *Material::Default();
}

Material* MeshRenderer::sharedMaterial() const { return sharedMaterialPtr().get(); }

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m)
{
    sharedMaterialRef.name = m ? m->name : std::string();
    sharedMaterialRef.asset = std::move(m);
    // Without this the old copy would keep hiding the new material in drawnMaterial().
    m_instance.reset();
}

const Material& MeshRenderer::drawnMaterial() const { return m_instance ? *m_instance : *sharedMaterial(); }

void MeshRenderer::OnEnable() { RenderWorld::Add(RenderWorld::Get().renderers, this); }
void MeshRenderer::OnDisable() { RenderWorld::Remove(RenderWorld::Get().renderers, this); }

} // namespace gh
