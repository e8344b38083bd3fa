// Animation curves: Hermite values between keys, wrapping, and the scene forms.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/anim/AnimationCurve.h"

namespace {

// Checks that animation curves give the right value between their keys and outside them, and that
// they can be read from JSON and written back. BobCurve supplies one wave over two seconds, up to
// 1 and down to -1, which the tests copy and give wrap modes as needed. The parsing test compares
// curves mainly by what Evaluate returns.
gh::AnimationCurve BobCurve()
{
    return gh::AnimationCurve({{0, 0}, {0.5f, 1}, {1, 0}, {1.5f, -1}, {2, 0}});
}

struct CurveCase {
    const char* what;
    gh::AnimationCurve curve;
    float time, expected;
};

TEST(AnimationCurve, MatchesKnownHermiteValues)
{
    // Slope 1 leaves the first key over a span of 2, so halfway the values give 0.5 and the
    // tangent adds 0.125 * 2 * 1, making 0.75.
    gh::AnimationCurve easeOut({{0, 0, 0, 1}, {2, 1, 0, 0}});
    gh::AnimationCurve looped = BobCurve();
    looped.postWrapMode = gh::WrapMode::Loop;
    // At 2.25 ping-pong runs back to 1.75, where the wave is at -0.5; the looped copy starts over
    // at 0.25 and gives 0.5.
    gh::AnimationCurve pingPong = BobCurve();
    pingPong.postWrapMode = gh::WrapMode::PingPong;
    // An infinite tangent holds the left key's value up to the next key.
    gh::AnimationCurve stepped({{0, 3, 0, INFINITY}, {1, 5, 0, 0}});
    const CurveCase cases[] = {
        {"flat keys, middle", BobCurve(), 0.25f, 0.5f},
        {"flat keys, quarter of a segment", BobCurve(), 0.125f, 0.15625f},
        {"on a key", BobCurve(), 1.5f, -1.0f},
        {"tangents", easeOut, 1.0f, 0.75f},
        {"linear", gh::AnimationCurve::Linear(0, 0, 1, 1), 0.25f, 0.25f},
        {"clamped after the end", BobCurve(), 5.0f, 0.0f},
        {"clamped before the start", gh::AnimationCurve::Linear(1, 2, 2, 4), -3.0f, 2.0f},
        {"looped", looped, 2.25f, 0.5f},
        {"ping-pong", pingPong, 2.25f, -0.5f},
        {"stepped", stepped, 0.9f, 3.0f},
        {"single key", gh::AnimationCurve({{1, 7}}), 0.0f, 7.0f},
        {"no keys", gh::AnimationCurve(), 1.0f, 0.0f},
    };
    for (const CurveCase& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.what;
}

TEST(AnimationCurve, ReadsBothSceneFormsAndRejectsBadKeys)
{
    gh::AnimationCurve a, b;
    std::string error;
    ASSERT_TRUE(gh::ParseCurve(gh::json::parse("[[0, 0, 0, 0], [1, 1, 0, 0]]"), a, error)) << error;
    ASSERT_TRUE(gh::ParseCurve(gh::json::parse(R"({"keys": [[0, 0], [1, 1]], "postWrap": "PingPong"})"), b, error)) << error;
    EXPECT_EQ(b.postWrapMode, gh::WrapMode::PingPong);
    // Ping-pong folds 1.5 back to 0.5, so both forms must agree there.
    EXPECT_NEAR(b.Evaluate(1.5f), a.Evaluate(0.5f), 1e-6f);
    // Key times may not run backwards.
    EXPECT_FALSE(gh::ParseCurve(gh::json::parse("[[1, 0], [0, 1]]"), a, error));
    EXPECT_FALSE(gh::ParseCurve(gh::json::parse(R"({"keys": [[0, 0]], "postWrap": "Bounce"})"), a, error));
    gh::AnimationCurve back;
    ASSERT_TRUE(gh::ParseCurve(gh::CurveToJson(b), back, error));
    EXPECT_EQ(back.keys.size(), 2u);
    EXPECT_EQ(back.postWrapMode, gh::WrapMode::PingPong);
}

} // namespace

TEST(AnimationCurve, ATimeThatIsNotANumberGivesTheFirstKey)
{
    gh::AnimationCurve c = BobCurve();
    c.postWrapMode = gh::WrapMode::Loop;
    c.preWrapMode = gh::WrapMode::PingPong;
    // A remainder of NaN or infinity is NaN, so wrapping cannot bring these times into the curve's
    // range.
    EXPECT_FLOAT_EQ(c.Evaluate(std::nanf("")), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(-std::numeric_limits<float>::infinity()), 0.0f);
}
