// Particle simulation. Each system has its own random sequence, so effects
// never disturb the game's seeded random numbers.
#include "ParticleSystem.h"

#include <algorithm>

#include "RenderWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/QualitySettings.h"

namespace gh {

template <class Fn> void ParticleSystem::forEach(bool withChildren, Fn fn)
{
    if (!withChildren) {
        fn(*this);
        return;
    }
    std::vector<ParticleSystem*> all;
    gameObject().GetComponentsInChildren<ParticleSystem>(all, true);
    for (ParticleSystem* p : all) fn(*p);
}

void ParticleSystem::Awake()
{
    m_rng ^= uint32_t(id().index * 2654435761u);
    if (m_rng == 0) m_rng = 1;
}

void ParticleSystem::OnEnable()
{
    RenderWorld::Add(RenderWorld::Get().particles, this);
    // Decided at the first update, so that code which adds the component can still set playOnAwake.
    m_autoPlayPending = true;
}

void ParticleSystem::OnDisable()
{
    RenderWorld::Remove(RenderWorld::Get().particles, this);
    // An effect switched off with its object does not leave particles hanging in the air.
    m_playing = false;
    m_particles.clear();
}

void ParticleSystem::Update()
{
    if (m_autoPlayPending) {
        m_autoPlayPending = false;
        if (playOnAwake) Play(false);
    }
    Simulate(Time::deltaTime());
}

void ParticleSystem::Play(bool withChildren)
{
    forEach(withChildren, [](ParticleSystem& p) {
        p.m_autoPlayPending = false;
        if (p.m_playing) return;
        p.m_playing = true;
        p.startCycle();
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior)
{
    forEach(withChildren, [behavior](ParticleSystem& p) {
        p.m_autoPlayPending = false;
        p.m_playing = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) p.m_particles.clear();
    });
}

void ParticleSystem::Clear(bool withChildren)
{
    forEach(withChildren, [](ParticleSystem& p) { p.m_particles.clear(); });
}

void ParticleSystem::startCycle()
{
    m_time = 0;
    m_emitDebt = 0;
    if (burstCount > 0 && emissionEnabled) Emit(burstCount);
}

float ParticleSystem::random01()
{
    // xorshift32: small, fast, good enough for sparks.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    return float(m_rng >> 8) / float(1u << 24);
}

void ParticleSystem::Emit(int count)
{
    const Transform& t = transform();
    Vec3 origin = t.position();
    Quat rot = t.rotation();
    float cone = Clamp(coneAngle, 0.0f, 180.0f) * kDeg2Rad;
    int room = std::max(maxParticles, 0) - int(m_particles.size());
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) {
        // A direction uniformly spread over the cone's cap around +Z.
        float cosT = 1 - random01() * (1 - std::cos(cone));
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float phi = random01() * 2 * kPi;
        Vec3 dir = rot * Vec3{sinT * std::cos(phi), sinT * std::sin(phi), cosT};
        Particle p;
        p.position = origin + (shapeRadius > 0 ? dir * (shapeRadius * random01()) : Vec3{});
        p.velocity = dir * startSpeed;
        p.lifetime = std::max(startLifetime, 1e-3f);
        p.size = startSize;
        m_particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt)
{
    if (dt <= 0) return;
    // Age and move the living.
    Vec3 g{0, -9.81f * gravityModifier, 0};
    size_t live = 0;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        Particle p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        m_particles[live++] = p;
    }
    m_particles.resize(live);
    if (!m_playing) return;

    m_time += dt;
    if (emissionEnabled && rateOverTime > 0) {
        m_emitDebt += rateOverTime * QualitySettings::current().particleBudget * dt;
        // Never more due than the system holds: a huge rate from a scene must not overflow the count.
        m_emitDebt = std::clamp(m_emitDebt, 0.0f, float(std::max(maxParticles, 0)) + 1.0f);
        int n = int(m_emitDebt);
        m_emitDebt -= float(n);
        if (n > 0) Emit(n);
    }
    if (m_time >= duration) {
        if (looping && duration > 0) {
            m_time -= duration;
            if (burstCount > 0 && emissionEnabled) Emit(burstCount);
        } else {
            m_playing = false;
        }
    }
}

} // namespace gh
