// The ears of the scene: the enabled AudioListener on an active object (the
// active camera's) places 3D sounds. Its global pause silences every source
// except those that ignore it, and they resume where they were; its global
// volume scales everything. Both belong to the current engine. With no
// listener on (its camera switched off for another view), sounds are heard from
// the view the runtime names, so they stay placed and attenuated.
#pragma once

#include <functional>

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

    // Where sounds are heard from when no listener is on: the runtime hands the
    // transform of the camera that shows the world. Null (or no hook): unplaced.
    using ViewSource = std::function<const Transform*()>;
    static void SetViewSource(ViewSource source);
    // The active listener's transform, else the view's, else null.
    static const Transform* hearingTransform();
};

} // namespace gh
