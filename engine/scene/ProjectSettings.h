// The project's settings file (assets/project.json): layers, the build list of
// scenes, and sections that engine modules read (physics, quality, input).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace gh {

class ProjectSettings {
public:
    // Reads the file, names the layers and sets the build list (paths relative to the file's folder).
    static Status Load(const std::string& path);
    // A section, or null when the file has none.
    static const nlohmann::json& Section(const std::string& name);
    static void SetSection(const std::string& name, nlohmann::json value);
    static const std::string& assetsDir();
};

} // namespace gh
