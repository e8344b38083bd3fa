// Draws the mesh of the MeshFilter on the same object with one material.
// sharedMaterial() is the material asset, shared by every renderer naming it;
// material() gives this renderer its own copy on first use, so recolouring one
// lamp or key does not recolour the rest.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/scene/Fields.h"

namespace gh {

class MeshRenderer : public Component {
public:
    AssetRef<Material> sharedMaterialRef; // scene field "material"
    int sortingOrder = 0;                 // transparent renderers: higher draws later

    // This renderer's own material (made from the shared one on first call). Valid while the renderer lives.
    Material* material();
    // The material as loaded or set; the default white material when none is set.
    Material* sharedMaterial() const;
    std::shared_ptr<Material> sharedMaterialPtr() const;
    void setSharedMaterial(std::shared_ptr<Material> m);
    bool hasInstance() const { return m_instance != nullptr; }
    // What is drawn: the instance when there is one, else the shared material.
    const Material& drawnMaterial() const;

    void OnEnable();
    void OnDisable();

    static void Fields(auto& f)
    {
        f("material", &MeshRenderer::sharedMaterialRef);
        f("sortingOrder", &MeshRenderer::sortingOrder);
    }

private:
    std::shared_ptr<Material> m_instance;
};

} // namespace gh
