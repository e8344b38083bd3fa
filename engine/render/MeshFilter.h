// Which mesh an object shows: a built-in shape by name ("Cube", "Sphere",
// "Plane", "Quad", "Cylinder", "Capsule"). The MeshRenderer beside it draws it.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Fields.h"

namespace gh {

class MeshFilter : public Component {
public:
    AssetRef<Mesh> mesh;

    void SetMesh(std::shared_ptr<Mesh> m)
    {
        mesh.name = m ? m->name : std::string();
        mesh.asset = std::move(m);
    }

    static void Fields(auto& f) { f("mesh", &MeshFilter::mesh); }
};

} // namespace gh
