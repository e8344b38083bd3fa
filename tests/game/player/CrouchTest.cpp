// Crouching with the real controller and capsule: held, the eye sinks and the
// player walks slower and quieter; under something low the player stays down
// until there is headroom again.
#include <gtest/gtest.h>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "game/player/FirstPersonController.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;
using Fpc = game::FirstPersonController;

namespace {

constexpr float kWalk = 2.3f;

// A floor, a low slab (its underside 1.45 above the floor, x 3..7: too low to stand, high
// enough over a crouching head for the capsule's step-up) to crawl under, and the player at
// the origin facing +X, on the player layer as in the house.
const char* kScene = R"({"objects": [
  {"name": "Services", "components": [{"type": "InputManager"}, {"type": "SaveManager"}]},
  {"name": "Floor", "position": [0, -0.5, 0], "scale": [60, 1, 60], "components": [{"type": "BoxCollider"}]},
  {"name": "Low Slab", "position": [5, 1.7, 0], "scale": [4, 0.5, 6], "components": [{"type": "BoxCollider"}]},
  {"id": "player", "name": "Player", "tag": "Player", "layer": "Player", "position": [0, 0.95, 0], "rotation": [0, 90, 0],
   "components": [{"type": "CharacterController", "height": 1.8, "radius": 0.35, "skinWidth": 0.03},
                  {"type": "AudioSource", "playOnAwake": false},
                  {"type": "FirstPersonController", "playerCam": "cam", "m_WalkSpeed": 2.3, "m_RunSpeed": 4.8,
                   "m_canJump": false, "m_StickToGroundForce": 10, "m_GravityMultiplier": 2, "m_UseHeadBob": false,
                   "m_StepInterval": 4, "m_FovKick": {"IncreaseCurve": [[0, 0, 0, 2], [1, 1, 0, 0]]}}],
   "children": [{"id": "cam", "name": "Camera", "position": [0, 0.8, 0], "components": [{"type": "Camera"}]}]}
]})";

struct CrouchWorld : ::testing::Test {
    TestWorld w;
    Fpc* fpc = nullptr;
    gh::GameObject* cam = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(w.LoadSceneText(kScene).ok());
        w.StepFrames(30); // settle on the floor
        fpc = Fpc::Instance.get();
        cam = w.Find("Camera");
        ASSERT_TRUE(fpc && cam);
    }
    void TearDown() override
    {
        w.HoldKey(gh::KeyCode::LeftControl, false);
        w.HoldKey(gh::KeyCode::W, false);
        w.HoldKey(gh::KeyCode::S, false);
    }
    float eyeHeight() const { return cam->transform().position().y; }
    float speed() const
    {
        gh::Vec3 v = fpc->GetComponent<gh::CharacterController>()->velocity();
        v.y = 0;
        return v.length();
    }
};

} // namespace

TEST_F(CrouchWorld, HeldTheEyeSinksAndTheWalkSlowsAndLetGoItRises)
{
    float standing = eyeHeight();
    w.HoldKey(gh::KeyCode::S); // backwards, away from the slab, over open floor
    w.StepFrames(60);
    EXPECT_NEAR(speed(), kWalk, 0.05f);
    w.HoldKey(gh::KeyCode::LeftControl);
    w.StepFrames(30);
    EXPECT_TRUE(fpc->crouching());
    EXPECT_NEAR(eyeHeight(), standing - fpc->m_CrouchEyeDrop, 0.03f);
    EXPECT_NEAR(speed(), fpc->m_CrouchSpeed, 0.05f);
    EXPECT_NEAR(fpc->GetComponent<gh::CharacterController>()->height, fpc->m_CrouchHeight, 1e-5f);
    w.HoldKey(gh::KeyCode::S, false);
    w.HoldKey(gh::KeyCode::LeftControl, false);
    w.StepFrames(30);
    EXPECT_FALSE(fpc->crouching());
    EXPECT_NEAR(eyeHeight(), standing, 0.03f);
    EXPECT_NEAR(fpc->GetComponent<gh::CharacterController>()->height, 1.8f, 1e-5f);
}

TEST_F(CrouchWorld, UnderSomethingLowItStaysDownUntilThereIsHeadroom)
{
    // Standing, the slab's edge stops the player; crouching, the way is open.
    w.HoldKey(gh::KeyCode::W);
    w.StepSeconds(2.0f);
    EXPECT_LT(fpc->transform().position().x, 3.0f) << "a standing player walked under a 1.45-unit slab";
    w.HoldKey(gh::KeyCode::LeftControl);
    w.StepSeconds(2.0f);
    ASSERT_GT(fpc->transform().position().x, 3.5f);
    ASSERT_LT(fpc->transform().position().x, 6.5f);
    // Letting go under the slab: still down, still at the crouching pace.
    w.HoldKey(gh::KeyCode::LeftControl, false);
    w.StepFrames(20);
    EXPECT_TRUE(fpc->crouching());
    EXPECT_NEAR(speed(), fpc->m_CrouchSpeed, 0.05f);
    // Out the other side, up again by itself.
    for (int i = 0; i < 60 * 6 && fpc->crouching(); ++i) w.Step();
    EXPECT_FALSE(fpc->crouching());
    EXPECT_GT(fpc->transform().position().x, 7.0f);
    w.StepFrames(20); // the eye rises
    float underside = 1.45f;
    EXPECT_GT(eyeHeight(), underside);
}
