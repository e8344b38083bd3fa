// Draws the mesh of the MeshFilter on the same object with one material.
// sharedMaterial() is the material asset, shared by every renderer naming it;
// material() gives this renderer its own copy on first use, so recolouring one
// lamp or key does not recolour the rest.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Fields.h"

namespace gh {

class MeshRenderer : public Component {
public:
    AssetRef<Material> sharedMaterialRef; // scene field "material"
    int sortingOrder = 0;                 // transparent renderers: higher draws later
    // Static renderers: which of the scene's lightmaps (settings.render.lightmaps) holds
    // their baked light, -1 for none (lit by the lights themselves), and where: the mesh's
    // lightmap UVs times (x, y) plus (z, w). Written by the light bake (tools/lightbake).
    int lightmapIndex = -1;
    Vec4 lightmapScaleOffset{1, 1, 0, 0};

    // This renderer's own material (made from the shared one on first call). Valid while the renderer lives.
    Material* material();
    // The material as loaded or set; the default white material when none is set.
    Material* sharedMaterial() const;
    std::shared_ptr<Material> sharedMaterialPtr() const;
    void setSharedMaterial(std::shared_ptr<Material> m);
    bool hasInstance() const { return m_instance != nullptr; }
    // What is drawn: the instance when there is one, else the shared material.
    const Material& drawnMaterial() const;
    // What submesh i of `mesh` is drawn with: the renderer's own material for the first
    // (and for all, when the mesh brings none), the mesh's materials for the rest.
    const Material& drawnMaterial(const Mesh& mesh, int submesh) const;
    bool isSkinned() const { return m_skinned; } // a SkinnedMeshRenderer
    // The mesh it draws: the MeshFilter's, or a skinned renderer's model's.
    const Mesh* drawnMesh() const;

    void OnEnable();
    void OnDisable();

    static void Fields(auto& f)
    {
        f("material", &MeshRenderer::sharedMaterialRef);
        f("sortingOrder", &MeshRenderer::sortingOrder);
        f("lightmapIndex", &MeshRenderer::lightmapIndex);
        f("lightmapScaleOffset", &MeshRenderer::lightmapScaleOffset);
    }

protected:
    bool m_skinned = false;

private:
    std::shared_ptr<Material> m_instance;
};

} // namespace gh
