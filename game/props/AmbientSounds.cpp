// Placing the house's one-shots.
#include "AmbientSounds.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace game {

// Plays random clips from random spots around the house at random intervals. Start builds one 3D
// source per spot, and Update counts down and plays one clip when the wait runs out. All draws
// come from the one seeded generator, so adding or reordering a draw changes everything after it.
float AmbientSounds::next(float lo, float hi)
{
    return lo + (hi - lo) * float(m_rng() - m_rng.min()) / float(m_rng.max() - m_rng.min());
}

void AmbientSounds::Start()
{
    // Seeds below 1 all act as 1.
    m_rng.seed(std::minstd_rand::result_type(std::max(seed, 1)));
    if (clips.empty() || spots.empty()) {
        gh::Log::Warning("AmbientSounds on " + gameObject().name + ": needs clips and spots; the house stays still");
        return;
    }
    for (size_t i = 0; i < spots.size(); ++i) {
        gh::GameObject* go = gh::Engine::Get().CreateGameObject(gh::Str(gameObject().name, " Spot ", i + 1));
        go->transform().SetParent(&transform(), false);
        go->transform().setLocalPosition(spots[i]);
        auto* s = go->AddComponent<gh::AudioSource>();
        s->playOnAwake = false;
        s->spatialBlend = 1;
        s->minDistance = 2;
        s->maxDistance = maxDistance;
        s->outputAudioMixerGroup = "Ambience";
        m_sources.push_back(s);
    }
    m_wait = next(minInterval * 0.5f, maxInterval);
}

void AmbientSounds::Update()
{
    // Also covers the early return in Start, which leaves no sources.
    if (m_sources.empty()) return;
    m_wait -= gh::Time::deltaTime();
    if (m_wait > 0) return;
    m_wait = next(minInterval, std::max(minInterval, maxInterval));
    // Never the same place or the same sound twice running.
    int spot = int(next(0, float(m_sources.size()) - 0.001f));
    // The 0.001 held back keeps the index in range: with 4 spots the draw ends at 3.999, giving 3.
    // A repeat moves on one, 3 wrapping to 0.
    if (spot == m_lastSpot && m_sources.size() > 1) spot = (spot + 1) % int(m_sources.size());
    int clip = int(next(0, float(clips.size()) - 0.001f));
    if (clip == m_lastClip && clips.size() > 1) clip = (clip + 1) % int(clips.size());
    m_lastSpot = spot;
    m_lastClip = clip;
    gh::AudioSource* s = m_sources[size_t(spot)].get();
    // An empty clip uses up its turn in silence, as the next wait is already drawn.
    if (!s || !clips[size_t(clip)]) return;
    s->pitch = next(1 - pitchRange, 1 + pitchRange);
    s->PlayOneShot(clips[size_t(clip)].asset, next(minVolume, 1), std::string());
    ++m_played;
}

} // namespace game
