// Nothing the escape needs can be lost: every such item, thrown from each room, the stair and the
// attic at the walls, the ceiling, a doorway and the floor, or dropped as at a capture, ends in the
// house, at rest within seconds, where the player takes it by the crosshair's own reach; and the
// safety net brings one back from outside the house, under the floor and behind the counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/GrabObject.h"
#include "game/props/ItemSafetyNet.h"
#include "game/props/SodaMachine.h"
#include "support/HouseWorld.h"

using game::GrabObject;
using game::ItemSafetyNet;
using grimhold::test::House;

namespace {
const char* kNoEnemy = "<PlayerData><difficultyIndex>0</difficultyIndex><disableEnemy>true</disableEnemy>"
                       "<cameraWillWork>false</cameraWillWork><enemyCanHear>false</enemyCanHear>"
                       "<enemySpeedModifier>1</enemySpeedModifier><sceneDarkness>13</sceneDarkness></PlayerData>";

// The house's own coordinates (docs/house.md) in the world.
const gh::Vec3 kHouseOrigin{-58.5f, -10.2f, 18.5f};
gh::Vec3 InHouse(float x, float y, float z) { return kHouseOrigin + gh::Vec3{x, y, z}; }

const char* kItems[] = {"Red Key", "Green Key", "Blue Key", "White Key", "Hall Key", "Paper Note",
                        "Electric Handle", "Rod", "Coin", "Drink", "Pistol", "Hammer"};

// Where the player stands to throw (house coordinates of his feet) and the doorway in view.
struct Spot {
    const char* name;
    gh::Vec3 feet;
    gh::Vec3 doorway; // the middle of a doorway (its door shut) or, in the attic, over its edge
};
const Spot kSpots[] = {
    {"Bedroom", {5, 0, 4}, {10, 1.1f, 6.2f}},
    {"Kitchen", {7, 0, 10}, {10, 1.1f, 12.2f}},
    {"Corridor", {11.5f, 0, 6}, {13, 1.1f, 3.7f}},
    {"LivingRoom", {20, 0, 6.5f}, {15.2f, 1.1f, 9}},
    {"Storage", {16.5f, 0, 11.5f}, {13, 1.1f, 13.2f}},
    {"Stair", {22.1f, 1.375f, 11.0f}, {15.2f, 1.1f, 9}},
    {"Attic", {21.5f, 2.2f, 14}, {17, 2.0f, 14}},
};

// What a throw is aimed at: a yaw (degrees, 0 along +Z) and a pitch (down positive); the doorway's
// direction is worked out from the spot.
struct Aim {
    const char* what;
    float yaw, pitch;
    bool doorway = false;
};
const Aim kAims[] = {
    {"the north wall", 0, 0},       {"the east wall, a little up", 90, -10}, {"the south wall", 180, 0},
    {"the west wall, a little up", 270, -10}, {"the ceiling", 45, -75},     {"the doorway", 0, 0, true},
    {"the floor", 135, 55},          {"high into a corner", 225, -40},
};

// Rows that the safety net still has to bring back (where it found them, in the house's coordinates);
// every other row ends where it is thrown by itself. Once the house is closed (ceilings and the roof
// that collide, the attic a room with its railing, no gap behind furniture and by the stair), empty
// the first two groups: a row that then still needs the net is a hole left in the house.
const std::vector<std::string> kNeedClosedHouse = {
    // The closed house keeps every throw in it; these rows come to rest where the reach rule cannot
    // take them from anywhere the player walks, and the net puts them back (where they ended, house
    // coordinates): tight against a wall by the bedroom's door, under the kitchen cage's lip, by the
    // living room's doorway post, on the stair's filled side (0.3 up) and on the attic's edge by the
    // railing.
    "Bedroom: Red Key at nothing (a capture)",          // (3.03, 0.01, 0.65)
    "Kitchen: Paper Note at the floor",                 // (8.65, 0.00, 7.40)
    "LivingRoom: Blue Key at the doorway",              // (13.60, 0.01, 9.65)
    "Stair: Red Key at the doorway",                    // (20.05, 2.21, 12.95)
    "Stair: Blue Key at high into a corner",            // (21.10, 0.28, 9.65)
    "Stair: Coin at the doorway",                       // (21.10, 0.30, 9.65)
    "Stair: Paper Note at nothing (a capture)",         // (21.09, 0.31, 9.64)
    "Attic: Green Key at high into a corner",           // (21.10, 0.28, 9.65)
    "Attic: Paper Note at the west wall, a little up",  // (20.05, 2.20, 14.28)
};

struct ThrowTable : House, ::testing::WithParamInterface<Spot> {
    struct Outcome {
        bool inHouse = false, atRest = false, takeable = false, netActed = false;
        float seconds = 0;
        gh::Vec3 at;
    };

    gh::GameObject* Item(const char* name)
    {
        if (std::string(name) == "Drink") return w.Find("Drink Dispenser Unit")->GetComponentInChildren<game::SodaMachine>(true)->CreateSoda();
        return w.Find(name);
    }

    // Takes the item into the hand, stands at the spot aiming, throws, and waits for it to lie still.
    Outcome ThrowFrom(const Spot& spot, gh::GameObject* item, const Aim& aim, bool capture)
    {
        ItemSafetyNet* net = ItemSafetyNet::Instance.get();
        int rescuesBefore = net->rescues();
        GrabObject* g = item->GetComponent<GrabObject>();
        g->OnInteract();
        float yaw = aim.yaw, pitch = aim.pitch;
        gh::Vec3 feet = InHouse(spot.feet.x, spot.feet.y, spot.feet.z);
        if (aim.doorway) {
            gh::Vec3 d = InHouse(spot.doorway.x, spot.doorway.y, spot.doorway.z) - (feet + gh::Vec3{0, 1.71f, 0});
            yaw = std::atan2(d.x, d.z) * gh::kRad2Deg;
            pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * gh::kRad2Deg;
        }
        Place(feet + gh::Vec3{0, 0.95f, 0}, yaw, pitch);
        w.StepFrames(3);
        if (capture) g->Throw(true); // as the capture lets go of it
        else Press(gh::KeyCode::G);
        Outcome o;
        auto* rb = item->GetComponent<gh::Rigidbody>();
        float still = 0;
        for (int i = 0; i < 120 && still < 1.0f; ++i) { // up to 12 seconds, in tenths
            w.StepSeconds(0.1f);
            o.seconds += 0.1f;
            bool resting = rb->velocity().length() < 0.05f && item->CompareTag("Interact");
            still = resting ? still + 0.1f : 0;
        }
        o.at = item->transform().position() - kHouseOrigin;
        o.atRest = still >= 1.0f;
        o.inHouse = o.at.x > 0 && o.at.x < 24 && o.at.z > 0 && o.at.z < 16 && o.at.y > -0.05f && o.at.y < 3.2f;
        o.takeable = net->Takeable(*item);
        o.netActed = net->rescues() != rescuesBefore;
        return o;
    }

    void SetUp() override
    {
        gh::Random::Seed(30); // the throws' spins: every run throws the same
        Load("tests/HouseTestMode.json", kNoEnemy);
    }
};

TEST_P(ThrowTable, EveryItemTheEscapeNeedsEndsInTheHouseAtRestWithinReach)
{
    const Spot& spot = GetParam();
    int spotIndex = 0;
    while (std::string(kSpots[spotIndex].name) != spot.name) ++spotIndex;
    ASSERT_NE(ItemSafetyNet::Instance.get(), nullptr);
    int n = int(std::size(kItems));
    int logFrom = 0;
    for (int i = 0; i <= n; ++i) {
        // Each spot throws every item, each at another aim, and lets one go as at a capture.
        bool capture = i == n;
        const char* name = capture ? kItems[spotIndex % n] : kItems[i];
        const Aim& aim = capture ? Aim{"nothing (a capture)", 200, 10} : kAims[size_t(i + spotIndex) % std::size(kAims)];
        std::string row = std::string(spot.name) + ": " + name + " at " + aim.what;
        gh::GameObject* item = Item(name);
        ASSERT_NE(item, nullptr) << row;
        Outcome o = ThrowFrom(spot, item, aim, capture);
        SCOPED_TRACE(row + gh::Str(", ends at (", o.at.x, ", ", o.at.y, ", ", o.at.z, ") after ", o.seconds, " s"));
        EXPECT_TRUE(o.inHouse);
        EXPECT_TRUE(o.atRest);
        EXPECT_TRUE(o.takeable);
        bool known = std::find(kNeedClosedHouse.begin(), kNeedClosedHouse.end(), row) != kNeedClosedHouse.end();
        int said = w.log().indexOf("Item safety net: " + std::string(name), logFrom);
        if (!known) EXPECT_FALSE(o.netActed) << (said >= 0 ? w.log().records()[size_t(said)].message : "");
        logFrom = int(w.log().records().size());
        RecordProperty(row, o.netActed ? "net" : "physics");
    }
}

INSTANTIATE_TEST_SUITE_P(Spots, ThrowTable, ::testing::ValuesIn(kSpots),
                         [](const ::testing::TestParamInfo<Spot>& i) { return std::string(i.param.name); });

struct SafetyNet : House {
    void SetUp() override { Load("tests/HouseTestMode.json", kNoEnemy); }
    // The item as the player leaves it: taken, then let go where it stands.
    gh::GameObject* Dropped(const char* name)
    {
        gh::GameObject* item = w.Find(name);
        GrabObject* g = item->GetComponent<GrabObject>();
        g->OnInteract();
        w.Step();
        g->Throw(false);
        return item;
    }
};

TEST_F(SafetyNet, BringsAnItemBackFromOutsideUnderTheFloorAndBehindTheCounter)
{
    struct Case {
        const char* item;
        gh::Vec3 at; // house coordinates
        const char* why;
    };
    const Case cases[] = {
        {"Rod", {-3, 1.2f, 4}, "left the house"},
        {"Hall Key", {5, -1.5f, 4}, "fell below the floor"},
        {"Electric Handle", {0.25f, 0.05f, 12.5f}, "lay out of reach"},
        {"Coin", {30, 5, 30}, "left the house"},
    };
    ItemSafetyNet* net = ItemSafetyNet::Instance.get();
    ASSERT_NE(net, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        gh::GameObject* item = Dropped(c.item);
        item->transform().setPosition(InHouse(c.at.x, c.at.y, c.at.z));
        gh::Physics::SyncTransforms();
        int before = net->rescues();
        w.StepSeconds(4);
        EXPECT_GE(net->rescues(), before + 1);
        gh::Vec3 p = item->transform().position() - kHouseOrigin;
        EXPECT_TRUE(p.x > 0 && p.x < 24 && p.z > 0 && p.z < 16 && p.y > -0.05f && p.y < 3) << p.x << " " << p.y << " " << p.z;
        EXPECT_TRUE(net->Takeable(*item));
        EXPECT_TRUE(w.log().contains("Item safety net: " + std::string(c.item) + " " + c.why));
    }
}

TEST_F(SafetyNet, LeavesAnItemOnTheOpenFloorAloneAndTheCrosshairTakesItLookingDown)
{
    gh::GameObject* key = Dropped("Red Key");
    // On the kitchen floor, a step in front of the player's feet.
    key->transform().setPositionAndRotation(InHouse(7, 0.02f, 10.9f), gh::Quat::identity());
    gh::Physics::SyncTransforms();
    w.StepSeconds(2);
    EXPECT_EQ(ItemSafetyNet::Instance->rescues(), 0);
    for (float back : {0.45f, 0.8f, 1.1f}) {
        SCOPED_TRACE(back);
        // Standing back from it, looking down at it: the reticle and the press agree.
        PlaceAiming(InHouse(7, 0.95f, 10.9f - back), key->transform().position());
        w.StepFrames(5); // settled on the floor: then aimed from where the eye is
        PlaceAiming(player()->transform().position(), key->transform().position());
        w.StepFrames(2);
        EXPECT_TRUE(game::CrosshairGUI::Instance->MatchCollider(key->GetComponent<gh::Collider>()));
        EXPECT_TRUE(game::CrosshairGUI::Instance->useReticle());
    }
    Press(gh::KeyCode::F);
    EXPECT_TRUE(key->GetComponent<GrabObject>()->hasObj);
}

TEST_F(SafetyNet, AnItemOutOfReachOnTheFloorShowsNoUseReticle)
{
    gh::GameObject* key = Dropped("Red Key");
    key->transform().setPositionAndRotation(InHouse(7, 0.02f, 12.0f - 1.1f), gh::Quat::identity());
    gh::Physics::SyncTransforms();
    w.StepSeconds(1.5f);
    // Two metres off along the floor: too far for the hands from the shoulders.
    PlaceAiming(InHouse(7, 0.95f, 8.9f), key->transform().position());
    w.StepFrames(5);
    PlaceAiming(player()->transform().position(), key->transform().position());
    w.StepFrames(2);
    EXPECT_FALSE(game::CrosshairGUI::Instance->useReticle());
    EXPECT_FALSE(game::CrosshairGUI::Instance->CanInteract());
}

} // namespace

namespace {
TEST_F(SafetyNet, AKeyInTheShutMainDoorsWayIsLeftWhereTheHallReachesIt)
{
    // On the rooms' edge: the entrance hall's volume ends in the doorway, the porch's begins.
    gh::GameObject* key = Dropped("Red Key");
    key->transform().setPositionAndRotation(InHouse(18.5f, 0.02f, 0.0f), gh::Quat::identity());
    gh::Physics::SyncTransforms();
    w.StepSeconds(3);
    EXPECT_LE(ItemSafetyNet::Instance->rescues(), 1); // never put back again and again
    EXPECT_TRUE(ItemSafetyNet::Instance->Takeable(*key));
    EXPECT_GT(key->transform().position().z - kHouseOrigin.z, -0.1f);
}
} // namespace

namespace {
TEST_F(SafetyNet, ThePlayersOwnCapsuleDoesNotHideWhatTheCrosshairIsOn)
{
    gh::GameObject* key = Dropped("Red Key");
    key->transform().setPositionAndRotation(InHouse(7, 0.01f, 10.6f), gh::Quat::identity());
    Place(InHouse(7, 0.93f, 10.3f), 0, 0);
    w.StepSeconds(1.2f); // the second after letting go, when nobody takes it
    // A view bobbed up to the capsule's top, looking down past its skin at the key by the feet.
    gh::Vec3 eye = player()->transform().position() + gh::Vec3{0, 0.93f, 0};
    gh::Vec3 to = key->transform().position() - eye;
    gh::RaycastHit hit;
    ASSERT_TRUE(game::CrosshairGUI::ReachFrom(eye, to.normalized(), hit));
    EXPECT_EQ(&hit.collider->gameObject(), key);
    EXPECT_NEAR(hit.distance, to.length(), 0.05f);
}
} // namespace
