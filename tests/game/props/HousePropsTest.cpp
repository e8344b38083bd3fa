// The house's furniture and items as the player meets them: the dresser's drawers slide
// out of it (it is turned to face the room) with the keypad's note in the lower one, every
// item is drawn at the size it collides, and a held item shoves nothing about.
#include <gtest/gtest.h>

#include "app/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshFilter.h"
#include "game/player/GrabObject.h"
#include "game/props/Door.h"
#include "support/TestWorld.h"

using game::Drawer;
using game::GrabObject;
using grimhold::test::TestWorld;

namespace {
const char* kDifficulty0 = "<PlayerData><difficultyIndex>0</difficultyIndex><disableEnemy>true</disableEnemy>"
                           "<cameraWillWork>false</cameraWillWork><enemyCanHear>false</enemyCanHear>"
                           "<enemySpeedModifier>1</enemySpeedModifier><sceneDarkness>13</sceneDarkness></PlayerData>";

struct HouseProps : ::testing::Test {
    TestWorld w;
    void SetUp() override
    {
        w.engine().prefs().SetString("NewDataKey", kDifficulty0);
        gh::Status s = w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/tests/HouseTestMode.json");
        ASSERT_TRUE(s.ok()) << s.error();
        w.Step();
    }
};
} // namespace

TEST_F(HouseProps, TheDressersDrawersSlideOutIntoTheRoomAndTheNoteComesWithTheLowOne)
{
    gh::GameObject* low = w.Find("Dresser Drawer Low");
    gh::GameObject* key = w.Find("Paper Note");
    ASSERT_TRUE(low && key);
    w.StepSeconds(1); // the note settles in its tray
    gh::Vec3 closed = low->transform().position();
    gh::Vec3 keyClosed = key->transform().position();
    gh::Vec3 out = low->transform().rotation() * gh::Vec3(1, 0, 0); // the drawer's own outward axis
    low->GetComponent<Drawer>()->OnInteract();
    w.StepSeconds(1);
    gh::Vec3 moved = low->transform().position() - closed;
    EXPECT_NEAR(gh::Dot(moved, out), 0.45f, 0.01f);
    EXPECT_NEAR((moved - out * gh::Dot(moved, out)).length(), 0.0f, 0.01f);
    // The dresser stands against the corridor wall: out is into the bedroom (-X).
    EXPECT_LT(out.x, -0.99f);
    // The note rode out in the tray and lies within reach, still in the drawer.
    gh::Vec3 keyMoved = key->transform().position() - keyClosed;
    EXPECT_GT(gh::Dot(keyMoved, out), 0.3f);
    EXPECT_GT(key->transform().position().y, keyClosed.y - 0.02f);
    GrabObject* g = key->GetComponent<GrabObject>();
    g->OnInteract();
    EXPECT_TRUE(g->hasObj);
}

TEST_F(HouseProps, EveryItemIsDrawnAtTheSizeItCollidesAndSmallEnoughToHold)
{
    int items = 0;
    for (GrabObject* g : w.engine().FindObjectsOfType<GrabObject>(true)) {
        ++items;
        gh::GameObject& go = g->gameObject();
        auto* box = go.GetComponent<gh::BoxCollider>();
        ASSERT_NE(box, nullptr) << go.name;
        EXPECT_EQ(go.transform().localScale(), gh::Vec3::one()) << go.name;
        gh::MeshFilter* look = go.GetComponentInChildren<gh::MeshFilter>(true);
        ASSERT_NE(look, nullptr) << go.name;
        gh::Vec3 drawn = look->transform().lossyScale();
        if (look->mesh && look->mesh->name == "Cylinder") drawn.y *= 2; // the unit cylinder is 2 high
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(drawn[a], box->size[a], 0.001f) << go.name << " axis " << a;
            EXPECT_LE(box->size[a], 0.45f) << go.name << " axis " << a;
        }
    }
    EXPECT_GE(items, 8);
}

TEST_F(HouseProps, AHeldItemPushesNothingAndAThrownOneLandsOnTheFloor)
{
    GrabObject* book = w.Find("Book")->GetComponent<GrabObject>();
    gh::GameObject* box = w.Find("Box");
    w.StepSeconds(1);
    book->OnInteract();
    ASSERT_TRUE(book->hasObj);
    // Sweep the held book through the box where it lies (the hold point moved by hand).
    gh::GameObject* holder = w.engine().FindWithTag("Holder");
    gh::Vec3 boxAt = box->transform().position();
    bool through = false;
    for (int i = 0; i < 120; ++i) {
        float t = float(i) / 119.0f;
        holder->transform().setPosition(boxAt + gh::Vec3(0, 0.02f, -0.5f + 1.0f * t));
        w.Step();
        through = through || gh::Distance(book->transform().position(), boxAt) < 0.15f;
    }
    ASSERT_TRUE(through);
    EXPECT_LT(gh::Distance(box->transform().position(), boxAt), 0.01f);
    // Thrown, it collides again: it comes to rest on the floor, not under it.
    float floorTop = box->transform().position().y - 0.2f;
    book->Throw(false);
    w.StepSeconds(3);
    float y = book->transform().position().y;
    EXPECT_GT(y, floorTop);
    EXPECT_LT(y, floorTop + 1.5f);
}

// Nothing dropped about the stair can come to rest where the player cannot reach it: the slot
// between the first step and the wall behind it is filled to the step's height, and the space
// under the attic's platform (lower than the player, so nobody walks in) is closed off.
TEST_F(HouseProps, ThingsDroppedByTheStairStayWithinReach)
{
    const gh::Vec3 house{-58.5f, -10.2f, 18.5f}; // the house's own (0, 0, 0)
    GrabObject* book = w.Find("Book")->GetComponent<GrabObject>();
    w.StepSeconds(1);
    book->OnInteract();
    ASSERT_TRUE(book->hasObj);
    gh::GameObject* holder = w.engine().FindWithTag("Holder");
    holder->transform().setPosition(house + gh::Vec3(22.0f, 0.7f, 9.25f)); // over the slot
    w.Step();
    book->Throw(false);
    w.StepSeconds(3);
    gh::Vec3 at = book->transform().position() - house;
    EXPECT_GT(at.y, 0.25f) << "the book fell into the slot behind the first step";
    for (float z : {12.7f, 14.0f, 15.5f}) {
        gh::RaycastHit hit;
        ASSERT_TRUE(gh::Physics::Raycast(house + gh::Vec3(19.0f, 0.3f, z), gh::Vec3(1, 0, 0), 3, hit)) << z;
        EXPECT_LT(hit.distance, 0.6f) << "open under the attic at z " << z;
    }
}
