// Asset search paths, loaders and the shared cache.
#include "Assets.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/scene/SceneBuilder.h"

namespace gh {

namespace {
// The search paths, loaders and loaded assets of one engine.
struct AssetStore {
    std::vector<std::string> paths;
    std::map<std::type_index, Assets::ErasedLoader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
};
AssetStore& Store() { return EngineState<AssetStore>(); }
} // namespace

static std::vector<std::string>& Paths() { return Store().paths; }

void Assets::AddSearchPath(const std::string& dir)
{
    for (auto& p : Paths())
        if (p == dir) return;
    Paths().push_back(dir);
}
void Assets::ClearSearchPaths() { Paths().clear(); }
const std::vector<std::string>& Assets::searchPaths() { return Paths(); }

std::string Assets::FindFile(const std::string& subdir, const std::string& name,
                             std::initializer_list<const char*> extensions)
{
    // Names are plain: no way out of the asset folders.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return {};
    std::error_code ec;
    for (auto& dir : Paths())
        for (const char* ext : extensions) {
            std::filesystem::path p = std::filesystem::path(dir) / subdir / (name + ext);
            if (std::filesystem::is_regular_file(p, ec)) return p.string();
        }
    return {};
}

std::map<std::type_index, Assets::ErasedLoader>& Assets::loaders() { return Store().loaders; }

std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Assets::cache() { return Store().cache; }

void Assets::ClearCache() { cache().clear(); }

Result<std::shared_ptr<void>> Assets::LoadJsonAsset(const std::string& subdir, const std::string& kind,
                                                   const std::string& name, const ErasedJsonBuild& build)
{
    using R = Result<std::shared_ptr<void>>;
    std::string path = FindFile(subdir, name, {".json"});
    if (path.empty()) return R::Fail("no " + kind + " file " + subdir + "/" + name + ".json in the asset folders");
    auto doc = SceneBuilder::ReadFile(path);
    if (!doc) return R::Fail(doc.error());
    // The builder reads a document from outside: whatever it lets out (nlohmann's type_error,
    // out_of_range, ...) becomes the asset's error, and every error names the file.
    auto r = ReadGuarded<R>(path, [&] { return build(doc.value(), path); });
    if (!r && r.error().rfind(path, 0) != 0) return R::Fail(path + ": " + r.error());
    return r;
}

Result<std::shared_ptr<void>> Assets::loadErased(std::type_index type, const std::string& name)
{
    auto key = std::make_pair(type, name);
    auto it = cache().find(key);
    if (it != cache().end()) return it->second;
    auto l = loaders().find(type);
    if (l == loaders().end()) return Result<std::shared_ptr<void>>::Fail("no loader for this kind of asset");
    auto r = l->second(name);
    if (r) cache()[key] = r.value();
    return r;
}

} // namespace gh
