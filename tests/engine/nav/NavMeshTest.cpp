// Baking and querying the mesh: paths bend round walls, stairs join floors,
// points snap to the mesh, and the scene's settings section shapes the bake.
#include <cmath>
#include <limits>

#include "NavFixture.h"
#include "NavTestScenes.h"

namespace grimhold::test {
namespace {

using gh::Vec3;

using NavMesh = NavFixture;

TEST_F(NavMesh, PathGoesAroundAWall)
{
    gh::NavMesh::Build(RoomWithWall());
    gh::NavPath path;
    ASSERT_TRUE(gh::NavMesh::CalculatePath({0, 0, -4}, {0, 0, 4}, path));
    EXPECT_EQ(path.status, gh::NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.back().z, 4.0f, 0.05f);
    // Round an end of the wall (x = +-5), never through it.
    bool rounds = false;
    for (const Vec3& c : path.corners) rounds |= std::fabs(c.x) >= 5.0f;
    EXPECT_TRUE(rounds);
    EXPECT_GT(path.length(), 12.0f);
}

TEST_F(NavMesh, StairsJoinTheTwoFloors)
{
    gh::NavMesh::Build(House(40));
    gh::NavPath path;
    ASSERT_TRUE(gh::NavMesh::CalculatePath({12, 0, -10}, {-10, 3, -8}, path));
    EXPECT_EQ(path.status, gh::NavPathStatus::Complete);
    EXPECT_NEAR(path.corners.back().y, 3.0f, 0.25f);
    bool viaStairs = false;
    for (const Vec3& c : path.corners) viaStairs |= c.x > -0.5f && c.x < 5.0f && c.z < -11.5f && c.z > -14.5f;
    EXPECT_TRUE(viaStairs);
}

TEST_F(NavMesh, SamplePositionFindsTheNearestPointWithinReach)
{
    gh::NavMesh::Build(RoomWithWall());
    gh::NavHit hit;
    ASSERT_TRUE(gh::NavMesh::SamplePosition({2, 1, -3}, 2.0f, hit));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    EXPECT_NEAR(hit.position.x, 2.0f, 0.05f);
    EXPECT_FALSE(gh::NavMesh::SamplePosition({2, 10, -3}, 2.0f, hit));
    EXPECT_FALSE(hit.hit);
}

TEST_F(NavMesh, ShapesTheBakeFromTheScenesSettingsSection)
{
    nav->gather = [](gh::Engine&, const gh::NavSettings&) { return RoomWithWall(); };
    ASSERT_TRUE(world.LoadSceneText(R"({"settings": {"navigation": {"agentRadius": 1.0, "maxSlope": 200}},
                                        "objects": []})")
                    .ok());
    world.Step();
    ASSERT_NE(nav->meshIfBuilt(), nullptr);
    EXPECT_FLOAT_EQ(nav->meshIfBuilt()->settings().agentRadius, 1.0f);
    EXPECT_FLOAT_EQ(nav->meshIfBuilt()->settings().maxSlope, 45.0f); // out of range: the default, with a warning
    EXPECT_TRUE(world.log().contains("maxSlope"));
    // The wider radius keeps the mesh a metre from the floor's edge.
    gh::NavHit hit;
    ASSERT_TRUE(gh::NavMesh::SamplePosition({9.9f, 0, 9.9f}, 2.0f, hit));
    EXPECT_LT(hit.position.x, 9.2f);

    // An unknown key is named in the load's error.
    gh::Status bad = world.LoadSceneText(R"({"settings": {"navigation": {"agentRadious": 1}}})", "bad");
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("agentRadious"), std::string::npos);

    // A scene without the section bakes with the defaults.
    ASSERT_TRUE(world.LoadSceneText(R"({"objects": []})", "plain").ok());
    world.Step();
    EXPECT_FLOAT_EQ(nav->meshIfBuilt()->settings().agentRadius, 0.4f);
}

} // namespace
} // namespace grimhold::test

namespace grimhold::test {
namespace {

TEST_F(NavMesh, AColliderFarFromTheRestStopsTheBakeWithAClearError)
{
    // One stray box 20 km away would make a grid of two million tiles.
    gh::NavBuildInput input = RoomWithWall();
    input.AddBox({20000, 0, 20000}, {1, 1, 1});
    auto mesh = gh::NavMeshData::Bake(input, gh::NavSettings{});
    EXPECT_TRUE(mesh->empty());
    EXPECT_EQ(mesh->tileCount(), 0);
    EXPECT_TRUE(world.log().contains("Navigation mesh: not baked: the baked area is"));
    EXPECT_TRUE(world.log().contains("at most 4096 tiles"));
}

TEST_F(NavMesh, TrianglesThatAreNotNumbersOrBeyondTheLimitAreLeftOut)
{
    gh::NavBuildInput input = RoomWithWall();
    float nan = std::nanf("");
    input.AddTriangle({nan, 0, 0}, {1, 0, 0}, {0, 0, 1});
    input.AddTriangle({1e30f, 0, 0}, {1, 0, 0}, {0, 0, 1});
    input.AddTriangle({0, std::numeric_limits<float>::infinity(), 0}, {1, 0, 0}, {0, 0, 1});
    gh::NavMesh::Build(input);
    EXPECT_TRUE(world.log().contains("3 triangles with corners that are not numbers"));
    gh::NavPath path;
    ASSERT_TRUE(gh::NavMesh::CalculatePath({0, 0, -4}, {0, 0, 4}, path));
    EXPECT_EQ(path.status, gh::NavPathStatus::Complete);
}

} // namespace
} // namespace grimhold::test
