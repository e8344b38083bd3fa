// The scene's look that is not tied to an object: linear fog and the ambient
// light. A scene's "settings": {"render": {...}} sets them when it loads
// (keys: "fog", "fogColor", "fogStartDistance", "fogEndDistance", "ambientLight",
// "lightmaps" (names of pictures under lightmaps/, in lightmap index order), "lightmapScale";
// keys left out take the defaults below); game code may change them at any time,
// e.g. the difficulty's darkness is fogEndDistance. Each engine has its own
// (RenderSettings::Get()), starting from the defaults.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace gh {

class Texture;

struct RenderSettings {
    bool fog = true;
    Color fogColor = Color::black();
    float fogStartDistance = 0.0f;   // world units from the camera, fog begins
    float fogEndDistance = 300.0f;   // world units: beyond it, only fog colour
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
    // The player's brightness, independent of the fog (scenes leave it alone): every drawn
    // colour c shows as c ^ (1 / brightness), so above 1 the dark parts lift and black stays black.
    float brightness = 1.0f; // kMinBrightness..kMaxBrightness
    // The scene's baked light, one picture per lightmap index (null: not loaded). A texel
    // holds sqrt(light / lightmapScale): squared and scaled back, 8 bits keep dark rooms smooth.
    std::vector<std::shared_ptr<Texture>> lightmaps;
    float lightmapScale = 1.0f;
    // Off: every surface is lit by the lights themselves, as if nothing were baked (benchmarks compare).
    bool useLightmaps = true;
    // Off: cameras inside the house's rooms are culled by their frustum alone, not by rooms and
    // doorways too (benchmarks and tests compare).
    bool portalCulling = true;
    // Off: a lamp lights whatever its range reaches, not only what its light gets to through
    // the rooms' doorways (tests compare).
    bool lightsByRooms = true;
    static constexpr float kMinBrightness = 0.5f, kMaxBrightness = 2.0f;

    // A brightness within the limits (1 for a value that is not a number).
    static float SafeBrightness(float b);
    // How a colour value 0..1 shows at a brightness (the calibration picture uses it).
    static float Apply(float value, float brightness);

    // The current engine's.
    static RenderSettings& Get();
    // Back to the defaults above.
    static void Reset();
    // Registers the "render" section of scene settings.
    static void RegisterSceneSettings();
};

} // namespace gh
