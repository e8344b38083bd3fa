// Tweens: completion and cancellation, loops, shorter-way rotation, time scale
// and delayed calls, stepped through a bare engine at 60 frames per second.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace {

// Starts tweens on a bare engine, steps it in fixed frames and compares values, callback counts
// and running tweens with what the elapsed time should give. Each test owns a TweenWorld, whose
// constructor installs the tween system before a tween is started. Tweens move only while Run
// steps the engine, whereas a cancellation acts inside its own call. Callbacks capture the test's
// locals by reference, so those locals have to outlive the last step.
constexpr float kFrame = 1.0f / 60.0f;

struct TweenWorld {
    gh::Engine engine;
    // The second install must change nothing. If each one advanced the tweens, the 2-to-4 tween of
    // the first test would stand at 4 instead of 3 after 0.25 s.
    TweenWorld() { gh::InstallTween(engine); gh::InstallTween(engine); }
    void Run(float seconds)
    {
        // Adding 0.5 rounds to the nearest frame: 0.25 s is 15 frames, even if the float quotient
        // falls just below 15 and would be cut to 14.
        for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) engine.Step(kFrame);
    }
};

TEST(Tween, ValueTweenReachesItsEndAndCompletesOnce)
{
    TweenWorld w;
    float value = -1;
    int completed = 0;
    auto h = gh::Tween::Value(2, 4, 0.5f, [&](float v) { value = v; }).setEase(gh::Ease::Linear).setOnComplete([&] { ++completed; });
    w.Run(0.25f);
    EXPECT_NEAR(value, 3.0f, 0.05f);
    EXPECT_TRUE(h.running());
    // The total is now 0.75 s for a 0.5 s tween, so the spare frames would expose a second
    // completion.
    w.Run(0.5f);
    EXPECT_FLOAT_EQ(value, 4.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(gh::Tween::IsTweening(h.id));
}

TEST(Tween, CancelledTweenDoesNotCompleteUnlessAsked)
{
    TweenWorld w;
    gh::GameObject* go = w.engine.CreateGameObject("door");
    int completed = 0;
    auto byId = gh::Tween::DelayedCall(0.2f, [&] { ++completed; });
    gh::Tween::MoveLocal(go, {1, 0, 0}, 0.5f).setOnComplete([&] { ++completed; });
    // Adds 10 where the others add 1, so the total tells which completion ran.
    auto asked = gh::Tween::DelayedCall(0.2f, [&] { completed += 10; });
    w.Run(0.1f);
    EXPECT_TRUE(gh::Tween::IsTweening(go));
    gh::Tween::Cancel(byId.id);
    gh::Tween::Cancel(go);
    // The completion runs inside this call, before another step, which is why 10 is expected
    // straight away.
    gh::Tween::Cancel(asked.id, true);
    EXPECT_EQ(completed, 10);
    EXPECT_FALSE(gh::Tween::IsTweening(go));
    float x = go->transform().localPosition().x;
    w.Run(1.0f);
    EXPECT_EQ(completed, 10);
    EXPECT_EQ(go->transform().localPosition().x, x); // stopped where it was
    EXPECT_EQ(gh::Tween::RunningCount(), 0);
}

TEST(Tween, PingPongWithCountTwoReturnsToStartAfterTwiceTheDuration)
{
    TweenWorld w;
    float alpha = 0, peak = 0;
    bool done = false;
    gh::Tween::Value(0, 1, 0.5f, [&](float v) { alpha = v; peak = std::max(peak, v); })
        .setLoopPingPong(2)
        .setOnComplete([&] { done = true; });
    // Two loops are one leg out and one back, 1.0 s in all. At 0.9 s the tween is on its way back,
    // so the peak has been seen; the next run ends at 1.05 s.
    w.Run(0.9f);
    EXPECT_FALSE(done);
    EXPECT_NEAR(peak, 1.0f, 0.01f);
    w.Run(0.15f);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(alpha, 0.0f);
}

TEST(Tween, EndlessPingPongNeverCompletes)
{
    TweenWorld w;
    float v = 0;
    auto h = gh::Tween::Value(1, 0, 1.0f, [&](float x) { v = x; }).setEase(gh::Ease::Linear).setLoopPingPong();
    // Ten whole legs and half of the eleventh, which puts the linear value midway between 1 and 0.
    w.Run(10.5f);
    EXPECT_TRUE(h.running());
    EXPECT_NEAR(v, 0.5f, 0.05f);
}

TEST(Tween, RotateTakesTheShorterWay)
{
    TweenWorld w;
    gh::GameObject* go = w.engine.CreateGameObject("cam");
    go->transform().setEulerAngles({0, 350, 0});
    float maxY = 0;
    gh::Tween::Rotate(go, {0, 10, 0}, 1.0f).setEase(gh::Ease::Linear).setOnUpdate([&](float) {
        // Wrapping turns 350 into -10, so on the 20 degree path through zero the absolute angle
        // stays within 10. The long way round would raise maxY to about 180.
        float y = gh::WrapAngle(go->transform().eulerAngles().y);
        maxY = std::max(maxY, std::fabs(y));
    });
    w.Run(0.5f);
    EXPECT_NEAR(gh::WrapAngle(go->transform().eulerAngles().y), 0.0f, 0.5f);
    w.Run(0.6f);
    EXPECT_NEAR(go->transform().eulerAngles().y, 10.0f, 0.01f);
    EXPECT_LE(maxY, 10.01f); // never swung through 180
}

TEST(Tween, StandsStillAtTimeScaleZero)
{
    TweenWorld w;
    gh::GameObject* go = w.engine.CreateGameObject("panel");
    gh::Tween::Scale(go, {2, 2, 2}, 1.0f).setEase(gh::Ease::Linear);
    int called = 0;
    gh::Tween::DelayedCall(0.3f, [&] { ++called; });
    // Stops with the scale near 1.25 and the delayed call 0.05 s short of firing, so both still
    // have something left to do when time resumes.
    w.Run(0.25f);
    float s = go->transform().localScale().x;
    gh::Time::setTimeScale(0);
    w.Run(2.0f);
    EXPECT_EQ(go->transform().localScale().x, s);
    EXPECT_EQ(called, 0);
    gh::Time::setTimeScale(1);
    w.Run(1.0f);
    EXPECT_FLOAT_EQ(go->transform().localScale().x, 2.0f);
    EXPECT_EQ(called, 1);
}

TEST(Tween, DelayedCallsAndStartDelaysWaitTheirTime)
{
    TweenWorld w;
    gh::GameObject* go = w.engine.CreateGameObject("menuCam");
    int called = 0;
    gh::Tween::DelayedCall(1.0f, [&] { ++called; });
    gh::Tween::Move(go, {0, 0, 3}, 0.5f).setDelay(0.5f).setEase(gh::Ease::InOutCubic);
    // The move waits 0.5 s and then lasts 0.5 s. At 0.45 s it has not begun, and at 1.05 s both it
    // and the delayed call are over.
    w.Run(0.45f);
    EXPECT_EQ(go->transform().position().z, 0.0f);
    EXPECT_EQ(called, 0);
    w.Run(0.6f);
    EXPECT_FLOAT_EQ(go->transform().position().z, 3.0f);
    EXPECT_EQ(called, 1);
}

TEST(Tween, EndsSilentlyWhenItsObjectIsDestroyed)
{
    TweenWorld w;
    gh::GameObject* go = w.engine.CreateGameObject("label");
    int completed = 0, steps = 0;
    // Passing the object ties this value tween to its lifetime, though the callback itself never
    // touches the object.
    gh::Tween::Value(go, 0, 1, 0.5f, [&](float) { ++steps; }).setOnComplete([&] { ++completed; });
    w.Run(0.1f);
    w.engine.Destroy(go);
    w.Run(1.0f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(gh::Tween::RunningCount(), 0);
}

TEST(Tween, CallbacksMayStartAndCancelTweens)
{
    TweenWorld w;
    int chained = 0;
    gh::Tween::DelayedCall(0.1f, [&] {
        // Cancels the 0.5 s call below as well as the running one. The tween started on the next
        // line comes after the cancellation and must survive it, giving 1 and not 101.
        gh::Tween::CancelAll();
        gh::Tween::DelayedCall(0.1f, [&] { ++chained; });
    });
    gh::Tween::DelayedCall(0.5f, [&] { chained += 100; });
    w.Run(0.5f);
    EXPECT_EQ(chained, 1);

    // Completions run by a cancellation may cancel and start tweens too.
    gh::TweenHandle second = gh::Tween::DelayedCall(1, [&] { chained += 10; });
    gh::Tween::DelayedCall(1, [&] {
        // This tween is also covered by the outer CancelAll, yet its completion may run only once:
        // 1 + 10 gives 11, where a repeat would give 21. The call started next is not swept up, so
        // one tween remains and later adds 1000.
        gh::Tween::Cancel(second.id, true);
        gh::Tween::DelayedCall(0.1f, [&] { chained += 1000; });
    });
    gh::Tween::CancelAll(true);
    EXPECT_EQ(chained, 11);
    EXPECT_EQ(gh::Tween::RunningCount(), 1);
    w.Run(0.2f);
    EXPECT_EQ(chained, 1011);
}

TEST(Ease, EveryEaseRunsFromZeroToOne)
{
    // Walks the enumerators as integers, so an ease declared outside Linear to InOutBounce is not
    // covered here.
    for (int e = int(gh::Ease::Linear); e <= int(gh::Ease::InOutBounce); ++e) {
        EXPECT_EQ(gh::EaseValue(gh::Ease(e), 0.0f), 0.0f) << e;
        EXPECT_EQ(gh::EaseValue(gh::Ease(e), 1.0f), 1.0f) << e;
    }
    EXPECT_FLOAT_EQ(gh::EaseValue(gh::Ease::InOutCubic, 0.5f), 0.5f);
    // The curve first touches 1 at the end of its opening arc, at about 0.364, before the smaller
    // bounces.
    EXPECT_FLOAT_EQ(gh::EaseValue(gh::Ease::OutBounce, 1.0f / 2.75f), 1.0f);
}

} // namespace
