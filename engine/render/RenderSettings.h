// The scene's look that is not tied to an object: linear fog and the ambient
// light. A scene's "settings": {"render": {...}} sets them when it loads
// (keys: "fog", "fogColor", "fogStartDistance", "fogEndDistance", "ambientLight";
// keys left out take the defaults below); game code may change them at any time,
// e.g. the difficulty's darkness is fogEndDistance. Each engine has its own
// (RenderSettings::Get()), starting from the defaults.
#pragma once

#include "engine/core/Math.h"

namespace gh {

struct RenderSettings {
    bool fog = true;
    Color fogColor = Color::black();
    float fogStartDistance = 0.0f;   // world units from the camera, fog begins
    float fogEndDistance = 300.0f;   // world units: beyond it, only fog colour
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};

    // The current engine's.
    static RenderSettings& Get();
    // Back to the defaults above.
    static void Reset();
    // Registers the "render" section of scene settings.
    static void RegisterSceneSettings();
};

} // namespace gh
