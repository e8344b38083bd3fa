// A developer overlay with the smoothed frame time and frame rate in the
// top-left corner. Off unless the scene turns it on or the Z key toggles it.
#pragma once

#include "engine/scene/Fields.h"
#include "game/core/Singleton.h"

namespace game {

class FPSDisplay : public Singleton<FPSDisplay> {
public:
    void Update();
    void OnGUI();
    bool shown() const { return showFPS; }
    float smoothedDeltaTime() const { return deltaTime; }
    // The overlay's text for a smoothed frame time, e.g. "16.7 ms (60 fps)".
    static std::string Format(float deltaTime);

    static void Fields(auto& f) { f("showFPS", &FPSDisplay::showFPS); }

private:
    bool showFPS = false;
    float refreshRate = 0;  // game time of the next sample
    float deltaTime = 0;    // the smoothed frame time, seconds
    bool m_sampled = false; // the first sample seeds the average
};

} // namespace game
