// The Animator: triggers consumed by their transitions, events once per pass
// with their number, poses written to the rig's parts, frozen when disabled or
// at time scale 0, speed from a parameter, and the inline controller of a scene.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneBuilder.h"
#include "support/TestWorld.h"

namespace {

// Drives an Animator through whole engine frames and checks the states it enters, the poses it
// writes and the events it raises. A test builds a Rig, which reads kController into an Animator
// on the root, then sets parameters and steps the engine; transitions, clip time and events move
// on only in those steps. EventProbe sits beside the Animator and records the calls made by clip
// events. Later tests build the same controller from a scene and clone it, or replace it with a
// skeletal clip. Time scale is global, so the test that changes it has to put it back.
constexpr float kFrame = 1.0f / 60.0f;

// Receives the events an enemy's clips raise.
class EventProbe : public gh::Component {
public:
    std::vector<float> steps;
    int hits = 0;
    void playFootSteps(float index) { steps.push_back(index); }
    void onHitPan() { ++hits; }
    // The names given here are the ones a clip event's "function" is matched against.
    // playFootSteps receives the event's "float"; onHitPan takes nothing.
    static void Methods(auto& m)
    {
        m("playFootSteps", &EventProbe::playFootSteps);
        m("onHitPan", &EventProbe::onHitPan);
    }
};

// Paths are relative to the object that holds the Animator. The tangents of 180 in Shoot make its
// curve a straight line, 180 degrees a second, so the arm's angle tells the time spent in the
// state. Nearly all durations are 0, which makes a switch complete in the frame that fires it.
// Attack has no way out, so once entered by its trigger it stays.
const char* kController = R"({
  "parameters": [ {"name": "Shoot", "type": "Trigger"}, {"name": "isChasing", "type": "Bool"},
                  {"name": "RunSpeed", "type": "Float", "default": 1}, {"name": "isAttacking", "type": "Trigger"} ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": {"length": 1, "loop": true,
       "curves": [ {"path": "Arm", "property": "localEulerAngles.x", "keys": [[0, 0, 0, 0], [1, 0, 0, 0]]} ]}},
    {"name": "Shoot", "clip": {"length": 0.5,
       "curves": [ {"path": "Arm", "property": "localEulerAngles.x", "keys": [[0, 0, 180, 180], [0.5, 90, 180, 180]]} ]}},
    {"name": "Run", "speedParameter": "RunSpeed", "clip": {"length": 1, "loop": true,
       "curves": [ {"path": "Body/Leg", "property": "localPosition.y", "keys": [[0, 0], [0.5, 1], [1, 0]]} ],
       "events": [ {"time": 0.25, "function": "playFootSteps", "float": 1}, {"time": 0.75, "function": "playFootSteps", "float": 1.7} ]}},
    {"name": "Attack", "clip": {"length": 1, "events": [ {"time": 0.4, "function": "onHitPan"} ]}}
  ],
  "transitions": [
    {"from": "Idle", "to": "Shoot", "conditions": [ {"parameter": "Shoot", "mode": "If"} ], "duration": 0},
    {"from": "Shoot", "to": "Idle", "exitTime": 1, "duration": 0},
    {"from": "Idle", "to": "Run", "conditions": [ {"parameter": "isChasing", "mode": "If"} ], "duration": 0},
    {"from": "Run", "to": "Idle", "conditions": [ {"parameter": "isChasing", "mode": "IfNot"} ], "duration": 0.2},
    {"from": "Any", "to": "Attack", "conditions": [ {"parameter": "isAttacking", "mode": "If"} ], "duration": 0}
  ]
})";

// The engine creates the objects and components, so these raw pointers are good only while the Rig
// lives.
struct Rig {
    gh::Engine engine;
    gh::GameObject* root = nullptr;
    gh::GameObject* arm = nullptr;
    gh::GameObject* leg = nullptr;
    gh::Animator* anim = nullptr;
    EventProbe* probe = nullptr;

    Rig()
    {
        // The static's initializer runs once per process, however many Rigs the tests build.
        static bool registered = [] {
            gh::RegisterAnimComponents();
            gh::RegisterComponent<EventProbe>("EventProbe");
            return true;
        }();
        (void)registered;
        gh::InstallAnim(engine);
        // A second install must change nothing. If the animator were updated twice a frame, the
        // clip times and event counts expected below would be off.
        gh::InstallAnim(engine);
        root = engine.CreateGameObject("Enemy");
        arm = engine.CreateGameObject("Arm");
        arm->transform().SetParent(&root->transform(), false);
        gh::GameObject* body = engine.CreateGameObject("Body");
        body->transform().SetParent(&root->transform(), false);
        leg = engine.CreateGameObject("Leg");
        leg->transform().SetParent(&body->transform(), false);
        // An offset that no curve touches, so a test can see that animating y leaves x alone.
        leg->transform().setLocalPosition({0.3f, 0, 0});
        probe = root->AddComponent<EventProbe>();
        anim = root->AddComponent<gh::Animator>();
        // The controller comes through the field reader, as a scene gives it inline.
        const gh::ComponentType* type = gh::ComponentRegistry::Get().Find("Animator");
        gh::ReadContext ctx;
        ctx.file = "test";
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(type->read(*anim, gh::json{{"controller", gh::json::parse(kController)}}, ctx)) << ctx.error;
    }
    void Run(float seconds)
    {
        // Adding 0.5 rounds to the nearest whole frame; plain truncation could lose one when the
        // division lands just under an integer.
        for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) engine.Step(kFrame);
    }
};

TEST(Animator, TriggerIsConsumedByTheTransitionItFires)
{
    Rig r;
    r.Run(0.1f);
    ASSERT_TRUE(r.anim->IsInState("Idle"));
    r.anim->SetTrigger("Shoot");
    // A set trigger reads as true until a transition uses it up, which is how the test watches it
    // being consumed.
    EXPECT_TRUE(r.anim->GetBool("Shoot"));
    r.Run(kFrame);
    EXPECT_TRUE(r.anim->IsInState("Shoot"));
    EXPECT_FALSE(r.anim->GetBool("Shoot"));
    r.anim->SetTrigger("Shoot"); // no transition from Shoot uses it: it waits
    r.Run(0.4f);
    // 25 frames at 180 degrees a second make 75, so the frame that fires a transition already
    // advances the new state.
    EXPECT_NEAR(r.arm->transform().localEulerAngles().x, 75.0f, 0.5f); // 0.4 s plus the frame that fired it
    // Shoot lasts 30 frames and 25 are spent, so the exit falls early in these 12. The rest are
    // too few to finish a second Shoot.
    r.Run(0.2f); // back in Idle after the exit time, where the waiting trigger fires again
    EXPECT_TRUE(r.anim->IsInState("Shoot"));
    EXPECT_FALSE(r.anim->GetBool("Shoot"));
}

TEST(Animator, EventsFireOncePerPassWithTheirNumber)
{
    Rig r;
    r.anim->SetBool("isChasing", true);
    r.Run(2.5f);
    ASSERT_TRUE(r.anim->IsInState("Run"));
    // The clip is one second long, so 2.5 s passes 0.25, 0.75, 1.25, 1.75 and 2.25: five events,
    // the last from the third pass.
    EXPECT_EQ(r.probe->steps, (std::vector<float>{1, 1.7f, 1, 1.7f, 1}));
    r.anim->SetTrigger("isAttacking");
    r.Run(2.0f);
    EXPECT_TRUE(r.anim->IsInState("Attack"));
    // Two seconds would pass 0.4 twice in a looping clip, giving 2.
    EXPECT_EQ(r.probe->hits, 1); // the attack clip does not loop
}

TEST(Animator, SpeedParameterScalesItsState)
{
    Rig r;
    r.anim->SetBool("isChasing", true);
    r.anim->SetFloat("RunSpeed", 1.5f);
    r.Run(kFrame);
    r.Run(1.0f);
    // 61 frames at speed 1.5 give 1.525, which the tolerance of 0.03 allows for. The time keeps
    // counting past 1 rather than wrapping, so its whole part is the number of finished loops.
    EXPECT_NEAR(r.anim->GetCurrentStateNormalizedTime(), 1.5f, 0.03f);
    EXPECT_NEAR(r.leg->transform().localPosition().y, 1.0f, 0.02f); // the curve's peak at 0.5
    EXPECT_FLOAT_EQ(r.leg->transform().localPosition().x, 0.3f);    // unanimated parts keep their pose
}

TEST(Animator, ASpeedThatIsNotANumberIsRefusedAndThePoseStaysFinite)
{
    gh::LogCapture log;
    Rig r;
    r.anim->SetBool("isChasing", true);
    r.anim->SetFloat("RunSpeed", 1.5f);
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
        r.anim->SetFloat("RunSpeed", bad);
    // A refused value leaves the last good one in place. NaN in the speed would otherwise spread
    // to the state's time and from there to the pose.
    EXPECT_FLOAT_EQ(r.anim->GetFloat("RunSpeed"), 1.5f);
    EXPECT_EQ(log.countContaining("the value must be finite"), 3);
    r.Run(1.0f);
    EXPECT_TRUE(std::isfinite(r.anim->GetCurrentStateNormalizedTime()));
    EXPECT_TRUE(std::isfinite(r.leg->transform().localPosition().y));
}

TEST(Animator, DisabledOrAtTimeScaleZeroThePoseStandsStill)
{
    Rig r;
    r.anim->SetBool("isChasing", true);
    r.Run(0.2f);
    // At 0.2 s the leg is on its way up, at about 0.35, so any further movement would show in the
    // exact comparison below.
    float y = r.leg->transform().localPosition().y;
    r.anim->setEnabled(false);
    r.Run(0.2f);
    EXPECT_EQ(r.leg->transform().localPosition().y, y);
    r.anim->setEnabled(true); // starts again from the default state
    // Checked before any step: enabling alone resets the state.
    EXPECT_TRUE(r.anim->IsInState("Idle"));
    r.Run(0.2f);
    gh::Time::setTimeScale(0);
    float before = r.anim->GetCurrentStateNormalizedTime();
    size_t steps = r.probe->steps.size();
    r.Run(1.0f);
    EXPECT_EQ(r.anim->GetCurrentStateNormalizedTime(), before);
    EXPECT_EQ(r.probe->steps.size(), steps);
    // The time scale outlives this Rig. The checks above are EXPECTs, which do not return early,
    // so this line is reached even when one of them fails.
    gh::Time::setTimeScale(1);
}

TEST(Animator, UnknownNamesAreLoggedAndIgnored)
{
    Rig r;
    gh::LogCapture log;
    r.anim->SetTrigger("Wake");
    r.anim->Play("Nowhere");
    EXPECT_TRUE(log.contains("parameter 'Wake' does not exist"));
    EXPECT_TRUE(log.contains("no state \"Nowhere\""));
    // Play needs neither a transition nor a step: Run is current at once, although isChasing was
    // never set.
    r.anim->Play("Run", 0.5f);
    EXPECT_TRUE(r.anim->IsInState("Run"));
}

} // namespace

namespace {

// A game component with a curve field, as the head bob has.
class BobProbe : public gh::Component {
public:
    gh::AnimationCurve Bobcurve;
    // Ties the JSON key to the member, so the scene's object form, with keys and postWrap, is read
    // into the curve.
    static void Fields(auto& f) { f("Bobcurve", &BobProbe::Bobcurve); }
};

TEST(Animator, BuildsFromASceneAndSurvivesCloning)
{
    grimhold::test::TestWorld world;
    gh::RegisterAnimComponents();
    gh::InstallAnim(world.engine());
    static bool registered = (gh::RegisterComponent<BobProbe>("BobProbe"), true);
    (void)registered;
    // The controller text is pasted in whole, so its paths need children named Arm and Body/Leg
    // under the enemy.
    std::string scene = std::string(R"({"objects": [
      {"id": "enemy", "name": "Enemy", "components": [
         {"type": "BobProbe", "Bobcurve": {"keys": [[0, 0], [0.5, 1], [1, 0]], "postWrap": "Loop"}},
         {"type": "Animator", "controller": )") + kController + R"(}],
       "children": [ {"name": "Arm"}, {"name": "Body", "children": [ {"name": "Leg"} ]} ]}
    ]})";
    gh::Status s = world.LoadSceneText(scene);
    ASSERT_TRUE(s.ok()) << s.error();
    gh::GameObject* enemy = world.Find("Enemy");
    // The loop brings 1.25 back to 0.25, halfway up the first segment. Without "postWrap" the
    // curve would be clamped to 0.
    EXPECT_NEAR(enemy->GetComponent<BobProbe>()->Bobcurve.Evaluate(1.25f), 0.5f, 1e-5f);

    gh::GameObject* copy = gh::SceneBuilder::Clone(*enemy);
    ASSERT_TRUE(copy);
    copy->GetComponent<gh::Animator>()->SetBool("isChasing", true);
    world.StepSeconds(0.5f);
    EXPECT_TRUE(copy->GetComponent<gh::Animator>()->IsInState("Run"));
    // Only the copy's parameter was set, so the original staying in Idle shows that the two do not
    // share parameters or state.
    EXPECT_TRUE(enemy->GetComponent<gh::Animator>()->IsInState("Idle"));
    EXPECT_NEAR(copy->transform().Find("Body/Leg")->localPosition().y, 1.0f, 0.05f);
    // The copy has to find its own Leg by path; had it kept the original's, this one would have
    // moved.
    EXPECT_EQ(enemy->transform().Find("Body/Leg")->localPosition().y, 0.0f);
}

} // namespace

// A skeletal clip: one bone turning a quarter about Y each second, a footstep at 0.3 s.
TEST(Animator, SkeletalClipPosesTheBonesAndRaisesItsEventOncePerLoopAtItsTime)
{
    auto spin = std::make_shared<gh::SkeletalAnimation>();
    spin->name = "Probe/Spin";
    spin->length = 1;
    // The rest pose has one entry per node. Node 1 sits at height 1, and since its only channel is
    // a rotation, that height has to come from here.
    spin->rest = {gh::NodePose{}, gh::NodePose{{0, 1, 0}, {}, {1, 1, 1}}};
    gh::SkeletalAnimation::Channel ch;
    ch.node = 1;
    ch.path = gh::SkeletalAnimation::Path::Rotation;
    ch.times = {0, 1};
    gh::Quat q0, q1 = gh::Quat::AngleAxis(90, gh::Vec3::up());
    // Four floats per key in the order x, y, z, w, so two times need eight values.
    ch.values = {q0.x, q0.y, q0.z, q0.w, q1.x, q1.y, q1.z, q1.w};
    spin->channels.push_back(ch);

    Rig r; // assets belong to the engine: the animation goes in once it exists
    gh::Assets::Add<gh::SkeletalAnimation>("Probe/Spin", spin);
    const gh::ComponentType* type = gh::ComponentRegistry::Get().Find("Animator");
    gh::ReadContext ctx;
    ctx.file = "test";
    // This replaces the controller the Rig has just read. It names no default state, and its only
    // state is the one that plays.
    ASSERT_TRUE(type->read(*r.anim, gh::json{{"controller", gh::json::parse(R"({
        "states": [ {"name": "Spin", "clip": {"skeletal": "Probe/Spin", "loop": true,
                     "events": [ {"time": 0.3, "function": "playFootSteps", "float": 2} ]}} ] })")}}, ctx))
        << ctx.error;
    // Record when each footstep arrives.
    std::vector<float> at;
    // 3.1 s covers the footsteps at 0.3, 1.3 and 2.3 and stops short of the one at 3.3.
    for (int i = 0; i < int(3.1f / kFrame); ++i) {
        size_t before = r.probe->steps.size();
        r.engine.Step(kFrame);
        if (r.probe->steps.size() != before) at.push_back(float(i + 1) * kFrame);
    }
    ASSERT_EQ(at.size(), 3u) << "once per loop";
    // An event can only arrive at the end of a step, so it may be up to one frame late; the small
    // extra absorbs rounding.
    for (size_t k = 0; k < at.size(); ++k) EXPECT_NEAR(at[k], 0.3f + float(k), kFrame + 1e-4f);
    EXPECT_EQ(r.probe->steps, (std::vector<float>{2, 2, 2}));

    // Half a second into the fourth loop the bone has turned 45 degrees; the root keeps its rest.
    for (int i = 0; i < int(0.4f / kFrame + 0.5f); ++i) r.engine.Step(kFrame);
    const std::vector<gh::NodePose>& pose = r.anim->skeletalPose();
    ASSERT_EQ(pose.size(), 2u);
    // The fraction of the loop is taken from the animator, not from the frames counted, so
    // rounding in the step counts does not matter.
    float t = std::fmod(r.anim->GetCurrentStateNormalizedTime(), 1.0f);
    EXPECT_NEAR(gh::Quat::Angle(pose[1].rotation, gh::Quat::identity()), 90 * t, 0.5f);
    EXPECT_FLOAT_EQ(pose[1].translation.y, 1);
    EXPECT_EQ(pose[0].rotation, gh::Quat::identity());
}

TEST(Animator, SkeletalClipNamingAMissingAnimationFailsTheController)
{
    auto clip = gh::AnimationClip::FromJson(gh::json::parse(R"({"skeletal": "Nobody/Nothing"})"), "Broken");
    // A missing animation makes the whole clip fail to load instead of giving one that plays
    // nothing.
    EXPECT_FALSE(clip);
}
