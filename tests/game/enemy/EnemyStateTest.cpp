// The enemy's transition table: every state meets every report.
#include <gtest/gtest.h>

#include "EnemyWorld.h"

using namespace grimhold::test;
using game::Enemy;

namespace {

// Folds the enemy's separate fields into one state name, and the order of the tests decides.
// isDead comes before enemyState, so it wins whatever that string holds, and a stopped agent
// counts as Idle before the target is looked at.
std::string StateOf(Enemy* e)
{
    if (!e->gameObject().activeInHierarchy()) return "Off";
    if (e->isDead) return "Dead";
    if (e->enemyState == "Chase") return "Chasing";
    if (e->enemyState == "Attacking") return "Attacking";
    if (e->agent->isStopped) return "Idle"; // idling stops the agent; walking and inspecting run it
    // The null check matters: without it, an empty target would equal an empty inspectVector and
    // read as Inspecting.
    if (e->targetPos && e->targetPos == e->inspectVector) return "Inspecting";
    return "Walking";
}

// Tests the condition before each step, so one that already holds costs no time. Running out of
// time is not reported; the caller has to check the state itself.
void StepUntil(TestWorld& w, const std::function<bool()>& done, float maxSeconds)
{
    for (int i = 0; i < int(maxSeconds * 60) && !done(); ++i) w.Step();
}

gh::GameObject* Obj(TestWorld& w, const char* name) { return w.Find(name); }

// Brings a freshly loaded yard into the wanted state. Walking needs nothing, as loading leaves the
// enemy there; the other states get one step to settle.
void Drive(TestWorld& w, const std::string& state)
{
    Enemy* e = TheEnemy();
    if (state == "Walking") return;
    // Walks until the first pause. That lasts idleTime, 1 second, so the single steps here and in
    // Report still fall inside it.
    if (state == "Idle") StepUntil(w, [&] { return StateOf(e) == "Idle"; }, 20);
    if (state == "Inspecting") e->setInspectingTransform(Obj(w, "Noise 1"));
    if (state == "Chasing") e->enemyTrigger(false);
    if (state == "Attacking") e->enemyTrigger(true);
    if (state == "Dead") e->TakeDamage();
    w.Step();
}

void Report(TestWorld& w, const std::string& event)
{
    Enemy* e = TheEnemy();
    // Uses another noise than Drive does, so a noise while Inspecting is a real change of place.
    if (event == "noise") e->setInspectingTransform(Obj(w, "Noise 2"));
    if (event == "sight") e->enemyTrigger(false);
    if (event == "attack") e->enemyTrigger(true);
    if (event == "damage") e->TakeDamage();
    if (event == "innocent") e->beInocent();
    w.Step();
}

// The strings must match the names used by StateOf, Drive and Report. A misspelt event would raise
// nothing and merely step a frame.
struct Transition {
    const char* from;
    const char* event;
    const char* to;
};

class EnemyTransitions : public ::testing::TestWithParam<Transition> {};

} // namespace

TEST_P(EnemyTransitions, FollowTheStateTable)
{
    TestWorld w;
    ASSERT_TRUE(LoadEnemyYard(w).ok());
    Enemy* e = TheEnemy();
    ASSERT_NE(e, nullptr);
    Drive(w, GetParam().from);
    // Stops the row if the start state was not reached, since the outcome would then say nothing
    // about the transition.
    ASSERT_EQ(StateOf(e), GetParam().from);
    Report(w, GetParam().event);
    EXPECT_EQ(StateOf(e), GetParam().to);
    if (std::string(GetParam().event) == "noise") {
        // A noise is always remembered, acted on or not.
        EXPECT_TRUE(e->inspectingTransform || StateOf(e) == "Inspecting");
    }
}

// Covers all pairs of six states and five events but Idle with innocent. Chasing ignores noises,
// Attacking is left only by damage or innocent, and Dead by nothing. Test names join state and
// event, as in Walking_noise, so a pair may be listed only once.
INSTANTIATE_TEST_SUITE_P(
    Table, EnemyTransitions,
    ::testing::Values(
        Transition{"Walking", "noise", "Inspecting"}, Transition{"Walking", "sight", "Chasing"},
        Transition{"Walking", "attack", "Attacking"}, Transition{"Walking", "damage", "Dead"},
        Transition{"Walking", "innocent", "Idle"},
        Transition{"Idle", "noise", "Inspecting"}, Transition{"Idle", "sight", "Chasing"},
        Transition{"Idle", "attack", "Attacking"}, Transition{"Idle", "damage", "Dead"},
        Transition{"Inspecting", "noise", "Inspecting"}, Transition{"Inspecting", "sight", "Chasing"},
        Transition{"Inspecting", "attack", "Attacking"}, Transition{"Inspecting", "damage", "Dead"},
        Transition{"Inspecting", "innocent", "Idle"},
        Transition{"Chasing", "noise", "Chasing"}, Transition{"Chasing", "sight", "Chasing"},
        Transition{"Chasing", "attack", "Attacking"}, Transition{"Chasing", "damage", "Dead"},
        Transition{"Chasing", "innocent", "Idle"},
        Transition{"Attacking", "noise", "Attacking"}, Transition{"Attacking", "sight", "Attacking"},
        Transition{"Attacking", "attack", "Attacking"}, Transition{"Attacking", "damage", "Dead"},
        Transition{"Attacking", "innocent", "Idle"},
        Transition{"Dead", "noise", "Dead"}, Transition{"Dead", "sight", "Dead"}, Transition{"Dead", "attack", "Dead"},
        Transition{"Dead", "damage", "Dead"}, Transition{"Dead", "innocent", "Dead"}),
    [](const auto& info) { return std::string(info.param.from) + "_" + info.param.event; });
