// Routines wait for frames, game time, the end of the frame and physics steps,
// and end when stopped or when their object goes.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;

namespace {
// The routines leave their progress in trace, and CountForever drives the counter that Until waits
// on.
struct Host : gh::Component {
    std::vector<std::string> trace;
    int counter = 0;

    gh::Routine Frames()
    {
        trace.push_back("start");
        co_await gh::NextFrame{};
        trace.push_back("frame " + std::to_string(gh::Time::frameCount()));
        co_await gh::NextFrame{};
        trace.push_back("frame " + std::to_string(gh::Time::frameCount()));
    }
    gh::Routine Timed(float s)
    {
        co_await gh::WaitSeconds{s};
        trace.push_back("timed");
    }
    gh::Routine Child()
    {
        trace.push_back("child in");
        co_await gh::NextFrame{};
        trace.push_back("child out");
    }
    gh::Routine Parent()
    {
        // The child's body runs inside this await, and the parent goes on only after the child has
        // finished.
        co_await Child();
        trace.push_back("parent after child");
    }
    gh::Routine CountForever()
    {
        for (;;) {
            ++counter;
            co_await gh::NextFrame{};
        }
    }
    gh::Routine Until()
    {
        // The condition reads the member through this, so it sees the counter as it is at each
        // check, not as it was at the start.
        co_await gh::WaitUntil{[this] { return counter >= 3; }};
        trace.push_back("until");
    }
    gh::Routine EndAndFixed()
    {
        co_await gh::EndOfFrame{};
        trace.push_back("end of frame");
        co_await gh::NextFixedStep{};
        trace.push_back("fixed");
    }
    // Filled in by the test from StartRoutine's result. That works because the routine reaches its
    // first wait before StartRoutine returns, and reads the handle only a frame later.
    gh::RoutineHandle self;
    gh::Routine StopsItself()
    {
        co_await gh::NextFrame{};
        trace.push_back("before");
        // Stopping does not cut the body off here: it runs on to the next wait and is never
        // resumed from it, so "after" is not recorded.
        StopRoutine(self);
        co_await gh::NextFrame{};
        trace.push_back("after");
    }
};
} // namespace

TEST(Routine, RunsAtOnceToItsFirstWaitThenOncePerFrame)
{
    TestWorld w;
    auto* h = w.Create()->AddComponent<Host>();
    // Uses up frame 1, so the two waits end in frames 2 and 3. The third step below finds the
    // routine already finished.
    w.Step();
    h->StartRoutine(h->Frames());
    EXPECT_EQ(h->trace, (std::vector<std::string>{"start"}));
    w.StepFrames(3);
    EXPECT_EQ(h->trace, (std::vector<std::string>{"start", "frame 2", "frame 3"}));
}

TEST(Routine, TimedWaitsUseGameTimeAndStandStillAtTimeScaleZero)
{
    TestWorld w;
    auto* h = w.Create()->AddComponent<Host>();
    h->StartRoutine(h->Timed(1.0f));
    w.StepSeconds(0.5f);
    gh::Time::setTimeScale(0);
    // Five real seconds at scale 0 add nothing to the half second already waited.
    w.StepSeconds(5.0f);
    EXPECT_TRUE(h->trace.empty());
    gh::Time::setTimeScale(1);
    // 0.5 + 0.55 = 1.05 s of game time, slightly over the 1 s asked for so that rounding in the
    // frame lengths does not matter.
    w.StepSeconds(0.55f);
    EXPECT_EQ(h->trace, (std::vector<std::string>{"timed"}));
}

TEST(Routine, AwaitingAnotherRoutineRunsItInline)
{
    TestWorld w;
    auto* h = w.Create()->AddComponent<Host>();
    h->StartRoutine(h->Parent());
    EXPECT_EQ(h->trace, (std::vector<std::string>{"child in"}));
    // The parent continues in the same frame in which the child ends, without a frame lost in
    // between.
    w.Step();
    EXPECT_EQ(h->trace, (std::vector<std::string>{"child in", "child out", "parent after child"}));
}

TEST(Routine, ConditionEndOfFrameAndPhysicsStepWaits)
{
    TestWorld w;
    auto* h = w.Create()->AddComponent<Host>();
    // Counts to 1 on starting and then once per frame, so the 3 that Until needs is reached within
    // the three frames below.
    h->StartRoutine(h->CountForever());
    h->StartRoutine(h->Until());
    w.StepFrames(3);
    EXPECT_EQ(h->trace, (std::vector<std::string>{"until"}));
    h->trace.clear();
    h->StartRoutine(h->EndAndFixed());
    w.Step(0.0f); // a frame without a physics step
    EXPECT_EQ(h->trace, (std::vector<std::string>{"end of frame"}));
    // Exactly one physics step, which releases the second wait.
    w.Step(0.02f);
    EXPECT_EQ(h->trace, (std::vector<std::string>{"end of frame", "fixed"}));
}

TEST(Routine, StoppingByHandleByOwnerAndByDeactivation)
{
    TestWorld w;
    gh::GameObject* go = w.Create();
    auto* h = go->AddComponent<Host>();
    gh::RoutineHandle a = h->StartRoutine(h->CountForever());
    w.StepFrames(2);
    h->StopRoutine(a);
    int at = h->counter;
    w.StepFrames(2);
    EXPECT_EQ(h->counter, at);

    h->StartRoutine(h->CountForever());
    h->StopAllRoutines();
    // Starting a routine already counts once before its first wait, so the reference value is read
    // again after each start.
    at = h->counter;
    w.StepFrames(2);
    EXPECT_EQ(h->counter, at);

    h->StartRoutine(h->CountForever());
    go->SetActive(false);
    // Deactivation ends the routine for good; switching the object back on does not revive it.
    go->SetActive(true);
    at = h->counter;
    w.StepFrames(2);
    EXPECT_EQ(h->counter, at);

    h->self = h->StartRoutine(h->StopsItself());
    w.StepFrames(3);
    EXPECT_EQ(h->trace.back(), "before");
}

TEST(Routine, DestroyingTheOwnerMidWaitEndsTheRoutine)
{
    TestWorld w;
    gh::GameObject* go = w.Create();
    auto* h = go->AddComponent<Host>();
    h->StartRoutine(h->Timed(10.0f));
    // The 10 s wait far outlasts the single step below, so only the owner's destruction can bring
    // the count to 0.
    EXPECT_EQ(w.engine().routines().count(), 1u);
    gh::Destroy(go);
    w.Step();
    EXPECT_EQ(w.engine().routines().count(), 0u);
}
