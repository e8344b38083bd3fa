// CPU particle effects drawn as camera-facing quads (muzzle flashes, glints,
// dust). Particles live in world space; emission follows the emitter. The
// simulation runs on game time in the component's Update, so it works the same
// without a window and stands still while the game is paused.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"
#include "engine/scene/Fields.h"

namespace gh {

enum class ParticleBlend { Additive, Alpha };
template <> struct EnumNames<ParticleBlend> {
    static constexpr const char* names[] = {"Additive", "Alpha"};
};

enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;       // seconds
    float lifetime = 1;  // seconds
    float size = 0.1f;   // world units at birth
};

class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5.0f;         // seconds of one emission cycle
    float startLifetime = 1.0f;    // seconds
    float startSpeed = 5.0f;       // world units per second, along the emitter's +Z cone
    float startSize = 0.1f;        // world units
    float endSizeFactor = 1.0f;    // size at death relative to birth
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};    // colour over life runs from startColor to this
    float gravityModifier = 0.0f;  // times 9.81 units/s² downwards
    float rateOverTime = 10.0f;    // particles per second while emitting
    int burstCount = 0;            // particles at the start of each cycle
    int maxParticles = 1000;
    float coneAngle = 25.0f;       // degrees of spread around +Z; 180 emits in all directions
    float shapeRadius = 0.0f;      // emission from a sphere of this radius around the emitter
    bool emissionEnabled = true;   // off: nothing new is born, living particles go on
    ParticleBlend blend = ParticleBlend::Additive;
    AssetRef<Texture> texture;     // empty: a soft round dot

    void Awake();
    void OnEnable();
    void OnDisable();
    void Update();

    // Starts (or restarts after Stop) emission; with children, every particle system below too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits count particles at once, playing or not.
    void Emit(int count);
    // Advances the simulation by dt seconds (Update does this with the frame's game time).
    void Simulate(float dt);

    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_playing && emissionEnabled; }
    bool isStopped() const { return !m_playing && m_particles.empty(); }
    // True while particles remain or emission goes on.
    bool IsAlive() const { return m_playing || !m_particles.empty(); }
    int particleCount() const { return int(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }
    float time() const { return m_time; } // seconds into the current cycle

    static void Fields(auto& f)
    {
        f("playOnAwake", &ParticleSystem::playOnAwake);
        f("looping", &ParticleSystem::looping);
        f("duration", &ParticleSystem::duration);
        f("startLifetime", &ParticleSystem::startLifetime);
        f("startSpeed", &ParticleSystem::startSpeed);
        f("startSize", &ParticleSystem::startSize);
        f("endSizeFactor", &ParticleSystem::endSizeFactor);
        f("startColor", &ParticleSystem::startColor);
        f("endColor", &ParticleSystem::endColor);
        f("gravityModifier", &ParticleSystem::gravityModifier);
        f("rateOverTime", &ParticleSystem::rateOverTime);
        f("burstCount", &ParticleSystem::burstCount);
        f("maxParticles", &ParticleSystem::maxParticles);
        f("coneAngle", &ParticleSystem::coneAngle);
        f("shapeRadius", &ParticleSystem::shapeRadius);
        f("emissionEnabled", &ParticleSystem::emissionEnabled);
        f("blend", &ParticleSystem::blend);
        f("texture", &ParticleSystem::texture);
    }
    static void Methods(auto& m)
    {
        m("Play", &ParticleSystem::PlayAll);
        m("Stop", &ParticleSystem::StopAll);
    }
    void PlayAll() { Play(true); }
    void StopAll() { Stop(true); }

private:
    template <class Fn> void forEach(bool withChildren, Fn fn);
    void startCycle();
    float random01();

    std::vector<Particle> m_particles;
    bool m_playing = false;
    bool m_autoPlayPending = false;
    float m_time = 0;
    float m_emitDebt = 0;   // fractional particles carried between frames
    uint32_t m_rng = 0x9e3779b9u;
};

} // namespace gh
