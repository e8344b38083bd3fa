// The house settling around the player: one-shots (a board, a beam, a pipe,
// a door in a draught) played at places spread over the house, now here, now
// there, each at its own pitch and loudness, at uneven times. Its own random
// source, so the game's draws (the code, the key's colour) stay the same.
#pragma once

#include <random>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Fields.h"

namespace game {

class AmbientSounds : public gh::Component {
public:
    std::vector<gh::AssetRef<gh::AudioClip>> clips;
    std::vector<gh::Vec3> spots;  // where they come from, in this object's space
    float minInterval = 5;        // seconds of game time between two of them, at least
    float maxInterval = 14;       // and at most
    float pitchRange = 0.12f;     // each plays at a pitch within 1 +- this
    float minVolume = 0.45f;      // and at a volume from this to 1
    float maxDistance = 22;       // units; beyond it a spot is not heard
    int seed = 1;

    static void Fields(auto& f)
    {
        f("clips", &AmbientSounds::clips);
        f("spots", &AmbientSounds::spots);
        f("minInterval", &AmbientSounds::minInterval);
        f("maxInterval", &AmbientSounds::maxInterval);
        f("pitchRange", &AmbientSounds::pitchRange);
        f("minVolume", &AmbientSounds::minVolume);
        f("maxDistance", &AmbientSounds::maxDistance);
        f("seed", &AmbientSounds::seed);
    }

    void Start();
    void Update();

    int played() const { return m_played; }

private:
    float next(float lo, float hi);
    std::vector<gh::Ref<gh::AudioSource>> m_sources;
    std::minstd_rand m_rng;
    float m_wait = 0;
    int m_lastSpot = -1, m_lastClip = -1, m_played = 0;
};

} // namespace game
