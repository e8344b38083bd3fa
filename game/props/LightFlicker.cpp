// The flickering light.
#include "LightFlicker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace game {

// Holds a random intensity and writes it to the light each frame, drawing a new one when the timer
// reaches flickerDuration.
void LightFlicker::Awake()
{
    if (!flickeringLight) flickeringLight = GetComponent<gh::Light>();
    m_random = std::make_unique<gh::RandomStream>("LightFlicker " + gameObject().name);
}

void LightFlicker::Update()
{
    gh::Light* light = flickeringLight.get();
    if (!light) return;
    m_Timer += gh::Time::unscaledDeltaTime();
    if (m_Timer >= flickerDuration) ChangeRandomFlickerLightIntensity();
    light->intensity = m_FlickerLightIntensity;
}

void LightFlicker::ChangeRandomFlickerLightIntensity()
{
    // Before Awake has made the stream, a draw falls back on the shared generator.
    m_FlickerLightIntensity = m_random ? m_random->Range(lightIntensityMin, lightIntensityMax)
                                       : gh::Random::Range(lightIntensityMin, lightIntensityMax);
    // Restarting from zero drops the overshoot: with 0.02 s frames, 0.075 s becomes 0.08 s.
    m_Timer = 0;
}

} // namespace game
