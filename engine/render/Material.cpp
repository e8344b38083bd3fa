// Material assets.
#include "Material.h"

#include "engine/scene/Assets.h"
#include "engine/scene/SceneBuilder.h"

namespace gh {

std::shared_ptr<Material> Material::Instantiate() const
{
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    return m;
}

std::shared_ptr<Material> Material::Default()
{
    static std::shared_ptr<Material> m = [] {
        auto d = std::make_shared<Material>();
        d->name = "Default";
        return d;
    }();
    return m;
}

void RegisterMaterialLoader()
{
    Assets::RegisterLoader<Material>([](const std::string& name) -> Result<std::shared_ptr<Material>> {
        using R = Result<std::shared_ptr<Material>>;
        std::string path = Assets::FindFile("materials", name, {".json"});
        if (path.empty()) return R::Fail("no material file materials/" + name + ".json in the asset folders");
        auto doc = SceneBuilder::ReadFile(path);
        if (!doc) return R::Fail(doc.error());
        auto m = std::make_shared<Material>();
        m->name = name;
        ReadContext ctx;
        ctx.file = path;
        ctx.object = name;
        if (!ReadFields(*m, doc.value(), ctx)) return R::Fail(ctx.error);
        return m;
    });
}

} // namespace gh
