// Material assets.
#include "Material.h"

#include "engine/scene/Assets.h"
#include "engine/scene/SceneBuilder.h"

namespace gh {

// Produces materials in three ways, as a renamed copy, as one shared default and by reading JSON
// fields, each handed out through a shared pointer.
std::shared_ptr<Material> Material::Instantiate() const
{
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    return m;
}

std::shared_ptr<Material> Material::Default()
{
    // Built on the first call and then shared, so a change through one returned pointer shows in
    // the others.
    static std::shared_ptr<Material> m = [] {
        auto d = std::make_shared<Material>();
        d->name = "Default";
        return d;
    }();
    return m;
}

void RegisterMaterialLoader()
{
    Assets::RegisterJsonLoader<Material>(
        "materials", "material", [](const json& doc, const std::string& name, const std::string& path) {
            using R = Result<std::shared_ptr<Material>>;
            auto m = std::make_shared<Material>();
            m->name = name;
            ReadContext ctx;
            ctx.file = path;
            ctx.object = name;
            // On failure the half-filled material is dropped and the reader's error passed on.
            if (!ReadFields(*m, doc, ctx)) return R::Fail(ctx.error);
            return R(m);
        });
}

} // namespace gh
