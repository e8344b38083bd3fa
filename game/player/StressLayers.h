// The player's dread, in sound: a heartbeat and his breathing that rise as the
// occupant comes near (where the difficulty lets his footsteps be heard) or
// hunts, and the mix around them: the chase music fading in and building as he
// closes in, the theme crossfading under it and ducking under what tells of
// danger. Sits on the player; its levels go back to 1 when it goes.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Fields.h"

namespace game {

class StressLayers : public gh::Component {
public:
    gh::AssetRef<gh::AudioClip> heartbeatClip; // a loop; played 2D on the "Stress" bus
    gh::AssetRef<gh::AudioClip> breathingClip; // a loop
    float nearDistance = 3;   // units: at or within this, the dread is full
    float farDistance = 14;   // units: beyond this his nearness adds nothing
    float riseTime = 1.0f;    // seconds for the dread to rise most of the way
    float fallTime = 5.0f;    // seconds for it to ebb
    float chaseFadeIn = 2.5f; // seconds for the chase music to come up from nothing
    // The chase music's level with him far (chaseFar) and with him close (1) while he chases.
    float chaseFar = 0.45f, chaseNearDistance = 3, chaseFarDistance = 18;
    float themeUnderChase = 0.15f; // the theme's level under the full chase music
    float themeDucked = 0.5f;      // the theme's level under full danger (him close, the capture sting)

    static void Fields(auto& f)
    {
        f("heartbeatClip", &StressLayers::heartbeatClip);
        f("breathingClip", &StressLayers::breathingClip);
        f("nearDistance", &StressLayers::nearDistance);
        f("farDistance", &StressLayers::farDistance);
        f("riseTime", &StressLayers::riseTime);
        f("fallTime", &StressLayers::fallTime);
        f("chaseFadeIn", &StressLayers::chaseFadeIn);
        f("chaseFar", &StressLayers::chaseFar);
        f("chaseNearDistance", &StressLayers::chaseNearDistance);
        f("chaseFarDistance", &StressLayers::chaseFarDistance);
        f("themeUnderChase", &StressLayers::themeUnderChase);
        f("themeDucked", &StressLayers::themeDucked);
    }

    void Start();
    void Update();
    void OnDestroy();

    // 0..1 after the last frame: how close the danger is, as the heartbeat follows it.
    float stress() const { return m_stress; }
    float chaseLevel() const { return m_chase; }
    float heartbeatVolume() const;

    // What the dread aims at, from where he is and what he does: full while he chases, most of
    // the way while he runs to a noise, and with his nearness (where his steps can be heard).
    static float Target(float distance, bool chasing, bool inspecting, bool stepsHeard, float nearD, float farD);

private:
    gh::AudioSource* layer(const char* name, const gh::AssetRef<gh::AudioClip>& clip);
    gh::Ref<gh::AudioSource> m_heart, m_breath;
    float m_stress = 0, m_chase = 0;
    bool m_chaseWasPlaying = false;
};

} // namespace game
