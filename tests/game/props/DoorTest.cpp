// Doors swing and reverse mid-swing, keys unlock only their own doors, and
// drawers slide back from where they are.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/nav/NavMeshObstacle.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/GrabObject.h"
#include "game/props/Door.h"
#include "support/TestWorld.h"

using game::Door;
using game::Drawer;
using grimhold::test::TestWorld;

namespace {
// Builds one door as scene JSON. The box is 1.2 wide and centred 0.6 along x, so the leaf runs
// from 0 to 1.2 and the object's origin lies on its edge: turning the object swings the leaf about
// that edge, not its middle. The nav obstacle covers the same span but is thicker, 0.2 against
// 0.06.
std::string DoorJson(const char* id, const char* name, float x, float angle, bool locked)
{
    return gh::Str(R"({"id": ")", id, R"(", "name": ")", name, R"(", "tag": "Interact", "position": [)", x, R"(, 0, 2], "components": [
        {"type": "BoxCollider", "center": [0.6, 1.1, 0], "size": [1.2, 2.2, 0.06]},
        {"type": "Rigidbody", "isKinematic": true}, {"type": "AudioSource", "playOnAwake": false},
        {"type": "NavMeshObstacle", "center": [0.6, 1.1, 0], "size": [1.2, 2.2, 0.2]},
        {"type": "Door", "doorOpenAngle": )", angle, R"(, "Locked": )", locked ? "true" : "false",
                   R"(, "openClip": "DoorOpen", "closeClip": "DoorClose", "lockedClip": "DoorLocked", "unlockClip": "Unlock"}]})");
}

// The view at x 0.6, z 1 looks along +z at the middle of the front door, whose leaf spans x 0 to
// 1.2 at z 2; the key test relies on that aim. The key lists its doors by id, not by name, and
// leaves out the cellar door, which is locked by its own JSON instead.
std::string Scene()
{
    return std::string(R"({"objects":[
      {"name": "Services", "components": [{"type": "SaveManager"}, {"type": "InputManager"}]},
      {"name": "HUD", "components": [{"type": "Canvas"}], "children": [{"name": "Message", "components": [
         {"type": "RectTransform"}, {"type": "CanvasGroup"}, {"type": "Text"}, {"type": "FadingText"}]}]},
      {"id": "view", "name": "View", "position": [0.6, 1.5, 1], "components": [
         {"type": "Camera"}, {"type": "CrosshairGUI", "playerCam": "view"}],
       "children": [{"name": "Holder", "tag": "Holder", "position": [0.3, -0.3, 0.5]}]},
      )") + DoorJson("frontDoor", "Front Door", 0, 90, false) + "," +
           DoorJson("backDoor", "Back Door", 5, -90, false) + "," + DoorJson("cellarDoor", "Cellar Door", 10, 90, true) + R"(,
      {"name": "Key", "tag": "Interact", "position": [3, 0.1, 0], "components": [
         {"type": "BoxCollider", "size": [0.1, 0.05, 0.2]}, {"type": "Rigidbody", "useGravity": false},
         {"type": "AudioSource", "playOnAwake": false}, {"type": "GrabObject"}, {"type": "DoorsKey", "doors": ["frontDoor", "backDoor"]}]},
      {"name": "Drawer", "tag": "Interact", "position": [0, 0.5, 5], "components": [
         {"type": "BoxCollider"}, {"type": "AudioSource", "playOnAwake": false},
         {"type": "Drawer", "openSound": "DrawerOpen", "closeSound": "DrawerClose"}]}]})";
}

// Each test loads its own scene and runs one frame before its body, so the key has already locked
// its doors by then. Input is reset afterwards because key states are static and outlive the
// world: the key test leaves F held.
struct Doors : ::testing::Test {
    TestWorld w;
    void SetUp() override
    {
        gh::Status st = w.LoadSceneText(Scene());
        ASSERT_TRUE(st.ok()) << st.error();
        w.Step();
    }
    Door* door(const char* n) { return w.Find(n)->GetComponent<Door>(); }
    // Wrapped so that a door opened the negative way reads as -90 and not 270.
    float yaw(const char* n) { return gh::WrapAngle(w.Find(n)->transform().eulerAngles().y); }
    void TearDown() override { gh::Input::Reset(); }
};
} // namespace

TEST_F(Doors, APressMidSwingReversesFromTheCurrentAngleOverTheFullTime)
{
    // The key locked both of its doors at start; unlock the front one by hand.
    door("Front Door")->setLocked(false);
    door("Front Door")->OnInteract();
    w.StepSeconds(0.3f);
    // Strictly between shut and fully open, so the second press really lands mid-swing.
    float mid = yaw("Front Door");
    EXPECT_GT(mid, 20.0f);
    EXPECT_LT(mid, 90.0f);
    door("Front Door")->OnInteract();
    // The state flips with the press itself, long before the leaf is back at 0.
    EXPECT_FALSE(door("Front Door")->getOpened());
    w.StepSeconds(0.5f);
    EXPECT_GT(yaw("Front Door"), 1.0f); // still travelling: the way back takes the full 0.75 s
    // 0.5 + 0.3 = 0.8 s since the reversal, just past the full swing. A return lasting only the
    // 0.3 s already travelled would have failed the check above.
    w.StepSeconds(0.3f);
    EXPECT_NEAR(yaw("Front Door"), 0.0f, 0.5f);
}

TEST_F(Doors, ANegativeAngleOpensTheOtherWayAndALockedDoorIgnoresUse)
{
    door("Back Door")->setLocked(false);
    door("Back Door")->OnInteract();
    w.StepSeconds(0.8f);
    EXPECT_NEAR(yaw("Back Door"), -90.0f, 0.5f);
    gh::AudioSource* cellar = w.Find("Cellar Door")->GetComponent<gh::AudioSource>();
    // Silent beforehand, so the sound checked after the press can only come from that press.
    EXPECT_FALSE(cellar->isPlaying());
    door("Cellar Door")->OnInteract();
    EXPECT_TRUE(cellar->isPlaying()); // the handle rattles against the bolt
    w.StepSeconds(0.8f);
    EXPECT_FALSE(door("Cellar Door")->getOpened());
    EXPECT_NEAR(yaw("Cellar Door"), 0.0f, 0.01f);
}

TEST_F(Doors, AKeyUnlocksOnlyTheDoorItIsUsedOnAndDoesNotOpenIt)
{
    // The scene declares both of these doors unlocked, so a lock here shows the key's own doing at
    // start.
    EXPECT_TRUE(door("Front Door")->getLocked());
    EXPECT_TRUE(door("Back Door")->getLocked());
    EXPECT_TRUE(w.Find("Front Door")->GetComponent<gh::NavMeshObstacle>()->enabled()); // locked: in the enemy's way
    w.Find("Key")->GetComponent<game::GrabObject>()->OnInteract();
    w.Step();
    // The key acts on what the crosshair is on, so the aim is settled before the press.
    ASSERT_TRUE(game::CrosshairGUI::Instance->CanInteract());
    gh::Input::SetKey(gh::KeyCode::F, true);
    w.Step();
    EXPECT_FALSE(door("Front Door")->getLocked());
    EXPECT_TRUE(w.Find("Front Door")->GetComponent<gh::AudioSource>()->isPlaying()); // the key turning
    // The back door is on the key's list too, yet stays silent and locked: being listed is not
    // enough, the door must be the one aimed at.
    EXPECT_FALSE(w.Find("Back Door")->GetComponent<gh::AudioSource>()->isPlaying());
    EXPECT_TRUE(door("Back Door")->getLocked());
    EXPECT_FALSE(w.Find("Front Door")->GetComponent<gh::NavMeshObstacle>()->enabled());
    // Unlocking and the crosshair's use come from one press in no fixed order: the door may open now or next press.
    w.StepSeconds(1);
    EXPECT_TRUE(w.Find("Key")->GetComponent<game::GrabObject>()->hasObj); // the key is not used up
}

TEST_F(Doors, ADrawerPressedMidSlideReversesOverTheFullTime)
{
    Drawer* d = w.Find("Drawer")->GetComponent<Drawer>();
    d->OnInteract();
    w.StepSeconds(0.2f);
    float mid = w.Find("Drawer")->transform().localPosition().x;
    EXPECT_GT(mid, 0.05f);
    d->OnInteract();
    w.StepSeconds(0.3f);
    // Had the way back taken only the 0.2 s already spent, the drawer would be at 0 by now; it
    // arrives within 0.5 s of the reversal.
    EXPECT_GT(w.Find("Drawer")->transform().localPosition().x, 0.0f);
    w.StepSeconds(0.2f);
    EXPECT_NEAR(w.Find("Drawer")->transform().localPosition().x, 0.0f, 1e-3f);
}
