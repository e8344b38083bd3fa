// The game's actions read the input layer afresh: a press reaches every
// reader in its frame and nobody in the next; held controls stay true.
#include <gtest/gtest.h>

#include "game/core/InputManager.h"
#include "support/TestWorld.h"

using game::InputManager;
using grimhold::test::TestWorld;

namespace {
struct Reader : gh::Component {
    int interacts = 0, crouchFrames = 0, jumps = 0;
    void Update()
    {
        InputManager* in = InputManager::Instance();
        interacts += in->Interact();
        crouchFrames += in->Crouch();
        jumps += in->JumpDown();
    }
};
} // namespace

TEST(InputManager, APressReachesEveryReaderInItsFrameOnly)
{
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(R"({"objects":[{"name":"Input","components":[{"type":"InputManager"}]}]})").ok());
    auto* a = w.Create("a")->AddComponent<Reader>();
    auto* b = w.Create("b")->AddComponent<Reader>();
    w.Step();
    gh::Input::SetKey(gh::KeyCode::F, true);
    gh::Input::SetKey(gh::KeyCode::LeftControl, true);
    gh::Input::SetButton("Jump", true);
    w.StepFrames(3); // held across three frames
    EXPECT_EQ(a->interacts, 1);
    EXPECT_EQ(b->interacts, 1);
    EXPECT_EQ(a->jumps, 1);
    EXPECT_EQ(a->crouchFrames, 3);
    EXPECT_TRUE(InputManager::Instance()->Jump());
    gh::Input::Reset();
}

TEST(InputManager, KeyCodesComeFromTheSceneAndAxesKeepTheirNames)
{
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(R"({"objects":[{"name":"Input","components":[{"type":"InputManager","interact":"E","grab":"Mouse1"}]}]})").ok());
    InputManager* in = InputManager::Instance();
    gh::Input::SetKey(gh::KeyCode::E, true);
    gh::Input::SetAxis("Horizontal", 0.5f);
    w.Step();
    EXPECT_TRUE(in->Interact());
    EXPECT_TRUE(in->EyeButton()); // E is also the eye power's key
    EXPECT_FLOAT_EQ(in->Horizontal(), 0.5f);
    gh::Input::SetKey(gh::KeyCode::F, true);
    w.Step();
    EXPECT_FALSE(in->Interact());
    gh::Input::Reset();
}
