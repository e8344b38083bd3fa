// The house as a closed set of rooms the player moves about in: wherever the player can stand
// (the floors, the stair, the attic) the eye is under a ceiling; the house is a ring, so no room
// of the chain hangs on one stretch of the corridor; and each hiding place holds a player, looks
// out, and is left onto the floor in front of it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <queue>
#include <set>
#include <tuple>

#include "app/Runtime.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;

namespace {
const char* kDifficulty0 = "<PlayerData><difficultyIndex>0</difficultyIndex><disableEnemy>true</disableEnemy>"
                           "<cameraWillWork>false</cameraWillWork><enemyCanHear>false</enemyCanHear>"
                           "<enemySpeedModifier>1</enemySpeedModifier><sceneDarkness>13</sceneDarkness></PlayerData>";

// The house's own (0, 0, 0) in the world; its rooms lie in x 0..24, z 0..16.
constexpr gh::Vec3 kHouse{-58.5f, -10.2f, 18.5f};
gh::Vec3 H(float x, float y, float z) { return kHouse + gh::Vec3{x, y, z}; }

// The player's body (tools/housegen/controller.json and the player's CharacterController).
constexpr float kRadius = 0.35f, kHeight = 1.8f, kEye = 1.7f, kStep = 0.3f;

struct HouseGeometry : ::testing::Test {
    TestWorld w;
    void SetUp() override
    {
        w.engine().prefs().SetString("NewDataKey", kDifficulty0);
        gh::Status s = w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/tests/HouseTestMode.json");
        ASSERT_TRUE(s.ok()) << s.error();
        w.Step();
    }

    // Static scenery only: what moves (doors, items, the player) is not in the player's way for good.
    static bool Static(const gh::Collider* c)
    {
        return !c->isTrigger && !c->attachedRigidbody() && c->gameObject().tag != "Player";
    }
    // What stops the player or the view for good: static scenery and the doors (kinematic), not
    // the player himself or a loose item he can shove or take.
    static bool Solid(const gh::Collider* c)
    {
        const gh::Rigidbody* rb = c->attachedRigidbody();
        return !c->isTrigger && c->gameObject().tag != "Player" && (!rb || rb->isKinematic);
    }
    // A standing body with its feet at `feet` touches no static collider above the height the
    // controller steps over (its lower part rides over a step's nosing), a hair slimmer than the
    // player's, as the controller's skin lets it stand flush with a wall.
    static bool BodyFits(gh::Vec3 feet)
    {
        const float r = kRadius - 0.03f;
        for (float y : {kStep + r, (kStep + kHeight) * 0.5f, kHeight - r})
            for (gh::Collider* c : gh::Physics::OverlapSphere(feet + gh::Vec3{0, y, 0}, r))
                if (Static(c)) return false;
        return true;
    }
    // The first static surface under `from`, within `down`.
    static bool FloorUnder(gh::Vec3 from, float down, float& y)
    {
        for (const gh::RaycastHit& hit : gh::Physics::RaycastAll(from, {0, -1, 0}, down))
            if (Static(hit.collider)) {
                y = hit.point.y;
                return hit.normal.y > 0.7f;
            }
        return false;
    }
    // Where a body stands over (x, z): the highest floor under its footprint, as the controller
    // rests on the highest thing it stands over (a step's nosing), from `from` down.
    static bool FootingUnder(gh::Vec3 from, float down, float& y)
    {
        bool any = false;
        y = -1e9f;
        for (int k = 0; k <= 8; ++k) {
            float a = k * 0.785398f, d = k ? kRadius - 0.05f : 0.0f;
            float f = 0;
            if (FloorUnder(from + gh::Vec3{d * std::cos(a), 0, d * std::sin(a)}, down, f) && f > y) {
                y = f;
                any = true;
            }
        }
        return any;
    }
    static bool StaticAbove(gh::Vec3 from, float up, gh::RaycastHit& out)
    {
        for (const gh::RaycastHit& hit : gh::Physics::RaycastAll(from, {0, 1, 0}, up))
            if (Static(hit.collider)) {
                out = hit;
                return true;
            }
        return false;
    }
};
} // namespace

// From where the player wakes, every place a standing body reaches by walking, climbing steps no
// higher than the controller's and dropping off edges, on a 0.25 grid over the house: each has a
// collider over the eye (the ceiling, the storage room's roof over the attic, a lintel).
TEST_F(HouseGeometry, WhereverThePlayerCanStandTheEyeIsUnderACeiling)
{
    constexpr float kCell = 0.25f;
    constexpr int kNx = int(24 / kCell), kNz = int(16 / kCell);
    auto key = [](int i, int j, float y) { return std::make_tuple(i, j, int(std::lround(y * 20))); };
    std::set<std::tuple<int, int, int>> seen;
    std::queue<std::tuple<int, int, float>> open;
    gh::Vec3 wake = w.Find("Player")->transform().position() - kHouse;
    int wi = int(wake.x / kCell), wj = int(wake.z / kCell);
    float wy = 0;
    ASSERT_TRUE(FloorUnder(H((wi + 0.5f) * kCell, 1.0f, (wj + 0.5f) * kCell), 2.0f, wy));
    open.emplace(wi, wj, wy - kHouse.y);
    seen.insert(key(wi, wj, wy - kHouse.y));
    int cells = 0, attic = 0, stair = 0;
    while (!open.empty()) {
        auto [i, j, y] = open.front();
        open.pop();
        ++cells;
        gh::Vec3 eye = H((i + 0.5f) * kCell, y + kEye, (j + 0.5f) * kCell);
        gh::RaycastHit over;
        ASSERT_TRUE(StaticAbove(eye, 6.0f, over)) << "open sky over the eye at " << (i + 0.5f) * kCell << " "
                                                  << y + kEye << " " << (j + 0.5f) * kCell;
        EXPECT_GT(over.distance, 0.1f) << "the eye against the ceiling at " << (i + 0.5f) * kCell << " " << (j + 0.5f) * kCell;
        if (y > 2.1f) ++attic;
        else if (y > 0.2f) ++stair;
        const std::array<std::pair<int, int>, 4> steps{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
        for (auto [di, dj] : steps) {
            int ni = i + di, nj = j + dj;
            if (ni < 0 || nj < 0 || ni >= kNx || nj >= kNz) continue; // the house only (not the porch)
            float floor = 0;
            if (!FootingUnder(H((ni + 0.5f) * kCell, y + kStep + 0.05f, (nj + 0.5f) * kCell), 8.0f, floor)) continue;
            floor -= kHouse.y;
            if (!BodyFits(H((ni + 0.5f) * kCell, floor + 0.01f, (nj + 0.5f) * kCell))) continue;
            if (seen.insert(key(ni, nj, floor)).second) open.emplace(ni, nj, floor);
        }
    }
    // The whole ground floor, the stair and the attic were walked.
    EXPECT_GT(cells, 3000);
    EXPECT_GT(stair, 40);
    EXPECT_GT(attic, 100) << "the attic has no room to stand in";
}

// A stretch of the corridor shut off (as if he stood in it) leaves every room the chain needs
// reachable from the bedroom, by the side door between the bedroom and the kitchen and the back
// door between the living room and the storage. With the side door shut as well, the kitchen is
// reached through the corridor again: two ways, neither through the other's door.
TEST_F(HouseGeometry, NoRoomOfTheChainHangsOnOneStretchOfTheCorridor)
{
    struct Row {
        const char* stretch;
        float z0, z1;
    };
    const Row rows[] = {{"south end", 0.2f, 5.3f}, {"middle, where the camera looks", 7.0f, 9.0f}, {"north end", 10.5f, 15.8f}};
    const gh::Vec3 bedroom = H(5, 0, 3), kitchen = H(3, 0, 10), living = H(20, 0, 5), storage = H(17, 0, 13.5f);
    for (const Row& row : rows) {
        gh::GameObject* block = w.Create("Blocked Corridor");
        block->transform().setPosition(H(11.5f, 1, (row.z0 + row.z1) / 2));
        block->AddComponent<gh::NavMeshObstacle>()->size = {3.2f, 2, row.z1 - row.z0};
        w.Step();
        for (gh::Vec3 to : {kitchen, living, storage}) {
            gh::NavPath path;
            EXPECT_TRUE(gh::NavMesh::CalculatePath(bedroom, to, path) && path.status == gh::NavPathStatus::Complete)
                << row.stretch << " shut: no way from the bedroom to " << (to - kHouse).x << " " << (to - kHouse).z;
        }
        gh::Destroy(block);
        w.Step();
    }
    // The shortest way to the kitchen is the side door; without it, the corridor.
    gh::NavPath direct, round;
    ASSERT_TRUE(gh::NavMesh::CalculatePath(bedroom, kitchen, direct));
    for (const gh::Vec3& c : direct.corners) EXPECT_LT((c - kHouse).x, 10.0f) << "the side door's way enters the corridor";
    gh::GameObject* shut = w.Create("Side Door Shut");
    shut->transform().setPosition(H(5.0f, 1, 8));
    shut->AddComponent<gh::NavMeshObstacle>()->size = {1.6f, 2, 0.6f};
    w.Step();
    ASSERT_TRUE(gh::NavMesh::CalculatePath(bedroom, kitchen, round));
    EXPECT_EQ(round.status, gh::NavPathStatus::Complete);
    bool corridor = false;
    for (const gh::Vec3& c : round.corners) corridor |= (c - kHouse).x > 10.0f;
    EXPECT_TRUE(corridor);
}

// Each hiding place: a standing (or, under the bed, lying) player fits at its HidePoint, the eye
// there sees out along the HidePoint's forward, and its ExitPoint is open floor on the mesh.
TEST_F(HouseGeometry, EachHidingPlaceHoldsAPlayerWhoLooksOutAndStepsOutOntoTheFloor)
{
    struct Row {
        const char* place;
        bool standing;
    };
    for (Row row : {Row{"Wardrobe", true}, Row{"Bed", false}, Row{"Closet", true}, Row{"Curtain Alcove", true}}) {
        gh::GameObject* place = w.Find(row.place);
        ASSERT_NE(place, nullptr) << row.place;
        gh::Transform* hide = place->transform().Find("HidePoint");
        gh::Transform* exit = place->transform().Find("ExitPoint");
        ASSERT_TRUE(hide && exit) << row.place;
        gh::Vec3 eye = hide->position();
        float floor = 0;
        ASSERT_TRUE(FloorUnder(eye, 2.0f, floor)) << row.place;
        gh::Vec3 feet{eye.x, floor + 0.01f, eye.z};
        gh::RaycastHit over;
        ASSERT_TRUE(StaticAbove(feet, 3.0f, over)) << row.place;
        if (row.standing) {
            EXPECT_TRUE(BodyFits(feet)) << row.place << ": no room to stand";
            EXPECT_NEAR(eye.y - floor, kEye, 0.15f) << row.place;
        } else {
            EXPECT_GE(over.distance, 0.55f) << row.place << ": too low to lie under";
            EXPECT_LT(eye.y - floor, over.distance) << row.place;
        }
        // Looking out: nothing solid (doors and leaves count) for a metre and a half ahead.
        gh::Vec3 ahead = hide->rotation() * gh::Vec3{0, 0, 1};
        for (const gh::RaycastHit& seen : gh::Physics::RaycastAll(eye, ahead, 1.5f))
            EXPECT_FALSE(Solid(seen.collider)) << row.place << ": the view out is blocked by " << seen.collider->gameObject().name;
        gh::Vec3 out = exit->position();
        float exitFloor = 0;
        ASSERT_TRUE(FloorUnder(out + gh::Vec3{0, 0.5f, 0}, 1.0f, exitFloor)) << row.place;
        EXPECT_NEAR(exitFloor, out.y, 0.05f) << row.place;
        EXPECT_TRUE(BodyFits({out.x, exitFloor + 0.01f, out.z})) << row.place << ": the exit is not open floor";
        gh::NavHit onMesh;
        EXPECT_TRUE(gh::NavMesh::SamplePosition(out, 0.3f, onMesh)) << row.place << ": the exit is off the mesh";
    }
}
