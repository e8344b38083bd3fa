// Baking a loaded scene from its colliders: static ones make the mesh; bodies,
// triggers, obstacles and excluded tags stay out; a locked door carves its doorway.
#include "NavFixture.h"
#include "engine/physics/Physics.h"

namespace grimhold::test {
namespace {

using gh::Vec3;

// Writes small scenes as text, loads them, steps the world so the mesh is baked from their
// colliders, and judges the bake by the length of one path from z = -3 to z = 3. Through the
// doorway that path is about 6 long; round the wall's end past x = 6 it is over 14, so the length
// alone tells whether the doorway is open. Each load or change to an obstacle needs a step before
// the next query, because the mesh is brought up to date during the step.
class NavScene : public NavFixture {
protected:
    // Registered before the first Load, because the scene text names colliders and bodies by type.
    NavScene() { gh::RegisterPhysicsComponents(); }

    // A floor split at z = 0 by a wall with a doorway at x in [-1, 1]; `doorway` objects go in it.
    gh::Status Load(const std::string& doorway, const std::string& settings = "{}")
    {
        // WallA covers x from -10 to -1 and WallB from 1 to 6, leaving x > 6 open as the detour.
        // The floor's indices wind so that both normals point up (+y). `doorway` is pasted
        // straight after WallB, so it has to begin with its own comma.
        return world.LoadSceneText(R"({"settings": {"navigation": )" + settings + R"(}, "objects": [
            {"name": "Floor", "components": [{"type": "MeshCollider",
                "vertices": [[-10, 0, -10], [10, 0, -10], [10, 0, 10], [-10, 0, 10]],
                "indices": [0, 3, 2, 0, 2, 1]}]},
            {"name": "WallA", "position": [-5.5, 1, 0], "components": [{"type": "BoxCollider", "size": [9, 2, 0.4]}]},
            {"name": "WallB", "position": [3.5, 1, 0], "components": [{"type": "BoxCollider", "size": [5, 2, 0.4]}]}
            )" + doorway + "]}");
    }

    // Returns -1 when no path is found, a value the lower bounds of 5.9 and 14 reject.
    float ThroughTheWall()
    {
        gh::NavPath path;
        if (!gh::NavMesh::CalculatePath({0, 0, -3}, {0, 0, 3}, path)) return -1;
        return path.length();
    }
};

// The Gate's obstacle has carving off, so a closed doorway there could only come from its collider
// having been baked.
TEST_F(NavScene, LeavesBodiesTriggersObstaclesAndExcludedTagsOutOfTheBake)
{
    // Each of these fills the doorway; none of them may close it.
    const char* blockers[] = {
        R"(, {"name": "Door", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 0.3]},
                                                                   {"type": "Rigidbody", "isKinematic": true}]})",
        R"(, {"name": "Zone", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 0.3],
                                                                    "isTrigger": true}]})",
        R"(, {"name": "Gate", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 0.3]},
                                                                   {"type": "NavMeshObstacle", "carving": false}]})",
        R"(, {"name": "Crate", "tag": "NoNav", "position": [0, 1, 0],
              "components": [{"type": "BoxCollider", "size": [2, 2, 0.3]}]})",
    };
    for (const char* b : blockers) {
        SCOPED_TRACE(b);
        ASSERT_TRUE(Load(b, R"({"excludeTags": ["NoNav"]})").ok());
        world.Step();
        float l = ThroughTheWall();
        EXPECT_GT(l, 5.9f);
        EXPECT_LT(l, 6.5f);
    }
    // A static crate that is not excluded does close it.
    ASSERT_TRUE(Load(R"(, {"name": "Crate", "tag": "NoNav", "position": [0, 1, 0],
                           "components": [{"type": "BoxCollider", "size": [2, 2, 0.3]}]})")
                    .ok());
    // The same tagged crate under empty navigation settings: with no excludeTags it is baked,
    // which shows that the box is big enough to close the gap.
    world.Step();
    EXPECT_GT(ThroughTheWall(), 14.0f);
}

// The kinematic body keeps the door's collider out of the bake, so the obstacle alone closes the
// doorway and switching it off is enough to reopen it.
TEST_F(NavScene, LockedDoorBlocksThePathUntilItsObstacleIsSwitchedOff)
{
    ASSERT_TRUE(Load(R"(, {"name": "Door", "position": [0, 1, 0], "components": [
                            {"type": "BoxCollider", "size": [2, 2, 0.3]},
                            {"type": "Rigidbody", "isKinematic": true},
                            {"type": "NavMeshObstacle", "size": [2, 2, 0.3]}]})")
                    .ok());
    world.Step();
    EXPECT_GT(ThroughTheWall(), 14.0f);
    world.Find("Door")->GetComponent<gh::NavMeshObstacle>()->setEnabled(false); // unlocked and opened
    world.Step();
    EXPECT_LT(ThroughTheWall(), 6.5f);
}

TEST_F(NavScene, AgentsOfTheSceneStandOnItsMeshOnceItIsBaked)
{
    ASSERT_TRUE(Load(R"(, {"name": "Walker", "position": [0, 0.3, -3], "components": [
                            {"type": "NavMeshAgent", "speed": 2, "stoppingDistance": 0.5, "updateRotation": false}]})")
                    .ok());
    world.Step();
    auto* agent = world.Find("Walker")->GetComponent<gh::NavMeshAgent>();
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_FLOAT_EQ(agent->speed, 2.0f);
    EXPECT_LT(std::fabs(agent->transform().position().y - agent->nextPosition().y), 1e-4f);
    ASSERT_TRUE(agent->SetDestination({0, 0, 3}));
    // The walk is 6 - 0.5 = 5.5 units, 2.75 seconds at speed 2, so six seconds leave ample time to
    // stop half a unit short.
    world.StepSeconds(6);
    EXPECT_NEAR(Flat(agent->transform().position(), {0, 0, 3}), 0.5f, 0.05f);
    EXPECT_EQ(world.log().countLevel(gh::LogLevel::Warning), 0);
}

} // namespace
} // namespace grimhold::test
