// The enemy in the real house: every waypoint on its navigation mesh, no sight or
// reach through walls, noises it cannot get to given up, and ten minutes of patrol
// at each difficulty where it hunts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "EnemyWorld.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "game/player/PlayerManager.h"
#include "support/Records.h"

using namespace grimhold::test;
using game::Enemy;

namespace {
// The house's own (0, 0, 0) in the world: the enemy's home, (-40, -10.2, 31), is (18.5, 0, 12.5) in it.
constexpr gh::Vec3 kHouse{-58.5f, -10.2f, 18.5f};
gh::Vec3 H(float x, float y, float z) { return kHouse + gh::Vec3{x, y, z}; }

struct House : ::testing::Test {
    TestWorld w;
    Enemy* e = nullptr;
    gh::GameObject* player = nullptr;
    void SetUp() override
    {
        w.engine().prefs().SetString("NewDataKey", Difficulty(2));
        gh::Status s = w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/tests/HouseTestMode.json");
        ASSERT_TRUE(s.ok()) << s.error();
        w.Step();
        e = TheEnemy();
        player = w.Find("Player");
        ASSERT_TRUE(e && player);
    }
    // The enemy standing still at `at`, facing `yaw` degrees (its agent off, so it stays put
    // even where the mesh's edge would not let it stand).
    void Stand(gh::Vec3 at, float yaw)
    {
        e->beInocent();
        e->agent->setEnabled(false);
        e->transform().setPosition(at);
        e->transform().setRotation(gh::Quat::Euler(0, yaw, 0));
        gh::Physics::SyncTransforms();
    }
    void PutPlayer(gh::Vec3 at)
    {
        player->transform().setPosition(at);
        gh::Physics::SyncTransforms();
    }
    bool captured() { return game::PlayerManager::Instance->captured(); }
};
} // namespace

TEST_F(House, EveryWaypointLiesOnTheEnemysMeshFromHome)
{
    gh::Vec3 home{-40, -10.2f, 31};
    ASSERT_EQ(e->waypoints.size(), 5u);
    for (auto& wp : e->waypoints) {
        gh::NavPath path;
        gh::Vec3 goal = wp->transform().position();
        EXPECT_EQ(gh::NavMesh::CalculatePath(home, goal, path), true) << wp->name;
        EXPECT_EQ(path.status, gh::NavPathStatus::Complete) << wp->name;
        ASSERT_FALSE(path.corners.empty());
        EXPECT_LE(gh::Distance(path.corners.back(), goal), 1.0f) << wp->name;
    }
}

TEST_F(House, PressedAgainstTheCorridorWallItNeitherSeesNorCatchesThePlayerInTheBedroom)
{
    // Face to the corridor's west wall, its body touching it (so its eyes are in the wall);
    // the player just behind it, in the bedroom, inside both its volumes.
    Stand(H(10.45f, 0, 3.0f), -90);
    PutPlayer(H(9.45f, 1.0f, 3.0f));
    for (int i = 0; i < 30; ++i) {
        w.Step();
        ASSERT_EQ(e->enemyState, "") << "frame " << i;
        ASSERT_FALSE(captured());
    }
    // The same player in the open, up the corridor ahead of it: seen, and chased.
    Stand(H(10.45f, 0, 3.0f), 0);
    PutPlayer(H(11.5f, 1.0f, 6.5f));
    for (int i = 0; i < 5 && e->enemyState.empty(); ++i) w.Step();
    EXPECT_EQ(e->enemyState, "Chase");
    EXPECT_FALSE(captured());
}

TEST_F(House, FacesWhereItWalksWithinAFractionOfASecond)
{
    player->SetActive(false);
    // Turned away from its first waypoint, it turns to its way at once.
    e->resetEnemy();
    e->transform().setRotation(gh::Quat::Euler(0, 180, 0));
    int late = 0, moving = 0;
    for (int i = 0; i < 60 * 40; ++i) {
        w.Step();
        gh::Vec3 v = e->agent->velocity();
        v.y = 0;
        if (v.length() < 0.5f * e->walkSpeed) continue;
        ++moving;
        gh::Vec3 f = e->transform().forward();
        float off = std::acos(std::clamp(gh::Dot(f, v.normalized()), -1.0f, 1.0f)) * gh::kRad2Deg;
        if (off > 30) ++late;
    }
    ASSERT_GT(moving, 60 * 10);
    // Facing more than 30 degrees off its way only just after corners: well under a tenth of the time.
    EXPECT_LT(late, moving / 10) << late << " of " << moving << " moving frames";
}

struct NoisePlace {
    const char* name;
    gh::Vec3 at; // house coordinates
};

void PrintTo(const NoisePlace& p, std::ostream* os) { *os << p.name; }

class HouseNoise : public House, public ::testing::WithParamInterface<NoisePlace> {};

TEST_P(HouseNoise, ANoiseItCannotGetToIsLeftAndThePatrolGoesOn)
{
    player->SetActive(false); // out of the way: this is about the noise
    gh::GameObject* noise = w.Create("Noise");
    gh::Vec3 at = GetParam().at;
    noise->transform().setPosition(H(at.x, at.y, at.z));
    e->setInspectingTransform(noise);
    w.Step();
    int inspect = w.log().indexOf("Enemy inspects Inspection Vector");
    ASSERT_GE(inspect, 0);
    int walk = -1;
    for (int i = 0; i < 60 * 45 && walk < 0; ++i) {
        w.Step();
        walk = w.log().indexOf("Enemy walks to waypoint", inspect);
    }
    EXPECT_GE(walk, 0) << "the patrol never went on after a noise on the " << GetParam().name;
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Warning), 0);
}

INSTANTIATE_TEST_SUITE_P(OutOfReach, HouseNoise,
                         ::testing::Values(NoisePlace{"sofa", {16.0f, 0.85f, 6.0f}},
                                           NoisePlace{"counter", {1.0f, 0.95f, 12.5f}},
                                           NoisePlace{"wardrobe", {8.9f, 2.25f, 1.0f}},
                                           NoisePlace{"attic", {22.5f, 2.25f, 14.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(House, ANoiseUpInTheAtticIsGivenUpAtTheFootOfTheStair)
{
    player->SetActive(false);
    gh::GameObject* noise = w.Create("Noise");
    noise->transform().setPosition(H(22.5f, 2.25f, 14.5f));
    e->setInspectingTransform(noise);
    for (int i = 0; i < 60 * 20 && !w.log().contains("Enemy gives up inspecting"); ++i) w.Step();
    EXPECT_TRUE(w.log().contains("Enemy gives up inspecting Inspection Vector"));
    EXPECT_LT(e->transform().position().y, H(0, 0.5f, 0).y); // never on the stair
}

class HousePatrol : public ::testing::TestWithParam<int> {};

TEST_P(HousePatrol, TenGameMinutesReachEveryWaypointOnEveryCycleWithoutAWarning)
{
    TestWorld w;
    w.engine().prefs().SetString("NewDataKey", Difficulty(GetParam()));
    ASSERT_TRUE(w.LoadBuildScene(1).ok());
    w.StepFrames(60 * 60 * 10);
    std::vector<std::string> names;
    for (auto& wp : TheEnemy()->waypoints) names.push_back(wp->name);
    std::vector<std::string> reached;
    for (auto& r : w.log().records())
        if (r.message.rfind("Enemy reached waypoint ", 0) == 0) {
            std::string rest = r.message.substr(23);
            reached.push_back(rest.substr(0, rest.find(" at ")));
        }
    // In order from the second waypoint, none skipped, round after round.
    ASSERT_GE(reached.size(), 2 * names.size());
    for (size_t i = 0; i < reached.size(); ++i) EXPECT_EQ(reached[i], names[(i + 1) % names.size()]) << "visit " << i;
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Warning), 0);
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Difficulty, HousePatrol, ::testing::Values(2, 3, 4));
