// The ears of the scene: the enabled AudioListener on an active object (the
// active camera's) places 3D sounds. Its global pause silences every source
// except those that ignore it, and they resume where they were; its global
// volume scales everything.
#pragma once

#include "engine/core/Component.h"

namespace gh {

class AudioListener : public Component {
public:
    static inline bool pause = false; // every source not ignoring the pause stands still and silent
    static inline float volume = 1;   // 0..1, on top of every source

    static void Fields(auto&) {}
    void OnEnable();
    void OnDisable();

    // The listener that hears, or null; the most recently enabled one when several are on.
    static AudioListener* active();
};

} // namespace gh
