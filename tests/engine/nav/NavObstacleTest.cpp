// Obstacles carve the mesh while they block: a closed door sends agents the long
// way round, an open one (obstacle off) lets them through again.
#include "NavFixture.h"
#include "NavTestScenes.h"

namespace grimhold::test {
namespace {

using gh::Vec3;

using NavObstacle = NavFixture;

gh::NavMeshObstacle* MakeDoor(TestWorld& world)
{
    gh::GameObject* door = world.Create("Door");
    door->transform().setPosition({0, 1.1f, 0}); // hung with a gap of 0.2 under it
    auto* o = door->AddComponent<gh::NavMeshObstacle>();
    o->size = {2, 1.8f, 0.3f};
    return o;
}

TEST_F(NavObstacle, BlockingObstacleReroutesThePathAndRemovingItRestoresTheShortOne)
{
    gh::NavMesh::Build(RoomWithDoorway());
    gh::NavMeshAgent* agent = MakeAgent({0, 0, -3});
    world.Step();
    agent->speed = 0; // it plans but stays, so the path lengths compare
    ASSERT_TRUE(agent->SetDestination({0, 0, 3}));
    const float shortWay = agent->remainingDistance();
    EXPECT_LT(shortWay, 6.5f);

    gh::NavMeshObstacle* door = MakeDoor(world);
    world.Step();
    EXPECT_EQ(agent->pathStatus(), gh::NavPathStatus::Complete);
    EXPECT_GT(agent->remainingDistance(), 14.0f);
    gh::NavPath path;
    ASSERT_TRUE(gh::NavMesh::CalculatePath({0, 0, -3}, {0, 0, 3}, path));
    EXPECT_GT(path.length(), 14.0f);

    for (int i = 0; i < 2; ++i) {
        // Opened (disabled) or no longer carving: the doorway is free again.
        if (i == 0)
            door->setEnabled(false);
        else
            door->carving = false;
        world.Step();
        EXPECT_NEAR(agent->remainingDistance(), shortWay, 0.1f);
        if (i == 0) {
            door->setEnabled(true);
            world.Step();
            EXPECT_GT(agent->remainingDistance(), 14.0f);
        }
    }
}

TEST_F(NavObstacle, AgentWalksTheLongWayRoundAClosedDoor)
{
    gh::NavMesh::Build(RoomWithDoorway());
    MakeDoor(world);
    gh::NavMeshAgent* agent = MakeAgent({0, 0, -3});
    world.Step();
    ASSERT_TRUE(agent->SetDestination({0, 0, 3}));
    bool wentRound = false;
    for (int i = 0; i < 60 * 10; ++i) {
        world.Step();
        Vec3 p = agent->transform().position();
        wentRound |= p.x > 6.0f;
        // Never through the doorway.
        if (std::fabs(p.z) < 0.3f) {
            EXPECT_GT(p.x, 6.0f);
        }
    }
    EXPECT_TRUE(wentRound);
    EXPECT_LT(Flat(agent->transform().position(), {0, 0, 3}), 0.05f);
}

TEST_F(NavObstacle, ManyObstaclesSwitchedOnAtOnceAllCarve)
{
    gh::NavMesh::Build(RoomWithDoorway());
    world.Step();
    // More than the tile cache takes in one batch, the door last.
    for (int i = 0; i < 80; ++i) {
        gh::GameObject* post = world.Create("Post");
        post->transform().setPosition({-9.0f + float(i % 10) * 0.8f, 0.5f, -9.0f + float(i / 10) * 0.5f});
        post->AddComponent<gh::NavMeshObstacle>()->size = {0.1f, 1, 0.1f};
    }
    MakeDoor(world);
    world.Step();
    gh::NavPath path;
    ASSERT_TRUE(gh::NavMesh::CalculatePath({0, 0, -3}, {0, 0, 3}, path));
    EXPECT_GT(path.length(), 14.0f);
    EXPECT_FALSE(world.log().contains("too many obstacles"));
}

} // namespace
} // namespace grimhold::test
