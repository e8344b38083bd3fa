// Physics steps follow game time at a fixed 0.02 s, with a catch-up cap.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;

namespace {
struct Stepper : gh::Component {
    int steps = 0;
    float seenDelta = 0;
    void FixedUpdate()
    {
        ++steps;
        // Read inside a physics step, deltaTime is the fixed step and not the frame's length.
        seenDelta = gh::Time::deltaTime();
    }
};
} // namespace

TEST(Time, OneSecondAtSixtyFramesGivesFiftyPhysicsSteps)
{
    TestWorld w;
    auto* s = w.Create()->AddComponent<Stepper>();
    w.StepFrames(60);
    // Sixty frames of 1/60 s make 1 s, and 1 / 0.02 = 50. No step may be lost or added through
    // rounding.
    EXPECT_EQ(s->steps, 50);
    EXPECT_FLOAT_EQ(s->seenDelta, 0.02f);
    EXPECT_NEAR(gh::Time::time(), 1.0f, 1e-4f);
}

TEST(Time, TimeScaleZeroStopsGameTimeAndPhysicsButNotRealTime)
{
    TestWorld w;
    auto* s = w.Create()->AddComponent<Stepper>();
    gh::Time::setTimeScale(0);
    w.StepFrames(30);
    EXPECT_EQ(s->steps, 0);
    EXPECT_EQ(gh::Time::time(), 0.0f);
    // Thirty frames at 1/60 s are half a second of real time, although game time stayed at 0.
    EXPECT_NEAR(gh::Time::realtimeSinceStartup(), 0.5f, 1e-4f);
    EXPECT_EQ(gh::Time::frameCount(), 30u);
}

TEST(Time, ALongFrameIsCappedInsteadOfSpiralling)
{
    TestWorld w;
    auto* s = w.Create()->AddComponent<Stepper>();
    // Uncapped, 5 s would ask for 250 physics steps in one frame.
    w.Step(5.0f);
    EXPECT_LE(s->steps, w.engine().time().maxFixedStepsPerFrame);
    EXPECT_NEAR(gh::Time::deltaTime(), w.engine().time().maximumDeltaTime, 1e-6f);
}
