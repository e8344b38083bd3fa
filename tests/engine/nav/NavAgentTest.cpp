// Agents: they arrive, steer by the next corner, settle for the nearest reachable
// point, re-attach where they are switched back on, and keep to game time.
#include "NavFixture.h"
#include "NavTestScenes.h"

namespace grimhold::test {
namespace {

using gh::Vec3;

using NavAgent = NavFixture;

struct ArrivalCase {
    float stoppingDistance;
    bool autoBraking;
};

// NavFixture isn't a parameterised fixture itself, so the interface is mixed in to provide
// GetParam.
class NavAgentArrival : public NavFixture, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(NavAgentArrival, ArrivesWithinStoppingDistance)
{
    const ArrivalCase c = GetParam();
    gh::NavMesh::Build(RoomWithWall());
    gh::NavMeshAgent* agent = MakeAgent({-6, 0, -6});
    agent->stoppingDistance = c.stoppingDistance;
    agent->autoBraking = c.autoBraking;
    world.Step();
    const Vec3 goal{6, 0, 6};
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_EQ(agent->pathStatus(), gh::NavPathStatus::Complete);
    EXPECT_FALSE(agent->pathPending());
    world.StepSeconds(15);
    float d = Flat(agent->transform().position(), goal);
    // The agent has to stop in a narrow band: for a stopping distance of 1.5 that is 1.2 to 1.55
    // from the goal. At distance 0 the lower bound is -0.3 and holds by itself.
    EXPECT_LE(d, c.stoppingDistance + 0.05f);
    EXPECT_GE(d, c.stoppingDistance - 0.3f); // stops short, not on top of it
    EXPECT_LT(agent->velocity().length(), 0.05f);
    EXPECT_LE(agent->remainingDistance(), c.stoppingDistance + 0.05f);
}

INSTANTIATE_TEST_SUITE_P(StoppingDistances, NavAgentArrival,
                         ::testing::Values(ArrivalCase{0.0f, true}, ArrivalCase{0.0f, false},
                                           ArrivalCase{0.5f, true}, ArrivalCase{1.5f, true}));

TEST_F(NavAgent, SteeringTargetIsTheNextCorner)
{
    gh::NavMesh::Build(RoomWithWall());
    gh::NavMeshAgent* agent = MakeAgent({1, 0, -4});
    world.Step();
    ASSERT_TRUE(agent->SetDestination({1, 0, 4}));
    gh::NavPath path;
    // The same path is asked for directly, from where the agent stands on the mesh, to have
    // something to compare its steering with.
    ASSERT_TRUE(gh::NavMesh::CalculatePath(agent->nextPosition(), {1, 0, 4}, path));
    ASSERT_GE(path.corners.size(), 3u);
    // Corner 0 is the start of the path, so corner 1 is the first point to walk to. Three corners
    // are the least for a path that bends.
    Vec3 corner = path.corners[1];
    EXPECT_LT(gh::Distance(agent->steeringTarget(), corner), 0.05f);
    // Takes the absolute value because the path may round the wall at either end.
    EXPECT_NEAR(std::fabs(corner.x), 5.4f, 0.3f); // the wall's end plus the agent radius
    EXPECT_NEAR(agent->remainingDistance(), path.length(), 0.05f);

    // Once it has turned that corner, the target is a later corner of the same path.
    for (int i = 0; i < 600 && agent->transform().position().z < corner.z + 0.1f; ++i) world.Step();
    // The loop above stops after 600 steps at the latest, so an agent that gets stuck can't hang
    // the test.
    Vec3 next = agent->steeringTarget();
    EXPECT_GT(gh::Distance(next, corner), 0.2f);
    // The agent may already be past more than one corner, so any from index 2 on will do; the
    // large start value gives way to the first real distance.
    float nearestLater = 1e9f;
    for (size_t i = 2; i < path.corners.size(); ++i) nearestLater = std::min(nearestLater, gh::Distance(next, path.corners[i]));
    EXPECT_LT(nearestLater, 0.05f);
}

TEST_F(NavAgent, ReturnsPartialPathWhenUnreachable)
{
    gh::NavBuildInput in = RoomWithWall();
    AddIsland(in);
    gh::NavMesh::Build(in);
    for (Vec3 goal : {Vec3{30, 0, 0}, Vec3{0, -40, 60}, Vec3{500, 0, 0}}) {
        SCOPED_TRACE(gh::Str(goal.x, ",", goal.y, ",", goal.z));
        gh::NavMeshAgent* agent = MakeAgent({-6, 0, -6});
        world.Step();
        // The return value isn't checked, since what matters for an unreachable goal is the
        // partial path that the agent then follows.
        agent->SetDestination(goal);
        EXPECT_EQ(agent->pathStatus(), gh::NavPathStatus::Partial);
        EXPECT_TRUE(agent->hasPath());
        world.StepSeconds(12);
        // It waits at the edge of its floor nearest to the goal.
        Vec3 p = agent->transform().position();
        EXPECT_LE(std::fabs(p.x), 10.0f);
        EXPECT_LE(std::fabs(p.z), 10.0f);
        EXPECT_LT(agent->velocity().length(), 0.05f);
        // Exact comparison works because 30 is copied unchanged from the list above. That goal
        // lies towards +x, so the agent must wait close to that edge.
        if (goal.x == 30) {
            EXPECT_GT(p.x, 9.0f);
        }
        // Removed and stepped before the next goal, so that the next agent has the room to itself.
        gh::Destroy(&agent->gameObject());
        world.Step();
    }
}

// Switching off the component and switching off its whole object must behave alike: off the mesh
// at once, then attached again at the new place with the old path dropped.
TEST_F(NavAgent, ReattachesWhereItsObjectNowIsWhenSwitchedBackOn)
{
    gh::NavMesh::Build(RoomWithWall());
    for (bool wholeObject : {false, true}) {
        SCOPED_TRACE(wholeObject ? "object" : "component");
        gh::NavMeshAgent* agent = MakeAgent({-6, 0, -6});
        world.Step();
        agent->SetDestination({6, 0, -6});
        world.StepSeconds(1);
        // As a reset does it: off, moved, on again.
        if (wholeObject)
            agent->gameObject().SetActive(false);
        else
            agent->setEnabled(false);
        EXPECT_FALSE(agent->isOnNavMesh());
        agent->transform().setPosition({3, 0.5f, 6});
        if (wholeObject)
            agent->gameObject().SetActive(true);
        else
            agent->setEnabled(true);
        // No step lies between switching on and these checks, so the agent has to attach within
        // the call itself.
        EXPECT_TRUE(agent->isOnNavMesh());
        EXPECT_FALSE(agent->hasPath());
        // The object was put 0.5 above the floor, yet the agent's own position must be on the mesh
        // near height 0.
        EXPECT_LT(gh::Distance(agent->nextPosition(), {3, 0, 6}), 0.15f);
        ASSERT_TRUE(agent->SetDestination({-3, 0, 6}));
        world.StepSeconds(5);
        EXPECT_LT(Flat(agent->transform().position(), {-3, 0, 6}), 0.05f);
        gh::Destroy(&agent->gameObject());
        world.Step();
    }
}

TEST_F(NavAgent, WarpPutsItOnTheMeshAtOnce)
{
    gh::NavMesh::Build(RoomWithWall());
    gh::NavMeshAgent* agent = MakeAgent({-6, 0, -6});
    agent->baseOffset = 1.0f;
    world.Step();
    agent->SetDestination({6, 0, -6});
    // A refused warp returns false; 4 units up is too far to find the floor, while 1.2 is near
    // enough.
    EXPECT_FALSE(agent->Warp({2, 4, 7})); // too far above the floor
    EXPECT_TRUE(agent->Warp({2, 1.2f, 7}));
    EXPECT_FALSE(agent->hasPath());
    // The height comes from the floor plus baseOffset, about 0 + 1, and not from the 1.2 that was
    // passed in.
    EXPECT_NEAR(agent->transform().position().y, 1.0f, 0.15f);
    EXPECT_LT(Flat(agent->transform().position(), {2, 0, 7}), 0.01f);
}

TEST_F(NavAgent, StandsStillAtTimeScaleZero)
{
    gh::NavMesh::Build(RoomWithWall());
    gh::NavMeshAgent* agent = MakeAgent({-6, 0, -6});
    world.Step();
    agent->SetDestination({6, 0, -6});
    world.StepSeconds(0.5f);
    Vec3 before = agent->transform().position();
    gh::Time::setTimeScale(0);
    world.StepSeconds(2);
    // Compares for exact equality, since at scale 0 not even a tiny drift is allowed.
    EXPECT_EQ(agent->transform().position(), before);
    // Puts the global scale back and gives no new destination, so the agent must go on along the
    // path it had.
    gh::Time::setTimeScale(1);
    world.StepSeconds(0.5f);
    EXPECT_GT(gh::Distance(agent->transform().position(), before), 0.5f);
}

TEST_F(NavAgent, TurnsItsObjectOnlyWhenAskedTo)
{
    gh::NavMesh::Build(RoomWithWall());
    for (bool turn : {true, false}) {
        gh::NavMeshAgent* agent = MakeAgent({-6, 0, -6});
        agent->updateRotation = turn;
        world.Step();
        agent->SetDestination({6, 0, -6}); // along +x
        world.StepSeconds(2);
        Vec3 f = agent->transform().forward();
        // A new agent faces +z. Walking along +x, it must turn to face +x when updateRotation is
        // set and still face +z when it isn't.
        EXPECT_GT(turn ? f.x : f.z, 0.95f);
        gh::Destroy(&agent->gameObject());
        world.Step();
    }
}

} // namespace
} // namespace grimhold::test
