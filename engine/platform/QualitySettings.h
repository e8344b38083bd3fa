// Quality levels: named sets of rendering costs (render scale, multisampling,
// lights per draw, shadows) read from the project settings' "quality" section,
// with built-in Low, Medium, High and Ultra when the project names none. The levels
// and the one in force are the current engine's: a new engine starts from the
// built-in levels at index 2 (Runtime reads the project's once the engine exists).
// Also the vertical-sync count, a setting of the device (not of one engine), which the
// window loop applies every frame.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gh {

// How a scene drawn below the window's size is brought up to it. Auto takes
// Point when the window is a whole multiple of the scene (each scene pixel
// becomes a crisp block, and it is the cheaper pass) and Linear otherwise.
enum class UpscaleFilter { Auto, Linear, Point };

struct QualityLevel {
    std::string name = "Medium";
    float renderScale = 1.0f;   // fraction of the window's pixels the scene is drawn at, 0.25..2
    int msaa = 0;               // samples: 0 (off), 2, 4 or 8
    int maxLights = 4;          // point and spot lights per draw, 1..8 (directional lights count too)
    bool shadows = false;       // no shadow maps yet: read and kept, ignored by the renderer
    float particleBudget = 1.0f; // fraction of each particle system's emission, 0..1
    UpscaleFilter upscaleFilter = UpscaleFilter::Auto; // "auto", "linear" or "point"
};

class QualitySettings {
public:
    // 0: no vertical sync (the frame pacer applies targetFrameRate); 1 or more: sync every vblank.
    static inline int vSyncCount = 1;

    // Switches level. Render scale and multisampling need new render targets:
    // they are "expensive" and wait for a later call with applyExpensiveChanges.
    // An index without a level logs a warning and changes nothing.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static int GetQualityLevel();
    static std::vector<std::string> names();
    static const std::vector<QualityLevel>& levels();

    // The level in force, with the expensive values as last applied.
    static const QualityLevel& current();
    // Bumped whenever current() changes; the renderer rebuilds targets when it moves.
    static unsigned generation();

    // Reads the project section (see QualitySettings.cpp for the format); null restores the built-in levels.
    static void Configure(const nlohmann::json& section);
    // Configure from ProjectSettings::Section("quality").
    static void LoadFromProject();
};

} // namespace gh
