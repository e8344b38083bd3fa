// The ears of the scene: the enabled AudioListener on an active object (the
// active camera's) places 3D sounds. Its global pause silences every source
// except those that ignore it, and they resume where they were; its global
// volume scales everything. Both belong to the current engine.
#pragma once

#include "engine/core/Component.h"

namespace gh {

class AudioListener : public Component {
public:
    struct Settings {
        bool pause = false; // every source not ignoring the pause stands still and silent
        float volume = 1;   // 0..1, on top of every source
    };
    // The current engine's pause and volume.
    static Settings& settings();

    static void Fields(auto&) {}
    void OnEnable();
    void OnDisable();

    // The listener that hears, or null; the most recently enabled one when several are on.
    static AudioListener* active();
};

} // namespace gh
