// A light whose intensity jumps to a new random value at short fixed intervals,
// on real time, so it flickers on while the game is paused.
#pragma once

#include <memory>

#include "engine/core/Random.h"
#include "engine/render/Light.h"
#include "engine/scene/Fields.h"

namespace game {

class LightFlicker : public gh::Component {
public:
    gh::Ref<gh::Light> flickeringLight; // the light on this object when not set
    float lightIntensityMin = 1.25f;
    float lightIntensityMax = 2.25f;
    float flickerDuration = 0.075f;     // seconds between two intensities
    float m_Timer = 0;
    float m_FlickerLightIntensity = 0;

    void Awake();
    void Update();
    void ChangeRandomFlickerLightIntensity();

    static void Fields(auto& f)
    {
        f("flickeringLight", &LightFlicker::flickeringLight);
        f("lightIntensityMin", &LightFlicker::lightIntensityMin);
        f("lightIntensityMax", &LightFlicker::lightIntensityMax);
        f("flickerDuration", &LightFlicker::flickerDuration);
    }

private:
    // Its own stream: a flicker drawn ten times a second shifts none of the house's other choices.
    std::unique_ptr<gh::RandomStream> m_random;
};

} // namespace game
