// The heartbeat, the breathing and the music's levels, frame by frame.
#include "StressLayers.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/core/Names.h"
#include "game/enemy/Enemy.h"
#include "game/ui/AudioManager.h"

namespace game {

namespace {
float Smooth(float from, float to, float x) // 0 at from, 1 at to (either way round)
{
    float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
float Approach(float v, float target, float seconds, float dt)
{
    return seconds <= 0 ? target : v + (target - v) * std::min(1.0f, dt / seconds);
}
} // namespace

float StressLayers::Target(float d, bool chasing, bool inspecting, bool stepsHeard, float nearD, float farD)
{
    float t = stepsHeard ? Smooth(farD, nearD, d) : 0.0f;
    if (inspecting) t = std::max(t, 0.6f);
    if (chasing) t = 1;
    return t;
}

gh::AudioSource* StressLayers::layer(const char* name, const gh::AssetRef<gh::AudioClip>& clip)
{
    if (!clip) return nullptr;
    gh::GameObject* go = gh::Engine::Get().CreateGameObject(name);
    go->transform().SetParent(&transform(), false);
    auto* s = go->AddComponent<gh::AudioSource>();
    s->playOnAwake = false;
    s->clip = clip;
    s->loop = true;
    s->volume = 0;
    s->outputAudioMixerGroup = "Stress";
    s->Play();
    return s;
}

void StressLayers::Start()
{
    m_heart = layer("Heartbeat", heartbeatClip);
    m_breath = layer("Breathing", breathingClip);
}

float StressLayers::heartbeatVolume() const { return m_stress < 0.02f ? 0.0f : 0.25f + 0.75f * m_stress; }

void StressLayers::Update()
{
    // The mix moves in real time, as the sound does; the listener's pause holds the layers.
    float dt = gh::Time::unscaledDeltaTime();
    Enemy* e = Enemy::Instance.get();
    const gh::Transform* ears = gh::AudioListener::hearingTransform();
    bool there = e && e->isActiveAndEnabled() && !e->getDead();
    float d = there && ears ? (e->transform().position() - ears->position()).length() : 1e9f;
    bool chasing = there && e->enemyState == enemystates::Chase;
    float target = there ? Target(d, chasing, e->inspecting(), e->enemyWalkSound, nearDistance, farDistance) : 0.0f;
    m_stress = Approach(m_stress, target, target > m_stress ? riseTime : fallTime, dt);

    if (gh::AudioSource* h = m_heart.get()) {
        h->volume = heartbeatVolume();
        h->pitch = 0.85f + 0.5f * m_stress; // 68 beats a minute at rest, 108 at the worst
    }
    if (gh::AudioSource* b = m_breath.get()) b->volume = 0.8f * Smooth(0.35f, 1.0f, m_stress);

    // The chase music comes up from nothing when it starts and builds as he closes in; the
    // theme crossfades under it, and ducks under his nearness and the capture's sting.
    AudioManager* a = AudioManager::Instance();
    bool chaseOn = a && a->isPlaying(sounds::ChasePlayer);
    if (chaseOn && !m_chaseWasPlaying) m_chase = 0;
    m_chaseWasPlaying = chaseOn;
    float chaseTarget = chaseOn ? chaseFar + (1 - chaseFar) * Smooth(chaseFarDistance, chaseNearDistance, d) : 0.0f;
    m_chase = chaseOn ? std::min(chaseTarget, m_chase + dt / std::max(chaseFadeIn, 0.01f)) : Approach(m_chase, 0, 0.5f, dt);
    if (chaseOn && m_chase > chaseTarget) m_chase = Approach(m_chase, chaseTarget, 1.0f, dt);
    bool sting = a && a->isPlaying(sounds::KillPlayer);
    float danger = std::max(sting ? 1.0f : 0.0f, there && e->enemyWalkSound ? Smooth(farDistance, nearDistance, d) : 0.0f);
    float theme = (1 - (1 - themeUnderChase) * m_chase) * (1 - (1 - themeDucked) * danger);
    gh::AudioMixer::SetLevel("Chase", m_chase);
    gh::AudioMixer::SetLevel("Theme", theme);
    gh::AudioMixer::SetLevel("Ambience", 1 - 0.5f * danger);
}

void StressLayers::OnDestroy() { gh::AudioMixer::ResetLevels(); }

} // namespace game
