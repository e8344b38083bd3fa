// The crosshair's ray and carrying: reach, the nearest hit, pick-up, swaps,
// throws, the second after a throw, and landing noises sent to the enemy.
#include <gtest/gtest.h>

#include "../enemy/EnemyWorld.h"
#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/GrabObject.h"

using namespace grimhold::test;
using game::CrosshairGUI;
using game::GrabObject;

namespace {
// A viewer at the yard's centre looking down +Z, with items laid out in front of it.
std::string Room(float boxZ, bool wall)
{
    // The box lies on the viewer's line of sight at height 1.6. The pedestal's top is at 0.725 +
    // 1.45 / 2 = 1.45, exactly the underside of the 0.3-unit box, so the box rests there instead
    // of falling out of view. The optional pane stands 0.6 units in front of the viewer, nearer
    // than any box distance used here.
    std::string s = gh::Str(R"({"objects":[
      {"id": "view", "name": "View", "position": )" + YardJson(0, 1.6f, -2) + R"(, "components": [
         {"type": "Camera", "fieldOfView": 60},
         {"type": "CrosshairGUI", "playerCam": "view", "RayLength": 1.75}],
       "children": [{"name": "Holder", "tag": "Holder", "position": [0.3, -0.3, 0.6]}]},
      {"name": "Box", "tag": "Interact", "position": )", YardJson(0, 1.6f, -2 + boxZ), R"(, "components": [
         {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"type": "Rigidbody", "mass": 0.5},
         {"type": "AudioSource", "playOnAwake": false}, {"type": "GrabObject", "pickupMessage": "A box."},
         {"type": "DynamicBody", "dropClip": "Drop1"}, {"type": "Interacting", "displayString": "Heavy."}]},
      {"name": "Pedestal", "tag": "Furniture", "position": )", YardJson(0, 0.725f, -2 + boxZ), R"(, "scale": [0.4, 1.45, 0.4],
         "components": [{"type": "BoxCollider"}]},
      {"name": "Bottle", "tag": "Interact", "position": )", YardJson(1.5f, 0.2f, -1), R"(, "components": [
         {"type": "BoxCollider", "size": [0.1, 0.3, 0.1]}, {"type": "Rigidbody", "mass": 0.3},
         {"type": "AudioSource", "playOnAwake": false}, {"type": "GrabObject"}, {"type": "DynamicBody", "dropClip": "Drop2"}]},
      {"name": "Door", "tag": "Door", "position": )", YardJson(-3, 0.5f, -1), R"(, "scale": [1, 1, 1],
         "components": [{"type": "BoxCollider"}]})",
                            wall ? R"(,
      {"name": "Pane", "position": )" + YardJson(0, 1.6f, -1.4f) + R"(, "scale": [2, 2, 0.05], "components": [{"type": "BoxCollider"}]})" : std::string(),
                            "]}");
    return s;
}

struct Carry : ::testing::Test {
    TestWorld w;
    // Each test calls this itself, so that it can choose the layout. A failed ASSERT leaves only
    // this function; the calling test goes on.
    void Load(float boxZ = 1.2f, bool wall = false)
    {
        ASSERT_TRUE(LoadEnemyYard(w).ok());
        ASSERT_TRUE(w.LoadSceneText(Room(boxZ, wall), "room").ok());
        // Gives the crosshair a frame to cast its ray, so tests can ask CanInteract straight after
        // loading.
        w.Step();
    }
    CrosshairGUI* crosshair() { return CrosshairGUI::Instance.get(); }
    GrabObject* item(const char* name) { return w.Find(name)->GetComponent<GrabObject>(); }
    // The key is down for exactly one frame. The release is seen from the next step on, so a
    // second Press counts as a new one.
    void Press(gh::KeyCode k)
    {
        gh::Input::SetKey(k, true);
        w.Step();
        gh::Input::SetKey(k, false);
    }
    // Injected input is static and outlives the world, so a key or axis left set would leak into
    // the next test.
    void TearDown() override { gh::Input::Reset(); }
};
} // namespace

struct ReachCase {
    float distance;
    bool wall;
    bool usable;
};

class CrosshairReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(CrosshairReach, TheNearestHitWithinReachDecides)
{
    TestWorld w;
    ASSERT_TRUE(LoadEnemyYard(w).ok());
    ASSERT_TRUE(w.LoadSceneText(Room(GetParam().distance, GetParam().wall), "room").ok());
    w.StepFrames(2);
    CrosshairGUI* c = CrosshairGUI::Instance.get();
    EXPECT_EQ(c->CanInteract(), GetParam().usable);
    EXPECT_EQ(c->useReticle(), GetParam().usable);
    // Only a usable hit has to be the box; otherwise the ray may have met the pane or nothing.
    if (GetParam().usable) {
        EXPECT_EQ(&c->hitCollider->gameObject(), w.Find("Box"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CrosshairReach,
                         ::testing::Values(ReachCase{1.2f, false, true}, ReachCase{1.7f, false, true},
                                           ReachCase{2.3f, false, false}, ReachCase{1.2f, true, false}));

TEST_F(Carry, AimingAloneCallsNothingAndAPressPicksUpWithItsMessages)
{
    Load();
    EXPECT_TRUE(crosshair()->CanInteract());
    EXPECT_FALSE(item("Box")->hasObj);
    Press(gh::KeyCode::F);
    GrabObject* box = item("Box");
    EXPECT_TRUE(box->hasObj);
    EXPECT_TRUE(box->enabled());
    EXPECT_EQ(w.Find("Box")->layer, gh::Layers::NameToLayer("GrabObjects"));
    EXPECT_EQ(w.Find("Box")->tag, "Untagged");
    EXPECT_EQ(w.Find("Box")->transform().parent(), &w.Find("Holder")->transform());
    // The item's message, then the one-time Interacting message replacing it.
    EXPECT_EQ(w.log().count("Tween Was Canceled"), 1);
    w.StepFrames(2);
    EXPECT_FALSE(crosshair()->CanInteract()); // the held item blocks no ray
}

TEST_F(Carry, TakingASecondItemThrowsTheFirstInTheSameFrame)
{
    Load();
    Press(gh::KeyCode::F);
    GrabObject* box = item("Box");
    w.log().clear();
    // Called directly, because the bottle stands 1.5 units to the side and near the floor, away
    // from the crosshair's ray.
    item("Bottle")->OnInteract();
    EXPECT_EQ(w.log().count("Threw Already Picked Up : Box"), 1);
    EXPECT_EQ(w.log().count("Dropped : Box"), 1);
    // The order matters too: the swap is announced before the first item is let go.
    EXPECT_LT(w.log().indexOf("Threw Already"), w.log().indexOf("Dropped : Box"));
    EXPECT_FALSE(box->hasObj);
    EXPECT_TRUE(item("Bottle")->hasObj);
    EXPECT_EQ(w.Find("Box")->transform().parent(), nullptr);
}

TEST_F(Carry, AThrownItemIsNoTargetForOneSecondAndLandsWithANoiseTheEnemyHears)
{
    Load();
    Press(gh::KeyCode::F);
    w.StepSeconds(3); // past the landing-noise settling time
    w.log().clear();
    Press(gh::KeyCode::G);
    gh::GameObject* box = w.Find("Box");
    EXPECT_EQ(w.log().count("Dropped : Box"), 1);
    EXPECT_EQ(box->tag, "Untagged");
    w.StepSeconds(0.9f);
    EXPECT_EQ(box->tag, "Untagged");
    // About 2.4 seconds after the throw by now, enough for the tag to return and for the box to
    // land.
    w.StepSeconds(1.5f);
    EXPECT_EQ(box->tag, "Interact");
    EXPECT_EQ(box->layer, 0);
    EXPECT_GE(w.log().countContaining("Enemy inspects"), 1);
}

TEST_F(Carry, ItemsSettlingAtTheStartOrLandingOnOtherTagsMakeNoNoise)
{
    Load();
    w.StepSeconds(2); // the bottle falls to the floor within its first 3 seconds
    EXPECT_EQ(w.log().countContaining("Enemy inspects"), 0);
    // Now 3.5 seconds in, past the settling time, so the silence after the next fall must come
    // from the tag of what the bottle lands on.
    w.StepSeconds(1.5f);
    gh::GameObject* bottle = w.Find("Bottle");
    // The door is a unit cube centred at height 0.5, so its top is at 1. The bottle's underside
    // starts at 1.4 - 0.15 = 1.25 and falls a quarter unit onto it.
    bottle->transform().setPosition(YardPoint({-3, 1.4f, -1})); // above the door, tagged "Door"
    gh::Physics::SyncTransforms();
    w.StepSeconds(1);
    EXPECT_EQ(w.log().countContaining("Enemy inspects"), 0);
}

TEST_F(Carry, TheHeldItemSwaysAgainstTheLookAtMostMaxAmount)
{
    Load();
    Press(gh::KeyCode::F);
    gh::Input::SetAxis("Mouse X", 5.0f);
    // Long enough for the sway to settle at its limit. The offset is local to the holder: looking
    // right moves the item left, to -0.05, and with the axis back at zero it returns to 0.
    w.StepSeconds(2);
    gh::Vec3 p = w.Find("Box")->transform().localPosition();
    EXPECT_NEAR(p.x, -0.05f, 1e-3f);
    gh::Input::SetAxis("Mouse X", 0);
    w.StepSeconds(2);
    EXPECT_NEAR(w.Find("Box")->transform().localPosition().x, 0.0f, 1e-3f);
}
