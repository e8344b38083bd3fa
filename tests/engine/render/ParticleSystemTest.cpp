/*
 * Steps a small test world and counts particles to pin down when a ParticleSystem emits, ends,
 * pauses and clears. The play and stop tests share a flash with a child glint, whose bursts of 12
 * and 3 tell the two apart; the others use a single steady emitter. Settings go in before the
 * first step, and lifetimes are chosen so that each count has one cause. The time scale is shared
 * state, so a test that changes it must put it back.
 */
#include <gtest/gtest.h>

#include "RenderTestWorld.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

using grimhold::test::RenderTestWorld;

namespace {

// A muzzle flash: one burst, no continuous emission, short lived, with a child glint.
gh::ParticleSystem* MakeFlash(RenderTestWorld& w, gh::ParticleSystem** child = nullptr)
{
    gh::GameObject* go = w.Create("flash");
    auto* ps = go->AddComponent<gh::ParticleSystem>();
    // Leaves the start to the test; otherwise the first step could set off the burst before Play
    // is called.
    ps->playOnAwake = false;
    ps->looping = false;
    ps->duration = 0.1f;
    ps->burstCount = 12;
    ps->rateOverTime = 0;
    ps->startLifetime = 0.5f;
    gh::GameObject* c = w.Create("glint");
    // Parenting is what lets the flash's Play and Stop reach the glint.
    c->transform().SetParent(&go->transform());
    auto* cps = c->AddComponent<gh::ParticleSystem>();
    cps->playOnAwake = false;
    cps->burstCount = 3;
    cps->rateOverTime = 0;
    cps->startLifetime = 0.5f;
    if (child) *child = cps;
    return ps;
}

} // namespace

TEST(ParticleSystem, PlayBurstsOnItselfAndItsChildren)
{
    RenderTestWorld w;
    gh::ParticleSystem* glint = nullptr;
    gh::ParticleSystem* flash = MakeFlash(w, &glint);
    w.Step();
    EXPECT_FALSE(flash->isPlaying());
    EXPECT_EQ(flash->particleCount(), 0);

    flash->Play();
    EXPECT_TRUE(flash->isPlaying());
    EXPECT_TRUE(glint->isPlaying());
    // Checked with no step in between: the burst is born inside Play itself.
    EXPECT_EQ(flash->particleCount(), 12);
    EXPECT_EQ(glint->particleCount(), 3);

    // Not looping: emission ends after its duration, the particles after their lifetime.
    w.StepSeconds(0.2f);
    // 0.2 s is past the 0.1 s duration but short of the 0.5 s lifetime, so the system no longer
    // plays while all 12 particles live on.
    EXPECT_FALSE(flash->isPlaying());
    EXPECT_EQ(flash->particleCount(), 12);
    EXPECT_TRUE(flash->IsAlive());
    // Brings the total to 0.6 s, past the lifetime of particles born at the start.
    w.StepSeconds(0.4f);
    EXPECT_EQ(flash->particleCount(), 0);
    EXPECT_TRUE(flash->isStopped());
}

TEST(ParticleSystem, StopKeepsOrClearsParticlesAsAsked)
{
    struct Case {
        bool withChildren;
        gh::ParticleStopBehavior behavior;
        int flashLeft, glintLeft;
        bool glintPlaying;
    } cases[] = {
        {true, gh::ParticleStopBehavior::StopEmitting, 12, 3, false},
        {true, gh::ParticleStopBehavior::StopEmittingAndClear, 0, 0, false},
        {false, gh::ParticleStopBehavior::StopEmittingAndClear, 0, 3, true},
    };
    for (const Case& c : cases) {
        // A new world for each case, so no particles or playing state carry over.
        RenderTestWorld w;
        gh::ParticleSystem* glint = nullptr;
        gh::ParticleSystem* flash = MakeFlash(w, &glint);
        w.Step();
        flash->Play();
        // Follows Play without a step, so nothing has aged and the counts show what Stop alone
        // removed.
        flash->Stop(c.withChildren, c.behavior);
        EXPECT_FALSE(flash->isPlaying());
        EXPECT_EQ(flash->particleCount(), c.flashLeft);
        EXPECT_EQ(glint->particleCount(), c.glintLeft);
        EXPECT_EQ(glint->isPlaying(), c.glintPlaying);
    }
}

TEST(ParticleSystem, EmitsAtItsRateOnGameTimeAndObeysTheEmissionSwitch)
{
    RenderTestWorld w;
    auto* ps = w.Create("dust")->AddComponent<gh::ParticleSystem>();
    ps->rateOverTime = 30;
    // Longer than the whole test, so no particle dies of age and the count changes only through
    // emission or clearing.
    ps->startLifetime = 10;
    ps->gravityModifier = 1;
    w.StepFrames(60); // one second
    // 30 a second over 60 frames is half a particle a frame; the margin of one allows for the
    // fraction carried over at the end.
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    EXPECT_TRUE(ps->isEmitting());

    // Paused game: nothing moves, nothing is born.
    float y = ps->particles().front().position.y;
    gh::Time::setTimeScale(0);
    w.StepFrames(30);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    EXPECT_FLOAT_EQ(ps->particles().front().position.y, y);
    // Restored before the next steps, which need time to run for gravity to show.
    gh::Time::setTimeScale(1);

    ps->emissionEnabled = false;
    int before = ps->particleCount();
    w.StepFrames(30);
    EXPECT_EQ(ps->particleCount(), before);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_LT(ps->particles().front().position.y, y); // gravity pulled it down meanwhile

    // An effect switched off with its object is gone, and plays again on awake when it returns.
    ps->gameObject().SetActive(false);
    // Read straight after switching off: the particles go at once, not at the next step.
    EXPECT_EQ(ps->particleCount(), 0);
    ps->gameObject().SetActive(true);
    w.Step();
    EXPECT_TRUE(ps->isPlaying());
}

TEST(ParticleSystem, ARateBeyondWhatItHoldsFillsItWithoutOverflowing)
{
    RenderTestWorld w;
    gh::GameObject* go = w.Create("storm");
    auto* ps = go->AddComponent<gh::ParticleSystem>();
    ps->rateOverTime = 3e38f; // a scene value: the count due in a frame does not fit an int
    // At 60 frames a second about 5e36 particles fall due each frame, so the cap alone decides the
    // count. With a 5 s lifetime none die within three frames, hence exactly 50.
    ps->maxParticles = 50;
    ps->startLifetime = 5;
    ps->Play();
    w.StepFrames(3);
    EXPECT_EQ(ps->particleCount(), 50);
}
