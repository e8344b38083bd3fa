// Reading the project settings.
#include "ProjectSettings.h"

#include <filesystem>

#include "engine/core/Layers.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"

namespace gh {

namespace {
// Holds one parsed settings document and the folder it came from for the whole process, in
// function-local statics that exist from their first use. Load fills both, then passes the layer
// names and the scene list on to Layers and SceneManager. Section reads the stored document
// afterwards, and SetSection changes it in memory only.
nlohmann::json& Doc()
{
    static nlohmann::json d = nlohmann::json::object();
    return d;
}
std::string& Dir()
{
    static std::string d;
    return d;
}
} // namespace

Status ProjectSettings::Load(const std::string& path)
{
    auto r = SceneBuilder::ReadFile(path);
    if (!r) return Status::Fail(r.error());
    if (!r.value().is_object()) return Status::Fail(path + ": project settings must be an object");
    // Stored before the checks below, because Section reads from Doc().
    Doc() = r.value();
    Dir() = std::filesystem::path(path).parent_path().string();
    const auto& layers = Section("layers");
    if (layers.is_object()) {
        for (auto& [index, name] : layers.items()) {
            // atoi gives 0 for a key that does not start with a number, so "abc" is rejected
            // together with "0".
            int i = std::atoi(index.c_str());
            if (i <= 0 || i >= Layers::kCount || !name.is_string())
                return Status::Fail(path + ": layers: \"" + index + "\" must be a layer number 1-31 with a name");
            Layers::SetName(i, name.get<std::string>());
        }
    }
    const auto& scenes = Section("scenes");
    if (scenes.is_array()) {
        std::vector<std::string> list;
        for (auto& s : scenes) {
            if (!s.is_string()) return Status::Fail(path + ": scenes must be file paths");
            list.push_back((std::filesystem::path(Dir()) / s.get<std::string>()).string());
        }
        SceneManager::SetBuildList(std::move(list));
    }
    return Ok{};
}

// The reference points into the stored document, so it must not be held across another Load, which
// replaces that document.
const nlohmann::json& ProjectSettings::Section(const std::string& name)
{
    static const nlohmann::json none;
    auto it = Doc().find(name);
    return it == Doc().end() ? none : *it;
}

void ProjectSettings::SetSection(const std::string& name, nlohmann::json value) { Doc()[name] = std::move(value); }

const std::string& ProjectSettings::assetsDir() { return Dir(); }

} // namespace gh
