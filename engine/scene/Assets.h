// Assets by name: meshes, clips, textures, fonts and templates. A module that
// defines an asset type registers a loader for it; a scene names the asset and
// the loader finds the file in the search paths. Loaded assets are shared.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace gh {

class Assets {
public:
    // Directories searched in order: the source tree's assets/, then generated ones.
    static void AddSearchPath(const std::string& dir);
    static void ClearSearchPaths();
    static const std::vector<std::string>& searchPaths();
    // The first existing "<dir>/<subdir>/<name><ext>" over the search paths and extensions.
    static std::string FindFile(const std::string& subdir, const std::string& name,
                                std::initializer_list<const char*> extensions);

    template <class T>
    using Loader = std::function<Result<std::shared_ptr<T>>(const std::string& name)>;

    template <class T>
    static void RegisterLoader(Loader<T> loader)
    {
        loaders()[typeid(T)] = [loader](const std::string& n) -> Result<std::shared_ptr<void>> {
            auto r = loader(n);
            if (!r) return Result<std::shared_ptr<void>>::Fail(r.error());
            return std::shared_ptr<void>(r.value());
        };
    }
    template <class T>
    static bool HasLoader() { return loaders().count(typeid(T)) != 0; }

    // A loader for an asset kept as a JSON file, "<subdir>/<name>.json" in the search paths
    // (animation clips, animator controllers, materials, templates). kind names the asset in
    // messages; build turns the parsed document into the asset.
    template <class T>
    using JsonBuild =
        std::function<Result<std::shared_ptr<T>>(const nlohmann::json& doc, const std::string& name, const std::string& path)>;
    template <class T>
    static void RegisterJsonLoader(const std::string& subdir, const std::string& kind, JsonBuild<T> build)
    {
        loaders()[typeid(T)] = [subdir, kind, build](const std::string& name) -> Result<std::shared_ptr<void>> {
            return LoadJsonAsset(subdir, kind, name, [&](const nlohmann::json& doc, const std::string& path) {
                auto r = build(doc, name, path);
                if (!r) return Result<std::shared_ptr<void>>::Fail(r.error());
                return Result<std::shared_ptr<void>>(std::shared_ptr<void>(r.value()));
            });
        };
    }

    template <class T>
    static Result<std::shared_ptr<T>> Load(const std::string& name)
    {
        auto r = loadErased(typeid(T), name);
        if (!r) return Result<std::shared_ptr<T>>::Fail(r.error());
        return std::static_pointer_cast<T>(r.value());
    }
    // Puts an asset in the cache under a name (generated content, tests).
    template <class T>
    static void Add(const std::string& name, std::shared_ptr<T> asset)
    {
        cache()[{std::type_index(typeid(T)), name}] = asset;
    }
    static void ClearCache();

    // A loader with its asset type erased, as the store keeps it.
    using ErasedLoader = std::function<Result<std::shared_ptr<void>>(const std::string&)>;

private:
    static std::map<std::type_index, ErasedLoader>& loaders();
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& cache();
    static Result<std::shared_ptr<void>> loadErased(std::type_index type, const std::string& name);
    // The one place a JSON asset's file is found, read and parsed, and handed to its builder.
    using ErasedJsonBuild = std::function<Result<std::shared_ptr<void>>(const nlohmann::json&, const std::string& path)>;
    static Result<std::shared_ptr<void>> LoadJsonAsset(const std::string& subdir, const std::string& kind,
                                                       const std::string& name, const ErasedJsonBuild& build);
};

// A field that names an asset. The scene loader resolves it; an unresolved name fails the load.
template <class T>
struct AssetRef {
    std::string name;
    std::shared_ptr<T> asset;
    T* get() const { return asset.get(); }
    T* operator->() const { return asset.get(); }
    explicit operator bool() const { return asset != nullptr; }
};

} // namespace gh
