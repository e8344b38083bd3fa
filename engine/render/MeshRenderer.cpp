// Mesh renderers and their material instances.
#include "MeshRenderer.h"

#include "RenderWorld.h"

namespace gh {

Material* MeshRenderer::material()
{
    if (!m_instance) m_instance = sharedMaterialPtr()->Instantiate();
    return m_instance.get();
}

std::shared_ptr<Material> MeshRenderer::sharedMaterialPtr() const
{
    return sharedMaterialRef.asset ? sharedMaterialRef.asset : Material::Default();
}

Material* MeshRenderer::sharedMaterial() const { return sharedMaterialPtr().get(); }

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m)
{
    sharedMaterialRef.name = m ? m->name : std::string();
    sharedMaterialRef.asset = std::move(m);
    m_instance.reset();
}

const Material& MeshRenderer::drawnMaterial() const { return m_instance ? *m_instance : *sharedMaterial(); }

void MeshRenderer::OnEnable() { RenderWorld::Add(RenderWorld::Get().renderers, this); }
void MeshRenderer::OnDisable() { RenderWorld::Remove(RenderWorld::Get().renderers, this); }

} // namespace gh
