// The first-person controller on a real capsule: walking speed, the latched jump,
// gravity with input disabled, walking off a ledge, landing, look limits, the
// drink's boost, footsteps, head bob, the landing dip and the field-of-view kick.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "game/core/OptionsManager.h"
#include "game/player/FirstPersonController.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;
using Fpc = game::FirstPersonController;

namespace {

constexpr float kWalk = 5, kRun = 10, kJump = 6, kStick = 10, kGravityFactor = 2;

// What varies between the tests' players; everything else is one standard player.
struct Rig {
    gh::Vec3 at{0, 1.0f, 0};      // the floor's top is y = 0; a 1.8-unit capsule rests near y = 0.9
    bool canRun = false;
    bool camera = true;
    bool kickCurve = true;
    int footsteps = 4;
    bool landSound = true;
    gh::json extra = gh::json::object(); // further controller fields
};

std::string PlayerScene(const Rig& r)
{
    using gh::json;
    json fpc = {
        {"type", "FirstPersonController"}, {"m_WalkSpeed", kWalk}, {"m_RunSpeed", kRun},
        {"m_canRun", r.canRun}, {"m_RunstepLenghten", 0.7}, {"m_canJump", true}, {"m_JumpSpeed", kJump},
        {"m_StickToGroundForce", kStick}, {"m_GravityMultiplier", kGravityFactor},
        {"m_UseFovKick", true}, {"m_UseHeadBob", true}, {"m_StepInterval", 1.0},
        {"m_JumpBob", {{"BobDuration", 0.2}, {"BobAmount", 0.1}}},
        {"m_FovKick", {{"FOVIncrease", 3}, {"TimeToIncrease", 1}, {"TimeToDecrease", 1}}},
        {"m_JumpSound", "Jump"}, {"m_LandSound", r.landSound ? "Land" : ""},
    };
    // Smoothstep from 0 to 1: flat tangents at both ends.
    if (r.kickCurve) fpc["m_FovKick"]["IncreaseCurve"] = json::array({{0, 0, 0, 0}, {1, 1, 0, 0}});
    if (r.camera) fpc["playerCam"] = "cam";
    json steps = json::array();
    for (int i = 1; i <= r.footsteps; ++i) steps.push_back("Footstep" + std::to_string(i));
    fpc["m_FootstepSounds"] = steps;
    for (auto& [k, v] : r.extra.items()) fpc[k] = v;

    json player = {
        {"id", "player"}, {"name", "Player"}, {"tag", "Player"}, {"position", {r.at.x, r.at.y, r.at.z}},
        {"components", json::array({
            {{"type", "CharacterController"}, {"height", 1.8}, {"radius", 0.35}},
            {{"type", "AudioSource"}, {"playOnAwake", false}},
            fpc})},
        {"children", json::array({
            {{"id", "cam"}, {"name", "Camera"}, {"position", {0, 0.7, 0}},
             {"components", json::array({{{"type", "Camera"}, {"fieldOfView", 60}}})}}})},
    };
    json doc = {{"objects", json::array({
        {{"name", "Services"}, {"components", json::array({{{"type", "InputManager"}}, {{"type", "SaveManager"}}})}},
        {{"name", "Floor"}, {"position", {0, -0.5, 0}}, {"scale", {80, 1, 80}},
         {"components", json::array({{{"type", "BoxCollider"}}})}},
        // A ledge off to the side, 2 units high, whose far edge is at z = 4; the other
        // players walk along +z from the origin over open floor.
        {{"name", "Ledge"}, {"position", {-20, 1, 0}}, {"scale", {8, 2, 8}},
         {"components", json::array({{{"type", "BoxCollider"}}})}},
        player})}};
    return doc.dump();
}

// A world with one player; releases all injected input when it goes.
struct PlayerWorld {
    TestWorld w;
    explicit PlayerWorld(const Rig& r = {})
    {
        gh::Status s = w.LoadSceneText(PlayerScene(r));
        EXPECT_TRUE(s.ok()) << s.error();
    }
    ~PlayerWorld() { gh::Input::Reset(); }

    Fpc& fpc() { return *Fpc::Instance.get(); }
    gh::Transform& body() { return fpc().transform(); }
    gh::Camera& cam() { return *fpc().playerCam.get(); }
    gh::CharacterController& capsule() { return *fpc().GetComponent<gh::CharacterController>(); }
    gh::AudioSource& source() { return *fpc().GetComponent<gh::AudioSource>(); }
    uint64_t fixedSteps() { return w.engine().time().fixedStepCount; }
    // Lets the player drop onto the floor and its landing dip end.
    void Settle() { w.StepFrames(40); }
    // Whether the coming frame of 1/60 s runs no physics step.
    bool nextFrameHasNoStep() { return w.engine().time().fixedAccumulator + 1.0 / 60 + 1e-7 < 0.02; }
};

float Pitch(const gh::Transform& camera) { return gh::WrapAngle(camera.localEulerAngles().x); }
float Yaw(const gh::Transform& body) { return gh::WrapAngle(body.localEulerAngles().y); }
gh::Vec3 Flat(gh::Vec3 v) { return {v.x, 0, v.z}; }

} // namespace

TEST(FirstPersonController, DiagonalInputIsNoFasterThanStraight)
{
    struct Case { float h, v, expectedLength; };
    for (Case c : {Case{1, 0, 1}, Case{0, 1, 1}, Case{1, 1, 1}, Case{-1, 1, 1}, Case{0.5f, 0.5f, std::sqrt(0.5f)}}) {
        SCOPED_TRACE(testing::Message() << "input (" << c.h << ", " << c.v << ")");
        PlayerWorld p;
        p.Settle();
        gh::Vec3 start = p.body().position();
        uint64_t steps = p.fixedSteps();
        gh::Input::SetAxis("Horizontal", c.h);
        gh::Input::SetAxis("Vertical", c.v);
        p.w.StepFrames(60);
        EXPECT_NEAR(p.fpc().input().length(), c.expectedLength, 1e-5f);
        EXPECT_NEAR(Flat(p.fpc().moveDir()).length(), kWalk * c.expectedLength, 1e-4f);
        float travelled = Flat(p.body().position() - start).length();
        EXPECT_NEAR(travelled, kWalk * c.expectedLength * float(p.fixedSteps() - steps) * 0.02f, 0.02f);
        EXPECT_TRUE(p.capsule().isGrounded());
    }
}

TEST(FirstPersonController, AJumpPressedBetweenPhysicsStepsIsLatchedUntilTheNextStep)
{
    PlayerWorld p;
    p.Settle();
    while (!p.nextFrameHasNoStep()) p.w.Step();
    // Down and up again within a frame that runs no physics step.
    uint64_t steps = p.fixedSteps();
    gh::Input::SetKey(gh::KeyCode::Space, true);
    p.w.Step();
    gh::Input::SetKey(gh::KeyCode::Space, false);
    ASSERT_EQ(p.fixedSteps(), steps);
    EXPECT_TRUE(p.fpc().jumpRequested());
    EXPECT_FALSE(p.fpc().jumping());

    float floorY = p.body().position().y;
    p.w.Step();
    ASSERT_EQ(p.fixedSteps(), steps + 1);
    EXPECT_FALSE(p.fpc().jumpRequested());
    EXPECT_TRUE(p.fpc().jumping());
    EXPECT_GT(p.body().position().y, floorY);
    EXPECT_EQ(p.source().clip.name, "Jump");
    EXPECT_TRUE(p.source().isPlaying());
}

TEST(FirstPersonController, AJumpPressedInTheAirHappensAtTheFirstGroundedStep)
{
    PlayerWorld p(Rig{.at = {0, 4, 0}});
    p.w.StepFrames(5);
    ASSERT_FALSE(p.capsule().isGrounded());
    gh::Input::SetKey(gh::KeyCode::Space, true);
    p.w.Step();
    gh::Input::SetKey(gh::KeyCode::Space, false);
    EXPECT_TRUE(p.fpc().jumpRequested());

    float lowest = p.body().position().y;
    for (int i = 0; i < 120 && !p.fpc().jumping(); ++i) {
        p.w.Step();
        lowest = std::min(lowest, p.body().position().y);
    }
    ASSERT_TRUE(p.fpc().jumping());
    // It took off from the floor, and within one step of touching it.
    EXPECT_LT(lowest, 1.0f);
    EXPECT_NEAR(p.body().position().y - lowest, kJump * 0.02f, 0.02f);
}

TEST(FirstPersonController, DisabledInputNeitherTurnsNorWalksButStillFalls)
{
    PlayerWorld p(Rig{.at = {0, 4, 0}});
    p.fpc().DisableInput = true;
    gh::Input::SetAxis("Horizontal", 1);
    gh::Input::SetAxis("Vertical", 1);
    gh::Input::SetAxis("Mouse X", 10);
    gh::Input::SetAxis("Mouse Y", 10);
    p.w.StepFrames(90);
    EXPECT_NEAR(p.body().position().x, 0, 1e-4f);
    EXPECT_NEAR(p.body().position().z, 0, 1e-4f);
    EXPECT_LT(p.body().position().y, 1.0f);
    EXPECT_TRUE(p.capsule().isGrounded());
    EXPECT_NEAR(Yaw(p.body()), 0, 1e-3f);
    EXPECT_NEAR(Pitch(p.cam().transform()), 0, 1e-3f);
    EXPECT_EQ(p.fpc().lastHorizontal(), 0);
    EXPECT_EQ(p.fpc().lastVertical(), 0);
    // Standing still, no footstep has sounded; the landing has.
    EXPECT_EQ(p.source().clip.name, "Land");
}

TEST(FirstPersonController, WalkingOffALedgeStartsTheFallFromRest)
{
    PlayerWorld p(Rig{.at = {-20, 3.0f, 2}});
    p.Settle();
    ASSERT_TRUE(p.capsule().isGrounded());
    EXPECT_FLOAT_EQ(p.fpc().moveDir().y, -kStick);
    gh::Input::SetAxis("Vertical", 1);
    int frames = 0;
    while (p.capsule().isGrounded() && frames++ < 120) p.w.Step();
    ASSERT_FALSE(p.capsule().isGrounded());
    EXPECT_FALSE(p.fpc().jumping());
    // The frame that left the edge dropped the stick-to-ground speed.
    EXPECT_EQ(p.fpc().moveDir().y, 0);
    uint64_t steps = p.fixedSteps();
    while (p.fixedSteps() == steps) p.w.Step();
    EXPECT_NEAR(p.fpc().moveDir().y, gh::Physics::gravity().y * kGravityFactor * 0.02f, 1e-4f);
}

TEST(FirstPersonController, ALandingClipHoldsBackTheNextFootstep)
{
    for (bool landSound : {true, false}) {
        SCOPED_TRACE(landSound ? "with a landing clip" : "without a landing clip");
        PlayerWorld p(Rig{.at = {0, 3, 0}, .landSound = landSound});
        // Moving through the air runs the step cycle (footsteps stay silent off the ground);
        // the input ends before the landing, so only the landing can touch the timer then.
        gh::Input::SetAxis("Vertical", 1);
        while (p.body().position().y > 1.6f) p.w.Step();
        gh::Input::SetAxis("Vertical", 0);
        float before = p.fpc().nextStep();
        ASSERT_GT(p.fpc().stepCycle(), 1.0f);
        while (!p.capsule().isGrounded()) {
            EXPECT_EQ(p.fpc().nextStep(), before);
            p.w.Step();
        }
        if (landSound) {
            EXPECT_FLOAT_EQ(p.fpc().nextStep(), p.fpc().stepCycle() + 0.5f);
            EXPECT_EQ(p.source().clip.name, "Land");
        } else {
            EXPECT_FLOAT_EQ(p.fpc().nextStep(), before);
        }
    }
}

TEST(FirstPersonController, LookTurnsTheBodyAndPitchesTheCameraWithinItsLimits)
{
    PlayerWorld p;
    p.Settle();
    gh::Input::SetAxis("Mouse X", 10);
    gh::Input::SetAxis("Mouse Y", 5);
    p.w.Step();
    EXPECT_NEAR(Yaw(p.body()), 20, 1e-3f);   // axis × sensitivity 2, per frame
    EXPECT_NEAR(Pitch(p.cam().transform()), -10, 1e-3f);
    EXPECT_GT(p.cam().transform().forward().y, 0); // pushing up looks up

    struct Case { float axis; float limit; };
    // 40° a frame: turns beyond a half turn past a limit wrap round, as quaternions do.
    for (Case c : {Case{20, -90}, Case{-20, 90}, Case{20, -90}}) {
        gh::Input::SetAxis("Mouse X", 0);
        gh::Input::SetAxis("Mouse Y", c.axis);
        p.w.StepFrames(10);
        EXPECT_NEAR(Pitch(p.cam().transform()), c.limit, 1e-2f) << "axis " << c.axis;
    }
    // Whatever the input, also turns of many revolutions in one frame.
    for (float axis : {1e4f, -3333.3f, 90.0f, -45.0f, 7777.7f}) {
        gh::Input::SetAxis("Mouse Y", axis);
        p.w.Step();
        float pitch = Pitch(p.cam().transform());
        EXPECT_GE(pitch, -90.01f) << "axis " << axis;
        EXPECT_LE(pitch, 90.01f) << "axis " << axis;
    }
    // The body only yaws; the camera only pitches.
    EXPECT_NEAR(p.body().up().y, 1, 1e-5f);
    gh::Quat camera0 = p.cam().transform().localRotation();
    EXPECT_NEAR(camera0.y, 0, 1e-5f);
    EXPECT_NEAR(camera0.z, 0, 1e-5f);

    p.fpc().SetSensitivity(0);
    gh::Quat body = p.body().localRotation(), camera = p.cam().transform().localRotation();
    gh::Input::SetAxis("Mouse X", 30);
    gh::Input::SetAxis("Mouse Y", -30);
    p.w.StepFrames(5);
    EXPECT_NEAR(gh::Quat::Angle(body, p.body().localRotation()), 0, 1e-3f);
    EXPECT_NEAR(gh::Quat::Angle(camera, p.cam().transform().localRotation()), 0, 1e-3f);
}

TEST(FirstPersonController, PitchClampHandlesAnyAngleAndSwappedLimits)
{
    game::MouseLook look;
    struct Case { float in, out; };
    for (Case c : {Case{0, 0}, Case{45, 45}, Case{-89, -89}, Case{120, 90}, Case{-150, -90}}) {
        gh::Quat q = look.ClampRotationAroundXAxis(gh::Quat::Euler(c.in, 0, 0)).normalized();
        EXPECT_NEAR(gh::WrapAngle(q.eulerAngles().x), c.out, 1e-2f) << "pitch " << c.in;
    }
    look.MinimumX = 10;
    look.MaximumX = -10; // a scene's mistake: a fixed pitch, nothing undefined
    gh::Quat q = look.ClampRotationAroundXAxis(gh::Quat::Euler(40, 0, 0)).normalized();
    EXPECT_NEAR(gh::WrapAngle(q.eulerAngles().x), -10, 1e-2f);
}

TEST(FirstPersonController, TheDrinksBoostRunsOnlyWhereTheRunKeyDoesNotDecide)
{
    // A drink clip of 0.5 s and a boost of 1 s: running from 0.5 s to 1.5 s.
    auto clip = [](const char* name, int frames) {
        gh::AssetRef<gh::AudioClip> r;
        r.name = name;
        r.asset = gh::AudioClip::Create(name, 1, 1000, std::vector<int16_t>(size_t(frames), 0));
        return r;
    };
    auto drink = clip("drink", 500), breath = clip("breath", 200);
    struct Probe { float at; bool walking; };
    struct Case {
        bool canRun;
        float secondBoostAt;   // < 0: one boost only
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {false, -1, {{0.3f, true}, {0.7f, false}, {1.4f, false}, {1.7f, true}}},
        {true, -1, {{0.3f, true}, {0.7f, true}, {1.4f, true}, {1.7f, true}}},
        // Overlapping boosts: the first to end sets walking, though the second still runs.
        {false, 0.4f, {{0.7f, false}, {1.7f, true}, {2.1f, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "canRun " << c.canRun << ", second boost at " << c.secondBoostAt);
        PlayerWorld p(Rig{.canRun = c.canRun});
        p.Settle();
        gh::Input::SetAxis("Vertical", 1);
        p.w.Step();
        float t0 = gh::Time::time();
        p.fpc().StartBoost(drink, breath, 1.0f);
        EXPECT_TRUE(p.source().isPlaying());
        bool second = c.secondBoostAt < 0;
        for (const Probe& probe : c.probes) {
            while (gh::Time::time() - t0 < probe.at) {
                if (!second && gh::Time::time() - t0 >= c.secondBoostAt) {
                    p.fpc().StartBoost(drink, breath, 1.0f);
                    second = true;
                }
                p.w.Step();
            }
            p.w.StepFrames(2); // a physics step sees the change
            EXPECT_EQ(p.fpc().isWalking(), probe.walking) << "at " << probe.at << " s";
            EXPECT_NEAR(Flat(p.fpc().moveDir()).length(), probe.walking ? kWalk : kRun, 1e-3f) << "at " << probe.at << " s";
        }
    }
}

TEST(FirstPersonController, FootstepsNeverRepeatThePreviousClip)
{
    for (int clips : {2, 3, 4}) {
        for (uint64_t seed : {1u, 7u, 42u}) {
            SCOPED_TRACE(testing::Message() << clips << " clips, seed " << seed);
            gh::Random::Seed(seed);
            PlayerWorld p(Rig{.footsteps = clips, .landSound = false});
            p.Settle();
            gh::Input::SetAxis("Vertical", 1);
            std::vector<std::string> played;
            float next = p.fpc().nextStep();
            for (int i = 0; i < 60 * 6; ++i) {
                p.w.Step();
                if (p.fpc().nextStep() != next) played.push_back(p.source().clip.name);
                next = p.fpc().nextStep();
            }
            // (5 + 5) units per second of step cycle, one footstep per unit.
            ASSERT_GE(played.size(), 40u);
            for (size_t i = 1; i < played.size(); ++i) ASSERT_NE(played[i], played[i - 1]) << "footstep " << i;
            if (clips == 2) {
                for (size_t i = 2; i < played.size(); ++i) ASSERT_EQ(played[i], played[i - 2]);
            }
            for (int k = 1; k <= clips; ++k)
                EXPECT_NE(std::find(played.begin(), played.end(), "Footstep" + std::to_string(k)), played.end());
            EXPECT_EQ(p.fpc().m_FootstepSounds[0].name, played.back());
        }
    }
}

TEST(FirstPersonController, HeadBobFollowsItsCurve)
{
    TestWorld w; // for the clock: the bob advances over the frame time outside a physics step
    w.Step();
    float dt = gh::Time::deltaTime();
    gh::GameObject* go = w.Create("Camera");
    go->transform().setLocalPosition({0.1f, 0.7f, 0.2f});
    auto* camera = go->AddComponent<gh::Camera>();
    struct Case { float ratio; std::vector<float> x, y; }; // curve values at successive calls
    const Case cases[] = {
        {1, {0, 1, 0, -1, 0, 1}, {0, 1, 0, -1, 0, 1}},
        {2, {0, 1, 0, -1, 0, 1}, {0, 0, 0, 0, 0, 0}},   // the vertical cycle lands on the zeros
        {0.5f, {0, 1, 0, -1, 0, 1}, {0, 0.5f, 1, 0.5f, 0, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio);
        game::CurveControlledBob bob;
        bob.VerticaltoHorizontalRatio = c.ratio;
        bob.Setup(*camera, 1.0f);
        EXPECT_FLOAT_EQ(bob.m_Time, 2);
        float speed = 0.5f / dt; // half a curve unit per call
        for (size_t i = 0; i < c.x.size(); ++i) {
            gh::Vec3 pos = bob.DoHeadBob(speed);
            EXPECT_NEAR(pos.x, 0.1f + c.x[i] * 0.33f, 1e-4f) << "call " << i;
            EXPECT_NEAR(pos.y, 0.7f + c.y[i] * 0.33f, 0.03f) << "call " << i;
            EXPECT_EQ(pos.z, 0);
        }
    }
}

TEST(FirstPersonController, WalkingBobsTheCameraAndALandingDipsIt)
{
    PlayerWorld p(Rig{.at = {0, 2.5f, 0}});
    gh::Vec3 rest = p.fpc().originalCameraPosition();
    EXPECT_NEAR(rest.y, 0.7f, 1e-5f);
    // The landing dip: down by BobAmount and back over 2 × BobDuration.
    float deepest = rest.y;
    while (!p.capsule().isGrounded()) p.w.Step();
    for (int i = 0; i < 30; ++i) {
        p.w.Step();
        deepest = std::min(deepest, p.cam().transform().localPosition().y);
    }
    EXPECT_NEAR(deepest, rest.y - 0.1f, 0.025f);
    EXPECT_EQ(p.fpc().m_JumpBob.Offset(), 0);

    gh::Input::SetAxis("Vertical", 1);
    float lo = 1e9f, hi = -1e9f, left = 1e9f, right = -1e9f;
    for (int i = 0; i < 120; ++i) {
        p.w.Step();
        gh::Vec3 c = p.cam().transform().localPosition();
        lo = std::min(lo, c.y), hi = std::max(hi, c.y), left = std::min(left, c.x), right = std::max(right, c.x);
        EXPECT_EQ(c.z, 0);
    }
    // Sampled once per physics step, the swing comes close to its full range.
    for (float reach : {hi - rest.y, rest.y - lo, right, -left}) {
        EXPECT_GT(reach, 0.25f);
        EXPECT_LE(reach, 0.33f + 1e-4f);
    }

    // Deactivated mid-bob and back: the bobbed position is the new rest position.
    gh::Vec3 bobbed = p.cam().transform().localPosition();
    p.fpc().gameObject().SetActive(false);
    p.body().setLocalRotation(gh::Quat::Euler(0, 90, 0)); // the wake-up turns the body
    p.fpc().gameObject().SetActive(true);
    EXPECT_EQ(p.fpc().originalCameraPosition(), bobbed);
    gh::Input::SetAxis("Vertical", 0);
    p.w.StepFrames(10);
    EXPECT_NEAR(Yaw(p.body()), 90, 1e-3f); // the look took the new facing as its target
}

TEST(FirstPersonController, TheFovKickFollowsItsCurveWhenRunningStartsAndStops)
{
    PlayerWorld p(Rig{.canRun = true});
    p.Settle();
    gh::Camera& cam = p.cam();
    // Standing still, the run key starts no kick.
    gh::Input::SetKey(gh::KeyCode::LeftShift, true);
    p.w.StepFrames(20);
    EXPECT_FALSE(p.fpc().isWalking());
    EXPECT_EQ(cam.fieldOfView, 60);
    gh::Input::SetKey(gh::KeyCode::LeftShift, false);
    gh::Input::SetAxis("Vertical", 1);
    p.w.StepFrames(20);
    ASSERT_TRUE(p.fpc().isWalking());

    const gh::AnimationCurve& curve = p.fpc().m_FovKick.IncreaseCurve;
    auto kick = [&] { return (cam.fieldOfView - 60) / 3; };
    gh::Input::SetKey(gh::KeyCode::LeftShift, true);
    while (p.fpc().isWalking()) p.w.Step();
    float t0 = gh::Time::time();
    float last = 0;
    for (int i = 0; i < 50; ++i) {
        p.w.Step();
        float elapsed = gh::Time::time() - t0;
        // The kick's clock may lead the frame's by its first physics step.
        EXPECT_GE(kick(), curve.Evaluate(elapsed - 0.04f) - 1e-4f) << "at " << elapsed;
        EXPECT_LE(kick(), curve.Evaluate(elapsed + 0.04f) + 1e-4f) << "at " << elapsed;
        EXPECT_GE(kick(), last);
        last = kick();
    }
    p.w.StepFrames(30);
    EXPECT_GT(kick(), 0.99f);
    EXPECT_LE(kick(), 1.0f);
    last = kick();

    gh::Input::SetKey(gh::KeyCode::LeftShift, false);
    while (!p.fpc().isWalking()) p.w.Step();
    p.w.StepFrames(5);
    EXPECT_LT(kick(), last);
    EXPECT_GT(kick(), 0.8f);
    p.w.StepFrames(70);
    EXPECT_EQ(cam.fieldOfView, 60);
}

TEST(FirstPersonController, AMissingCameraOrKickCurveEndsTheSetUpWithItsError)
{
    struct Case { bool camera, curve; const char* error; };
    const Case cases[] = {
        {false, true, "FOVKick camera is null, please supply the camera to the constructor"},
        {true, false, "FOVKick Increase curve is null, please define the curve for the field of view kicks"},
        {true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error ? c.error : "complete");
        PlayerWorld p(Rig{.camera = c.camera, .kickCurve = c.curve});
        if (c.error) {
            EXPECT_EQ(p.w.log().count(c.error), 1);
            EXPECT_EQ(p.w.log().countLevel(gh::LogLevel::Error), 1);
            EXPECT_EQ(p.fpc().m_HeadBob.m_Time, 0); // the bob's set-up did not run
        } else {
            EXPECT_EQ(p.w.log().countLevel(gh::LogLevel::Error), 0);
            EXPECT_EQ(p.fpc().m_HeadBob.m_Time, 2);
        }
        // Frame code goes on either way.
        gh::Input::SetAxis("Vertical", 1);
        gh::Input::SetAxis("Mouse Y", 5);
        p.w.StepFrames(60);
        EXPECT_GT(p.body().position().z, 1.0f);
    }
}

TEST(FirstPersonController, InvertLookFlipsOnlyTheVerticalLook)
{
    struct Turn { float yaw, pitch; };
    auto look = [](bool invert) {
        PlayerWorld p;
        game::OptionsManager::Instance()->options.invertLook = invert;
        p.Settle();
        gh::Input::SetAxis("Mouse X", 10);
        gh::Input::SetAxis("Mouse Y", 5);
        p.w.Step();
        return Turn{Yaw(p.body()), Pitch(p.cam().transform())};
    };
    Turn normal = look(false), inverted = look(true);
    EXPECT_NEAR(normal.yaw, 20, 1e-3f);
    EXPECT_NEAR(inverted.yaw, normal.yaw, 1e-4f) << "the horizontal look is untouched";
    EXPECT_NEAR(normal.pitch, -10, 1e-3f);
    EXPECT_NEAR(inverted.pitch, 10, 1e-3f) << "pushing up looks down";
}

TEST(FirstPersonController, ChosenFieldOfViewIsTheRestTheKickAddsTo)
{
    PlayerWorld p(Rig{.canRun = true});
    p.Settle();
    gh::Camera& cam = p.cam();
    EXPECT_EQ(cam.fieldOfView, 60) << "no choice made: the scene's own";
    game::OptionsManager::Instance()->options.fieldOfView = 80;
    p.w.Step();
    EXPECT_EQ(cam.fieldOfView, 80);
    EXPECT_EQ(p.fpc().m_FovKick.originalFov, 80);
    gh::Input::SetAxis("Vertical", 1);
    p.w.StepFrames(20);
    gh::Input::SetKey(gh::KeyCode::LeftShift, true);
    p.w.StepFrames(90);
    EXPECT_NEAR(cam.fieldOfView, 83, 0.01f) << "the run's kick on top of the chosen view";
    // Changed mid-kick, the kick stays on top of the new rest value.
    game::OptionsManager::Instance()->options.fieldOfView = 70;
    p.w.Step();
    EXPECT_NEAR(cam.fieldOfView, 73, 0.01f);
    game::OptionsManager::Instance()->options.fieldOfView = 0;
    gh::Input::SetKey(gh::KeyCode::LeftShift, false);
    p.w.StepFrames(90);
    EXPECT_EQ(cam.fieldOfView, 60) << "back to the scene's own";
}
